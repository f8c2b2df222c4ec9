// Real servers for the engine's tests, started and stopped by the test itself on 127.0.0.1 with free
// ports and configurations of their own in the test's temporary folder: an http(s) server (Debian's
// nginx-light) and a proxy with basic authentication (tinyproxy). A missing program fails the test.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace engine_test {

// A port on 127.0.0.1 that was free a moment ago.
int FreePort();

// The full path of a program found in PATH or in /usr/sbin and /usr/bin; empty when there is none.
std::string FindProgram(const std::string& name);

// A child process that is killed (SIGKILL after SIGTERM) and reaped when this goes.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Stop(); }

    // Starts the program with its arguments (stdout and stderr into `log`); false when it cannot.
    bool Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& log);
    void Stop();
    // Sends a signal; the process is reaped by Wait or Stop.
    void Signal(int signal);
    // The exit status as waitpid gives it; -1 when it did not end in time.
    int Wait(int seconds);
    // Waits (at most `seconds`) until this process holds the listening socket on 127.0.0.1:port:
    // a port another process took after FreePort answers connections too, so connecting proves
    // nothing. False when it ends first.
    bool Listens(int port, int seconds);
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

class HttpServer {
public:
    struct Options {
        bool tls = false;
        std::string limit_rate; // nginx's limit_rate, "" for none
    };
    // Serves `root` (made readable by the server's worker) from a configuration in `work`.
    HttpServer(const std::string& root, const std::string& work, const Options& options);
    bool Running() const { return m_running; }
    int Port() const { return m_port; }
    std::string Address() const; // "http(s)://127.0.0.1:<port>/"
    std::string AccessLog() const;
    const std::string& Error() const { return m_error; }

private:
    ChildProcess m_process;
    std::string m_work;
    int m_port = 0;
    bool m_tls = false;
    bool m_running = false;
    std::string m_error;
};

class ProxyServer {
public:
    // A proxy that takes only `user` with `password` (basic authentication), configured in `work`.
    ProxyServer(const std::string& work, const std::string& user, const std::string& password);
    bool Running() const { return m_running; }
    int Port() const { return m_port; }
    std::string Log() const;
    const std::string& Error() const { return m_error; }

private:
    ChildProcess m_process;
    std::string m_work;
    int m_port = 0;
    bool m_running = false;
    std::string m_error;
};

} // namespace engine_test
