/*
 * Runs nginx and tinyproxy as child processes on loopback ports, so that tests can talk to a real
 * HTTP server and proxy. Each server's constructor finds the program, writes a configuration into
 * the work folder, picks a free port, starts the child and waits until that very child listens
 * there, with up to five attempts. A failure throws nothing here: it leaves a text in m_error and
 * m_running unset. The child's pid is the shared state: Wait clears it once the process is reaped,
 * after which signalling and stopping do nothing.
 */
#include "test_servers.h"

#include "engine_harness.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace engine_test {

namespace {

// Makes the folders of a tree readable and searchable, and its files readable, by every user, so that
// a server's worker (which may run as another user) can serve it; also the folders above it up to /tmp.
void MakeReadable(const std::string& root) {
    ::chmod(root.c_str(), 0755);
    for (const auto& [rel, content] : Tree(root)) {
        (void)content;
        const std::string path = root + "/" + rel;
        ::chmod(path.c_str(), 0644);
        // Climbs from the file to the root: for a/b/c.txt it opens root/a/b, then root/a, and ends
        // at the slash right after the root, which was done first.
        for (std::size_t slash = path.rfind('/'); slash > root.size(); slash = path.rfind('/', slash - 1))
            ::chmod(path.substr(0, slash).c_str(), 0755);
    }
    for (std::size_t slash = root.rfind('/'); slash != std::string::npos && slash > 0;
         slash = root.rfind('/', slash - 1)) {
        const std::string parent = root.substr(0, slash);
        if (parent == "/tmp" || parent.size() <= 1)
            break;
        struct stat st;
        // Only this user's own folders are changed. Read and search bits are added for group and
        // others, and the owner's bits stay as they were.
        if (::stat(parent.c_str(), &st) == 0 && st.st_uid == ::geteuid())
            ::chmod(parent.c_str(), st.st_mode | 0055);
    }
}

// True only for a normal exit with status 0 within 60 seconds. Wait gives -1 on a timeout, which
// has to be ruled out before the status macros are applied.
bool RunQuietly(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& log) {
    ChildProcess child;
    if (!child.Start(program, arguments, log))
        return false;
    const int status = child.Wait(60);
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back. The socket is
// closed before the return, so another process can take the port before the server binds it; the
// callers therefore retry with a new one. Gives 0 on failure.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

std::string FindProgram(const std::string& name) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Servers are often installed in an sbin folder that an ordinary user's PATH lacks. These come
    // last, so a program found through PATH wins.
    path += ":/usr/sbin:/usr/bin:/sbin:/bin";
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t colon = path.find(':', start);
        const std::string folder = path.substr(start, colon == std::string::npos ? colon : colon - start);
        const std::string candidate = folder + "/" + name;
        // An empty entry, as in "a::b", is skipped; otherwise the candidate would become "/name"
        // in the root folder.
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return {};
}

namespace {

// The inode of the listening TCP socket on 127.0.0.1:port; 0 when there is none.
std::uint64_t ListeningSocket(int port) {
    std::ifstream table("/proc/net/tcp");
    char wanted[16];
    // The table prints the address as a hexadecimal integer, which on a little-endian machine
    // reverses the bytes of 127.0.0.1. Port 8080 gives "0100007F:1F90".
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", static_cast<unsigned>(port));
    std::string line;
    std::getline(table, line); // the header
    while (std::getline(table, line)) {
        // sl local rem st tx:rx tr:when retransmits uid timeout inode
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        std::uint64_t inode = 0;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
            inode;
        // 0A is the listening state. Accepted connections share the same local address and port
        // but have another state, so the address alone is not enough.
        if (local == wanted && state == "0A")
            return inode;
    }
    return 0;
}

// Each entry of the process's fd folder is a link, and a socket's link reads "socket:[inode]".
// False also when the folder cannot be opened, for example because the process is gone.
bool HoldsSocket(pid_t pid, std::uint64_t inode) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    DIR* fds = ::opendir(folder.c_str());
    if (!fds)
        return false;
    bool held = false;
    while (const dirent* fd = ::readdir(fds)) {
        char target[64];
        // readlinkat writes no terminating zero, so the text is built from the returned length.
        // "." and ".." are not links and give -1.
        const ssize_t length = ::readlinkat(::dirfd(fds), fd->d_name, target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<std::size_t>(length)) == wanted) {
            held = true;
            break;
        }
    }
    ::closedir(fds);
    return held;
}

} // namespace

