/*
 * Walks the Qt properties of two settings objects by name and copies or compares the observable
 * values behind them. Both public operations reject null objects first, then compare class names,
 * then resolve each listed name to its BindableObject on either side. Values are transferred,
 * never the pointers, so each object keeps the observable objects it had.
 */
#include "settings/objectproperties.h"

#include "common/argumentexception.h"
#include "common/invalidcastexception.h"
#include "settings/bindableobject.h"
#include "settings/bindableobjecttranslators.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <cstring>
#include <stdexcept>

namespace {

// Compares the names as text, not the meta-object pointers. Dereferences both objects, so callers
// check for null first.
bool sameClass(const QObject* first, const QObject* second) {
    return std::strcmp(first->metaObject()->className(), second->metaObject()->className()) == 0;
}

BindableObject* bindableProperty(const QObject* object, const QString& name) {
    return findBindableObject(object->property(name.toLatin1().constData()));
}

} // namespace

QList<QString> objectPropertyNames(const QObject* object) {
    QList<QString> names;
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        names.append(QString::fromLatin1(meta->property(i).name()));
    for (const QByteArray& name : object->dynamicPropertyNames())
        names.append(QString::fromLatin1(name));
    return names;
}

void copyObjectProperties(QObject* target, const QObject* source) {
    if (!target)
        throw ArgumentException("target");
    if (!source)
        throw ArgumentException("source");
    if (!sameClass(target, source))
        throw InvalidCastException("Cannot copy objects with different types");
    for (const QString& name : objectPropertyNames(source)) {
        BindableObject* to = bindableProperty(target, name);
        // The names come from the source, and one that resolves to no observable value here is
        // skipped before the target is touched.
        const BindableObject* from = bindableProperty(source, name);
        if (!from)
            continue;
        if (to) {
            if (to->variant().userType() != from->variant().userType())
                throw std::invalid_argument("Cannot convert types");
            to->setValue(from->variant());
        } else {
            target->setProperty(name.toLatin1().constData(), from->variant());
        }
    }
}

bool isObjectEqual(const QObject* first, const QObject* second) {
    if (!first)
        throw ArgumentException("first");
    if (!second)
        throw ArgumentException("second");
    if (!sameClass(first, second))
        return false;
    const QList<QString> names = objectPropertyNames(second);
    // The loop below visits only the names of second, so the count reveals extra properties on
    // first: 3 declared and 1 dynamic against 3 and 0 gives 4 against 3, hence unequal.
    if (names.size() != first->metaObject()->propertyCount() + first->dynamicPropertyNames().size())
        return false;
    for (const QString& name : names) {
        const BindableObject* one = bindableProperty(first, name);
        const BindableObject* other = bindableProperty(second, name);
        if (one && other && one->variant() != other->variant())
            return false;
    }
    return true;
}
