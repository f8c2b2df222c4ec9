/*
 * Compares and copies settings groups property by property, using the names that bind() records
 * per class. A class has to be bound first: with no names recorded, equal() answers true and
 * copy() does nothing. Because the key is the class name, binding a dialog's own copy of a group
 * is enough to compare or copy the model's group too.
 */
#include "presenter/boundsettings.h"

#include "view/guibinding.h"
#include "view/view.h"

#include "settings/bindableobject.h"
#include "settings/bindableobjecttranslators.h"
#include "settings/objectproperties.h"

#include <QWidget>

namespace {

BindableObject* valueOf(const QObject* group, const QString& name) {
    return findBindableObject(group->property(name.toLatin1().constData()));
}

} // namespace

void BoundSettings::bind(View* view, GuiBinding* guiBinding, QObject* group) {
    const QMap<QString, QWidget*> widgets = view->registeredWidgets();
    QStringList& names = m_names[QString::fromLatin1(group->metaObject()->className())];
    for (const QString& name : objectPropertyNames(group)) {
        QWidget* widget = widgets.value(name);
        if (!widget)
            continue;
        guiBinding->bind(widget, group, name);
        // Binding another group of the same class must not list a name twice.
        if (!names.contains(name))
            names.append(name);
    }
}

QStringList BoundSettings::namesOf(const QObject* group) const {
    return m_names.value(QString::fromLatin1(group->metaObject()->className()));
}

bool BoundSettings::equal(const QObject* first, const QObject* second) const {
    for (const QString& name : namesOf(first)) {
        const BindableObject* one = valueOf(first, name);
        const BindableObject* other = valueOf(second, name);
        // A name that yields no bindable object on either side counts as a difference, while
        // copy() passes over it.
        if (!one || !other || one->variant() != other->variant())
            return false;
    }
    return true;
}

void BoundSettings::copy(QObject* target, const QObject* source) const {
    for (const QString& name : namesOf(source)) {
        BindableObject* to = valueOf(target, name);
        const BindableObject* from = valueOf(source, name);
        if (to && from)
            to->setValue(from->variant());
    }
}
