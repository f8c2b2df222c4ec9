#include "qdependencydescriptor.h"

#include <QMetaObject>

QDependencyDescriptor::QDependencyDescriptor(const QString& className, const QStringList& tags,
                                             const QMetaObject* metaObject, qint32 lifestyle,
                                             QObject* instance)
    : className(className)
    , tags(tags)
    , metaObject(metaObject)
    , lifestyle(lifestyle)
    , instance(instance) {}

QDependencyDescriptor::QDependencyDescriptor(const QMetaObject* metaObject, qint32 lifestyle,
                                             const QString& tag, QObject* instance)
    : className(QString::fromLatin1(metaObject->className()))
    , tags{tag}
    , metaObject(metaObject)
    , lifestyle(lifestyle)
    , instance(instance) {}
