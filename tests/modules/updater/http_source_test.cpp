// Runs from http(s) sources: a real nginx on 127.0.0.1, a real tinyproxy with basic authentication,
// certificates refused, transfers cut off or stalled, and the tests' own server with answers that never
// end.
#include "fault_server.h"
#include "run_fixture.h"
#include "test_servers.h"

#include "updater/proxy_settings.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace engine_test {
namespace {

const std::string index_path = "index/u0607g.xml";

class HttpSource : public RunTest {
protected:
    // Serves Path("www") (a generated source) from nginx.
    std::unique_ptr<HttpServer> Serve(const HttpServer::Options& options = {}) {
        ::mkdir(Path("nginx").c_str(), 0755);
        auto server = std::make_unique<HttpServer>(Path("www"), Path("nginx"), options);
        EXPECT_TRUE(server->Running()) << server->Error();
        return server;
    }
    std::unique_ptr<ProxyServer> Proxy(const std::string& user, const std::string& password) {
        ::mkdir(Path("proxy").c_str(), 0755);
        auto proxy = std::make_unique<ProxyServer>(Path("proxy"), user, password);
        EXPECT_TRUE(proxy->Running()) << proxy->Error();
        return proxy;
    }
    // The requests nginx logged since `from` (request lines only).
    static std::vector<std::string> Requests(const std::string& log, std::size_t from = 0) {
        std::vector<std::string> requests;
        for (std::size_t at = log.find("\"GET ", from); at != std::string::npos;
             at = log.find("\"GET ", at + 1))
            requests.push_back(log.substr(at + 5, log.find(' ', at + 5) - at - 5));
        return requests;
    }
    // The requests logged since `from` once there are `count` of them (at most 10 s): nginx logs a
    // request after its response went out, so the last line may come just after the run ended.
    static std::vector<std::string> Requests(const HttpServer& server, std::size_t count,
                                             std::size_t from = 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<std::string> requests = Requests(server.AccessLog(), from);
        while (requests.size() < count && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            requests = Requests(server.AccessLog(), from);
        }
        return requests;
    }
};

TEST_F(HttpSource, MirrorsFromAServerAndAsksOnlyForTheIndexWhenUpToDate) {
    MakeSource(Path("www"), index_path, {"A", "B"}, 5, 30000);
    auto server = Serve();
    ASSERT_TRUE(server->Running());
    EngineHarness engine;
    UseSource(engine, server->Address());
    engine.AddRetranslation(index_path, Path("dest"), "A;B");

    const Outcome first = engine.Run();
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(Tree(Path("dest")), Tree(Path("www")));
    EXPECT_EQ(Requests(*server, 6).size(), 6u);

    const std::size_t logged = server->AccessLog().size();
    const auto stamps = Stamps(Path("dest"));
    EXPECT_EQ(engine.Run().result, 1);
    EXPECT_EQ(Requests(*server, 1, logged), std::vector<std::string>{"/" + index_path});
    EXPECT_EQ(Stamps(Path("dest")), stamps);
}

TEST_F(HttpSource, TreatsAMissingFileAsAnUnavailableSourceAndCutsOffAnOverlongOne) {
    WriteFile(Path("www/a.bin"), "aaaa");
    WriteFile(Path("www/long.bin"), "longer than listed");
    WriteFile(Path("www/" + index_path),
              SignedIndex({Line("a.bin", "A", "aaaa"), Line("gone.bin", "A", "x")}));
    WriteFile(Path("www/index/long.xml"), SignedIndex({Line("long.bin", "A", "long")}));
    auto server = Serve();
    ASSERT_TRUE(server->Running());
    {
        EngineHarness engine;
        UseSource(engine, server->Address());
        engine.AddRetranslation(index_path, Path("dest"), "A");
        EXPECT_EQ(engine.Run().result, -6);
    }
    {
        EngineHarness engine;
        UseSource(engine, server->Address());
        engine.AddRetranslation("index/long.xml", Path("dest"), "A");
        EXPECT_EQ(engine.Run().result, -5);
    }
    EXPECT_TRUE(Tree(Path("dest")).empty());
}

TEST_F(HttpSource, RefusesAServerWhoseCertificateIsNotTrusted) {
    MakeSource(Path("www"), index_path, {"A"}, 2, 100);
    HttpServer::Options options;
    options.tls = true;
    auto server = Serve(options);
    ASSERT_TRUE(server->Running());
    EngineHarness engine;
    UseSource(engine, server->Address());
    engine.AddRetranslation(index_path, Path("dest"), "A");
    EXPECT_EQ(engine.Run().result, -6);
    EXPECT_TRUE(Tree(Path("dest")).empty());
    EXPECT_TRUE(Requests(server->AccessLog()).empty());
}

TEST_F(HttpSource, GoesThroughAnAuthenticatingProxyAndKeepsThePasswordOutOfEveryText) {
    MakeSource(Path("www"), index_path, {"A"}, 3, 1000);
    auto server = Serve();
    auto proxy = Proxy("mirror", "Pa55-word");
    ASSERT_TRUE(server->Running() && proxy->Running());
    EngineHarness engine;
    engine.SetSources({{3, AsciiText(server->Address()), u"diffs/", true}});
    engine.SetFolders(Path("base"), Path("data"), Path("temp"), Path("backup"));
    engine.AddRetranslation(index_path, Path("dest"), "A");

    // A wrong password: the proxy refuses, nothing is published, the password shows nowhere.
    engine.SetProxy(updater::proxy_mode_specified, "127.0.0.1", static_cast<std::uint16_t>(proxy->Port()),
                    "mirror", "Wrong-Pa55", true);
    EXPECT_EQ(engine.Run().result, -6);
    EXPECT_TRUE(Tree(Path("dest")).empty());
    EXPECT_TRUE(Requests(server->AccessLog()).empty());

    engine.SetProxy(updater::proxy_mode_specified, "127.0.0.1", static_cast<std::uint16_t>(proxy->Port()),
                    "mirror", "Pa55-word", true);
    EXPECT_EQ(engine.Run().result, 0);
    EXPECT_EQ(Tree(Path("dest")), Tree(Path("www")));
    EXPECT_NE(proxy->Log().find(std::to_string(server->Port())), std::string::npos); // through the proxy

    std::vector<std::string> texts = engine.Events().Texts();
    const std::vector<std::string> trace = engine.TraceLines();
    texts.insert(texts.end(), trace.begin(), trace.end());
    for (const std::string& text : texts) {
        EXPECT_EQ(text.find("Pa55"), std::string::npos) << text;
        EXPECT_EQ(text.find("mirror:"), std::string::npos) << text;
    }
}

// A socket bound to a free port of 127.0.0.1: the port refuses connections until the socket listens,
// and no other test's server can take it while this lives.
class LoopbackSocket {
public:
    LoopbackSocket() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~LoopbackSocket() { ::close(m_fd); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    int Fd() const { return m_fd; }
    int Port() const { return m_port; }

private:
    int m_fd;
    int m_port = 0;
};

TEST_F(HttpSource, ReachesLocalAddressesDirectlyWhenTheyBypassTheProxy) {
    MakeSource(Path("www"), index_path, {"A"}, 1, 100);
    auto server = Serve();
    ASSERT_TRUE(server->Running());
    const LoopbackSocket closed_port; // never listens
    ASSERT_NE(closed_port.Port(), 0);
    const int closed = closed_port.Port();
    struct ProxyCase {
        const char* what;
        std::uint32_t mode;
        bool proxy_local_addresses;
        const char* environment; // http_proxy
        std::int32_t result;
    };
    const ProxyCase cases[] = {
        {"no proxy, the environment ignored", updater::proxy_mode_none, true, "closed", 0},
        {"the given proxy, local addresses bypass it", updater::proxy_mode_specified, false, nullptr, 0},
        {"the given proxy for local addresses too", updater::proxy_mode_specified, true, nullptr, -6},
        {"the environment's proxy", updater::proxy_mode_environment, true, "closed", -6},
        {"the environment's proxy, local addresses bypass it", updater::proxy_mode_environment, false,
         "closed", 0},
    };
    for (const ProxyCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.environment)
            ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(closed)).c_str(), 1);
        else
            ::unsetenv("http_proxy");
        const std::string dest = Path(std::string("dest-") + c.what);
        EngineHarness engine;
        engine.SetSources({{3, AsciiText(server->Address()), u"diffs/", true}});
        engine.SetFolders(Path("base"), Path("data"), Path("temp"), Path("backup"));
        engine.SetConnectionTimeout(5);
        engine.AddRetranslation(index_path, dest, "A");
        engine.SetProxy(c.mode, "127.0.0.1", static_cast<std::uint16_t>(closed), "", "",
                        c.proxy_local_addresses);
        EXPECT_EQ(engine.Run().result, c.result);
    }
    ::unsetenv("http_proxy");
}

