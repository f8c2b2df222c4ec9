#pragma once

#include "qplimbcontainer.h"

#include <QPointer>
#include <QString>

// Holder of one object resolved from a QPlimbContainer. On release (and when the holder is
// destroyed) it deletes a transient object; an object that the container owns (a singleton or
// a given instance) stays alive.
//
// The holder watches both the object and the container: an object that is already gone
// (deleted by the container's cascade, by the container's end, or by anyone else) is not
// deleted again, and once the container is gone the holder deletes nothing, since the
// container has released everything it built.
template <class T>
class QPlimbPointer {
public:
    // Resolves T's class name with `tag` (callers pass "*"). The object is null when the
    // resolved object is not a T. Throws what QPlimbContainer::resolve throws.
    QPlimbPointer(QPlimbContainer* container, const QString& tag)
        : m_object(container->template resolve<T>(tag))
        , m_container(container) {}
    ~QPlimbPointer() { release(); }

    QPlimbPointer(const QPlimbPointer&) = delete;
    QPlimbPointer& operator=(const QPlimbPointer&) = delete;

    // Deletes the object unless the container owns it; the holder is empty afterwards.
    void release() {
        T* object = m_object.data();
        m_object.clear();
        if (object && m_container && !m_container->owns(object))
            delete object;
    }

    T* data() const { return m_object.data(); }
    T* operator->() const { return m_object.data(); }
    T& operator*() const { return *m_object.data(); }
    bool isNull() const { return m_object.isNull(); }

private:
    QPointer<T> m_object;
    QPointer<QPlimbContainer> m_container;
};
