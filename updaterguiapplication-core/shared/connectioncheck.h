#pragma once

#include <QMetaObject>

/// Every connection of a series is made, and whether they all were is asked once all have been tried:
///
///     ConnectionCheck check;
///     check << connect(a, SIGNAL(x()), b, SLOT(y()));
///     check << connect(c, SIGNAL(x()), d, SLOT(y()));
///     check.requireAll("View signals initialize failed");
class ConnectionCheck {
public:
    /// Notes whether the connection was made.
    ConnectionCheck& operator<<(const QMetaObject::Connection& connection) {
        m_allMade = bool(connection) && m_allMade;
        return *this;
    }

    bool allMade() const { return m_allMade; }

    /// Throws RuntimeInitializationException with the message when a connection was not made.
    void requireAll(const char* message) const;

private:
    bool m_allMade = true;
};
