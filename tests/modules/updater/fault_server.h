// A small http server of the tests' own on 127.0.0.1 (a free port): it serves the files below a folder
// (one request per connection) and answers chosen paths with the faults a hostile or broken server
// has: error pages that never end (at once, or a byte a second), a file body that never ends, a body that
// stops part-way, and an answer held back until the test lets it go (so that the test can change the
// destination while the engine waits for the last file).
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace engine_test {

class FaultServer {
public:
    enum class Fault {
        none,
        endless_404,  // status 404, an error page without end
        endless_500,  // status 500, likewise
        dripping_404, // status 404, an error page of a byte a second without end
        endless_file, // status 200 without a length, bytes without end
        stall,        // status 200 with the file's length, half of the file, then nothing
        hold,         // the file as it is, once Release is called
    };

    explicit FaultServer(std::string root);
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;
    ~FaultServer();

    bool Running() const { return m_port != 0; }
    std::string Address() const; // "http://127.0.0.1:<port>/"

    // The fault of a path below the root ("index/u0607g.xml").
    void SetFault(const std::string& path, Fault fault);
    // Lets every held answer go, and those to come.
    void Release();
    // Waits (at most `seconds`) until the path has been asked for.
    bool WaitForRequest(const std::string& path, int seconds);
    // The paths asked for, in order.
    std::vector<std::string> Requests();

private:
    void Accept();
    void Serve(int client);
    bool Send(int client, const std::string& bytes);

    std::string m_root;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<std::string, Fault> m_faults;
    bool m_released = false;
    std::vector<std::string> m_requests;
    std::set<int> m_clients;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

} // namespace engine_test
