#include "application/livenesstoken.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The abstract address of the name: a NUL first, then the name's bytes (no terminator).
socklen_t abstractAddress(const QByteArray& name, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(name.size()), sizeof address->sun_path - 1);
    std::memcpy(address->sun_path + 1, name.constData(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

} // namespace

LivenessToken::LivenessToken(QByteArray name)
    : m_name(std::move(name)) {}

LivenessToken::~LivenessToken() {
    if (m_socket >= 0)
        ::close(m_socket);
}

LivenessToken::State LivenessToken::acquire() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return State::Unavailable;
    sockaddr_un address;
    const socklen_t length = abstractAddress(m_name, &address);
    // Listening lets a later start ask the kernel who holds the name (SO_PEERCRED). Nobody accepts: each
    // later start leaves one queued connection until the holder ends.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(fd, 64) == 0) {
        m_socket = fd;
        return State::Acquired;
    }
    const int error = errno;
    ::close(fd);
    if (error != EADDRINUSE)
        return State::Unavailable;
    // The abstract namespace is shared by all users: a name held by someone else's process is not a
    // running instance of this user's, and must not keep this user's program from starting.
    return holderIsThisUser() ? State::HeldElsewhere : State::Unavailable;
}

// Non-blocking: a holder whose queue is full answers EAGAIN instead of keeping this start waiting.
bool LivenessToken::holderIsThisUser() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    sockaddr_un address;
    const socklen_t length = abstractAddress(m_name, &address);
    bool ours = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        ucred credentials{};
        socklen_t size = sizeof credentials;
        ours = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
               credentials.uid == ::geteuid();
    }
    ::close(fd);
    return ours;
}
