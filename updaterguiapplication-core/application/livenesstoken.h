#pragma once

#include <QByteArray>

/// A name that exactly one live process can hold: an abstract-namespace Unix socket bound to the name.
/// The kernel frees the name when the holder's process ends in any way (a SIGKILL or a crash included),
/// so a found token always belongs to a running process, unlike a shared-memory segment, which Linux
/// keeps after its creator died.
///
/// The socket is close-on-exec, so a program the holder starts does not keep the token alive.
class LivenessToken {
public:
    enum class State {
        Acquired,      ///< this process holds the token now
        HeldElsewhere, ///< a live process of the same user holds it
        Unavailable,   ///< it cannot be told (no socket, the name taken by another user's process)
    };

    /// name: at most 100 bytes; callers derive it from what the token guards and the user id.
    explicit LivenessToken(QByteArray name);
    ~LivenessToken();
    LivenessToken(const LivenessToken&) = delete;
    LivenessToken& operator=(const LivenessToken&) = delete;

    /// Takes the token when no live process holds it. Call once.
    State acquire();

private:
    bool holderIsThisUser() const;

    QByteArray m_name;
    int m_socket = -1;
};