// An open port alone would not prove that our server has it, since another process may have taken
// it after FreePort. So the listening socket's inode must also be among this child's descriptors.
bool ChildProcess::Listens(int port, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // Wait(0) polls once: -1 means there is no exit status yet, anything else that the child
        // has ended and was reaped.
        if (m_pid <= 0 || Wait(0) != -1)
            return false; // it ended (nginx and tinyproxy end when they cannot bind)
        const std::uint64_t inode = ListeningSocket(port);
        if (inode != 0 && HoldsSocket(m_pid, inode))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& log) {
    // The array is built before the fork, so the child allocates no memory before execv. It points
    // into the caller's strings and must end with a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid < 0)
        return false;
    // The child gets a process group of its own, so that Stop can reach its workers too. If execv
    // fails, it leaves with 127 through _exit, without running the parent's exit handlers. Start
    // has returned true by then; the failure shows only in Wait or Listens.
    if (m_pid == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::setpgid(0, 0);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return true;
}

void ChildProcess::Signal(int signal) {
    if (m_pid > 0)
        ::kill(m_pid, signal);
}

// Gives the raw wait status, to be read with WIFEXITED and the like, or -1 when there is no child,
// time runs out or waitpid fails.
int ChildProcess::Wait(int seconds) {
    if (m_pid <= 0)
        return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // The system may reuse the number of a reaped process, so it must not be signalled
            // again.
            m_pid = -1;
            return status;
        }
        // The time is checked after waitpid, so that a wait of 0 seconds still looks once.
        if (done < 0 || std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ChildProcess::Stop() {
    if (m_pid <= 0)
        return;
    // Wait clears m_pid, but the group's number is still needed for the last kill.
    const pid_t group = m_pid;
    Signal(SIGTERM);
    // Still running ten seconds after SIGTERM: the whole group is killed, and the child also by
    // its own pid in case it has no group of its own.
    if (Wait(10) == -1 && m_pid > 0) {
        ::kill(-group, SIGKILL);
        Signal(SIGKILL);
        Wait(10);
    }
    ::kill(-group, SIGKILL); // workers the server left behind
}

HttpServer::HttpServer(const std::string& root, const std::string& work, const Options& options)
    : m_work(work)
    , m_tls(options.tls) {
    const std::string nginx = FindProgram("nginx");
    if (nginx.empty()) {
        m_error = "nginx is not installed (scripts/test.sh installs nginx-light)";
        return;
    }
    MakeReadable(root);
    std::string tls_lines;
    if (options.tls) {
        // A self-signed certificate made now, in the test's folder.
        const std::string openssl = FindProgram("openssl");
        if (openssl.empty() ||
            !RunQuietly(openssl,
                        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", work + "/server.key",
                         "-out", work + "/server.crt", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                         "subjectAltName=IP:127.0.0.1"},
                        work + "/openssl.log")) {
            m_error = "cannot make a self-signed certificate with openssl";
            return;
        }
        ::chmod((work + "/server.key").c_str(), 0644);
        // Continues the listen line right after the port number, hence the leading " ssl". The
        // last directive lacks its semicolon because the template below adds it; without TLS that
        // semicolon ends the listen line itself.
        tls_lines = " ssl;\n    ssl_certificate " + work + "/server.crt;\n    ssl_certificate_key " + work +
                    "/server.key";
    }
    for (int attempt = 0; attempt < 5 && !m_running; ++attempt) {
        m_port = FreePort();
        const std::string config = work + "/nginx.conf";
        // "daemon off" keeps nginx the process that was started, so m_pid stays valid for Listens
        // and Stop. The pid, log and temporary paths all lie in the work folder, so the system's
        // own folders need not be writable.
        WriteFile(config,
                  "worker_processes 1;\ndaemon off;\npid " + work + "/nginx.pid;\nerror_log " + work +
                      "/error.log info;\nevents { worker_connections 64; }\nhttp {\n  access_log " + work +
                      "/access.log;\n  client_body_temp_path " + work + "/body;\n  proxy_temp_path " + work +
                      "/proxy;\n  fastcgi_temp_path " + work + "/fastcgi;\n  uwsgi_temp_path " + work +
                      "/uwsgi;\n  scgi_temp_path " + work + "/scgi;\n  server {\n    listen 127.0.0.1:" +
                      std::to_string(m_port) + tls_lines + ";\n    root " + root + ";\n" +
                      (options.limit_rate.empty() ? "" : "    limit_rate " + options.limit_rate + ";\n") +
                      "  }\n}\n");
        if (!m_process.Start(nginx, {"-p", work + "/", "-e", work + "/error.log", "-c", config},
                             work + "/nginx.out")) {
            m_error = "cannot start nginx";
            return;
        }
        m_running = m_process.Listens(m_port, 30);
        if (!m_running)
            m_process.Stop(); // the port was taken meanwhile: another one
    }
    if (!m_running)
        m_error = "nginx did not start: " + ReadFile(work + "/error.log") + ReadFile(work + "/nginx.out");
}

std::string HttpServer::Address() const {
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + "/";
}

std::string HttpServer::AccessLog() const {
    return ReadFile(m_work + "/access.log");
}

// Works like HttpServer: -d keeps tinyproxy in the foreground as our child, and a port that does
// not come up is given up for another. Clients must come from loopback and log in with the given
// user and password.
ProxyServer::ProxyServer(const std::string& work, const std::string& user, const std::string& password)
    : m_work(work) {
    const std::string tinyproxy = FindProgram("tinyproxy");
    if (tinyproxy.empty()) {
        m_error = "tinyproxy is not installed (scripts/test.sh installs it)";
        return;
    }
    for (int attempt = 0; attempt < 5 && !m_running; ++attempt) {
        m_port = FreePort();
        const std::string config = work + "/tinyproxy.conf";
        WriteFile(config, "Port " + std::to_string(m_port) + "\nListen 127.0.0.1\nTimeout 30\nLogFile \"" +
                              work + "/tinyproxy.log\"\nLogLevel Info\nPidFile \"" + work +
                              "/tinyproxy.pid\"\nMaxClients 32\nAllow 127.0.0.1\nBasicAuth " + user + " " +
                              password + "\n");
        if (!m_process.Start(tinyproxy, {"-d", "-c", config}, work + "/tinyproxy.out")) {
            m_error = "cannot start tinyproxy";
            return;
        }
        m_running = m_process.Listens(m_port, 30);
        if (!m_running)
            m_process.Stop();
    }
    if (!m_running)
        m_error = "tinyproxy did not start: " + ReadFile(work + "/tinyproxy.out");
}

std::string ProxyServer::Log() const {
    return ReadFile(m_work + "/tinyproxy.log");
}

} // namespace engine_test