// A server that answers the headers of a file and then sends nothing more.
class StallingServer {
public:
    StallingServer() {
        m_fd = m_socket.Fd();
        m_port = m_socket.Port();
        ::listen(m_fd, 4);
        m_thread = std::thread([this] {
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            char request[4096];
            (void)::read(client, request, sizeof request);
            const char headers[] = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nabc";
            (void)::write(client, headers, sizeof headers - 1);
            while (!m_done)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::close(client);
        });
    }
    ~StallingServer() {
        m_done = true;
        ::shutdown(m_fd, SHUT_RDWR); // wakes the accept
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    LoopbackSocket m_socket;
    int m_fd;
    int m_port = 0;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

TEST_F(HttpSource, AbortsAStalledTransfer) {
    StallingServer server;
    EngineHarness engine;
    UseSource(engine, "http://127.0.0.1:" + std::to_string(server.Port()) + "/");
    engine.SetConnectionTimeout(1);
    engine.AddRetranslation(index_path, Path("dest"), "A");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.Run().result, -6);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

// A run always ends: an error page or a file body that never ends, and a body that stops part-way,
// on the index or on a file. An error page is not read (one of a byte a second holds nothing up), a
// file is cut off once it passes its listed size, and a stall ends the transfer after the time-out
// once; the run ends (-6, or -5 for the file longer than listed) with nothing published and its
// staging folder gone.
TEST_F(HttpSource, ARunAlwaysEndsWhateverTheServerSends) {
    MakeSource(Path("www"), index_path, {"A"}, 3, 100000);
    const std::string file = "bases/A/1.bin";
    struct Case {
        const char* what;
        std::string path;
        FaultServer::Fault fault;
        std::int32_t result;
        const char* reported; // a part of the report's failure line
    };
    const Case cases[] = {
        {"an endless 404 page for the index", index_path, FaultServer::Fault::endless_404, -6,
         "(status 404)"},
        {"an endless 500 page for the index", index_path, FaultServer::Fault::endless_500, -6, "status 500"},
        {"an endless 404 page for a file", file, FaultServer::Fault::endless_404, -6, "(status 404)"},
        {"an endless 500 page for a file", file, FaultServer::Fault::endless_500, -6, "status 500"},
        {"a 404 page of a byte a second for the index", index_path, FaultServer::Fault::dripping_404, -6,
         "(status 404)"},
        {"a 404 page of a byte a second for a file", file, FaultServer::Fault::dripping_404, -6,
         "(status 404)"},
        {"an endless file", file, FaultServer::Fault::endless_file, -5, "More bytes than the index lists"},
        {"a file that stalls part-way", file, FaultServer::Fault::stall, -6, "stalled"},
        {"an index that stalls part-way", index_path, FaultServer::Fault::stall, -6, "stalled"},
    };
    constexpr int stall_seconds = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultServer server(Path("www"));
        ASSERT_TRUE(server.Running());
        server.SetFault(c.path, c.fault);
        EngineHarness engine;
        UseSource(engine, server.Address());
        engine.SetConnectionTimeout(stall_seconds);
        engine.AddRetranslation(index_path, Path("dest"), "A");
        const auto started = std::chrono::steady_clock::now();
        const Outcome outcome = engine.Run();
        const auto took = std::chrono::steady_clock::now() - started;
        ASSERT_TRUE(outcome.stopped);
        EXPECT_EQ(outcome.result, c.result);
        // Within the time-outs: the stall time once (with a second for the check's own steps), at once
        // for the rest.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(),
                  stall_seconds * 1000 * 7 / 4);
        EXPECT_TRUE(Tree(Path("dest")).empty());
        ExpectNoStaging(Path("dest"), Path("temp"));
        bool reported = false;
        for (const std::string& text : engine.Events().Texts()) {
            reported = reported || text.find(c.reported) != std::string::npos;
            EXPECT_LT(text.size(), 1024u); // no error page in the report
        }
        EXPECT_TRUE(reported);
    }
}

} // namespace
} // namespace engine_test
