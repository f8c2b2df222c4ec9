/*
 * Accepts loopback connections on one thread and answers each on a thread of its own, with the
 * requested file or the fault set for its path. A connection's thread reads the headers, then
 * records the path and looks up the fault under m_lock, but sends without the lock, so an endless
 * answer does not block the others. The fault is looked up once per connection, so it has to be
 * set before the request arrives. The lock also guards the open clients and the release flag,
 * while m_stopping is what ends the sending loops at destruction.
 */
#include "fault_server.h"

#include "engine_harness.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace engine_test {

namespace {

// The path of the request line "GET /<path> HTTP/1.1" (percent-escapes of plain names decoded).
std::string RequestedPath(const std::string& request) {
    const std::size_t start = request.find(' ');
    const std::size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    if (end == std::string::npos)
        return {};
    std::string path;
    // Starts two past the first space to skip it and the leading slash: in "GET /a.bin HTTP/1.1"
    // the space is at 3 and the path runs from 5 to 9.
    for (std::size_t i = start + 2; i < end; ++i) {
        // Both digits must lie before the closing space. "%20" becomes one character, and the
        // extra step of 2 passes its digits.
        if (request[i] == '%' && i + 2 < end) {
            path.push_back(static_cast<char>(std::stoi(request.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            path.push_back(request[i]);
        }
    }
    return path;
}

} // namespace

FaultServer::FaultServer(std::string root)
    : m_root(std::move(root)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding to port 0 lets the kernel choose a free port, which getsockname reads back. On
    // failure m_port stays 0 and no acceptor starts, so Running reports false.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::listen(m_listener, 64) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { Accept(); });
}

// The order matters: the flag and Release free waiting answers, and joining the acceptor ensures
// that no client or thread is added while the lists are walked.
FaultServer::~FaultServer() {
    m_stopping = true;
    Release();
    ::shutdown(m_listener, SHUT_RDWR); // wakes the accept
    if (m_acceptor.joinable())
        m_acceptor.join();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const int client : m_clients)
            ::shutdown(client, SHUT_RDWR); // ends endless and stalled answers
    }
    // Joined without m_lock, because each Serve takes that lock at its end and would otherwise
    // deadlock with this loop.
    for (std::thread& thread : m_threads)
        thread.join();
    ::close(m_listener);
}

std::string FaultServer::Address() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

void FaultServer::SetFault(const std::string& path, Fault fault) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_faults[path] = fault;
}

// The flag stays set, so a held path requested later is answered without waiting.
void FaultServer::Release() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_released = true;
    m_changed.notify_all();
}

// Looks through the whole history, so a request that came before the call counts too and returns
// at once.
bool FaultServer::WaitForRequest(const std::string& path, int seconds) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::seconds(seconds), [&] {
        for (const std::string& request : m_requests)
            if (request == path)
                return true;
        return false;
    });
}

std::vector<std::string> FaultServer::Requests() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

void FaultServer::Accept() {
    for (;;) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0 || m_stopping) {
            if (client >= 0)
                ::close(client);
            return;
        }
        // The client is registered before its thread can remove it, and under the lock that the
        // destructor uses to shut clients down.
        std::lock_guard<std::mutex> guard(m_lock);
        m_clients.insert(client);
        m_threads.emplace_back([this, client] { Serve(client); });
    }
}

// Repeats after partial sends. MSG_NOSIGNAL turns a client that hung up into an error return
// instead of a SIGPIPE that would end the test process.
bool FaultServer::Send(int client, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    // False while stopping even if all bytes went out, which is what ends the endless loops in
    // Serve.
    return !m_stopping;
}

void FaultServer::Serve(int client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string path = RequestedPath(request);
    Fault fault = Fault::none;
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_requests.push_back(path);
        m_changed.notify_all();
        const auto it = m_faults.find(path);
        if (it != m_faults.end())
            fault = it->second;
        // The wait gives up the lock, so WaitForRequest can see this request while its answer is
        // held. The file is read only after the release.
        if (fault == Fault::hold)
            m_changed.wait(guard, [&] { return m_released; });
    }
    // Without a Content-Length the body lasts until the connection closes, so a client cannot tell
    // that an endless answer has an end.
    const std::string close = "Connection: close\r\n";
    const std::string filler(16384, 'x');
    switch (fault) {
    case Fault::endless_404:
    case Fault::endless_500: {
        const std::string status =
            fault == Fault::endless_404 ? "404 Not Found" : "500 Internal Server Error";
        if (Send(client, "HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\n" + close + "\r\n<html>"))
            while (Send(client, filler)) {
            }
        break;
    }
    case Fault::dripping_404:
        // One byte, then ten sleeps of 100 ms; checking m_stopping between them keeps the
        // destructor from waiting out the full second.
        if (Send(client, "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n" + close + "\r\n"))
            while (Send(client, "x"))
                for (int tenth = 0; tenth < 10 && !m_stopping; ++tenth)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
        break;
    case Fault::endless_file:
        if (Send(client, "HTTP/1.1 200 OK\r\n" + close + "\r\n"))
            while (Send(client, filler)) {
            }
        break;
    case Fault::stall: {
        const std::string content = ReadFile(m_root + "/" + path);
        // Promises the full length but sends half: for a file of 100000 bytes, 50000 arrive and
        // the client waits for the rest.
        if (Send(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(content.size()) + "\r\n" +
                             close + "\r\n" + content.substr(0, content.size() / 2))) {
            // Nothing more, until the client gives up (or the server goes).
            pollfd wait{client, POLLRDHUP, 0};
            // poll returns 0 on each 100 ms time-out, giving m_stopping a look; a client that
            // closes ends the loop through POLLRDHUP.
            while (!m_stopping && ::poll(&wait, 1, 100) == 0) {
            }
        }
        break;
    }
    default: {
        const std::string file = m_root + "/" + path;
        // Serves both none and a released hold. An empty path would name the root folder itself,
        // which access accepts, so it is refused separately.
        if (::access(file.c_str(), R_OK) != 0 || path.empty()) {
            Send(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n" + close + "\r\nnot found");
            break;
        }
        const std::string content = ReadFile(file);
        Send(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(content.size()) + "\r\n" + close +
                         "\r\n" + content);
        break;
    }
    }
    // Erasing and closing under one lock keeps a reused descriptor number from being mistaken for
    // this client.
    std::lock_guard<std::mutex> guard(m_lock);
    m_clients.erase(client);
    ::close(client);
}

} // namespace engine_test
