#pragma once

#include <QString>
#include <QStringList>

class QObject;
struct QMetaObject;

// One registration of QPlimbContainer: what to build (or the object to hand out) for one
// interface name. The container keeps its own heap copy of every descriptor it accepts.
struct QDependencyDescriptor {
    QDependencyDescriptor() = default;
    // A type registration: the class name and the meta-object of the implementation.
    QDependencyDescriptor(const QString& className, const QStringList& tags, const QMetaObject* metaObject,
                          qint32 lifestyle, QObject* instance = nullptr);
    // A ready-made instance: the class name is the meta-object's, the tag list holds exactly
    // `tag` (also when it is the empty text).
    QDependencyDescriptor(const QMetaObject* metaObject, qint32 lifestyle, const QString& tag,
                          QObject* instance);

    QString className;                       // class name of the implementation
    QStringList tags;                        // compared case-sensitively as whole texts
    const QMetaObject* metaObject = nullptr; // the implementation's static meta-object
    qint32 lifestyle = 0;                    // LifestyleSingleton (1) or transient (anything else)
    QObject* instance = nullptr;             // the kept object: a created singleton or a given instance
};
