/*
 * Connects a widget to a value object as one row of a table prescribes. bind() picks the row by
 * the widget's class, boundValue() turns the named property into an object of the row's value
 * class, and the row's signals and slots are then connected. Those are strings resolved at run
 * time, so a misspelt signature still compiles and surfaces as a failed connection.
 */
#include "view/guibinding.h"

#include "shared/connectioncheck.h"

#include "common/argumentexception.h"
#include "settings/bindablebool.h"
#include "settings/bindableinteger.h"
#include "settings/bindablestring.h"
#include "settings/bindabletime.h"

#include <QMetaType>
#include <QVariant>
#include <QWidget>

#include <cstring>

namespace {

struct BindingRule {
    const char* widgetClass;
    const QMetaObject* valueClass;
    const char* widgetSignal; // null: the widget only shows the value
    const char* valueSlot;
    const char* valueSignal;
    const char* widgetSlot;
};

// bind() stops at the first row whose class name matches, so a second row for the same widget
// class would have no effect.
const BindingRule rules[] = {
    {"QCheckBox", &BindableBool::staticMetaObject, SIGNAL(toggled(bool)), SLOT(setValue(bool)),
     SIGNAL(valueChanged(bool)), SLOT(setChecked(bool))},
    {"QLineEdit", &BindableString::staticMetaObject, SIGNAL(textChanged(QString)),
     SLOT(setValueMuted(QString)), SIGNAL(valueChanged(QString)), SLOT(setText(QString))},
    {"QRadioButton", &BindableBool::staticMetaObject, SIGNAL(toggled(bool)), SLOT(setValue(bool)),
     SIGNAL(valueChanged(bool)), SLOT(setChecked(bool))},
    {"QSpinBox", &BindableInteger::staticMetaObject, SIGNAL(valueChanged(int)), SLOT(setValue(int)),
     SIGNAL(valueChanged(int)), SLOT(setValue(int))},
    {"QComboBox", &BindableInteger::staticMetaObject, SIGNAL(currentIndexChanged(int)), SLOT(setValue(int)),
     SIGNAL(valueChanged(int)), SLOT(setCurrentIndex(int))},
    {"QTimeEdit", &BindableTime::staticMetaObject, SIGNAL(timeChanged(QTime)), SLOT(setValue(QTime)),
     SIGNAL(valueChanged(QTime)), SLOT(setTime(QTime))},
    {"QLabel", &BindableString::staticMetaObject, nullptr, nullptr, SIGNAL(valueChanged(QString)),
     SLOT(setText(QString))},
};

// The value object of the property as the rule's class, or null: a variant holding a QObject pointer
// gives that pointer; any other variant is converted to the class's pointer type (registered with Qt by
// the first value object of the class).
QObject* boundValue(const QObject* dataObject, const QString& propertyName, const QMetaObject* valueClass) {
    const QVariant property = dataObject->property(propertyName.toLatin1().constData());
    QObject* object = nullptr;
    if (QMetaType::typeFlags(property.userType()) & QMetaType::PointerToQObject) {
        object = property.value<QObject*>();
    } else {
        // For a check box the name looked up is "BindableBool*". While no such type is registered
        // the lookup gives UnknownType and the result is null.
        const int pointerType = QMetaType::type(QByteArray(valueClass->className()).append('*').constData());
        QVariant converted = property;
        if (pointerType != QMetaType::UnknownType && converted.convert(pointerType))
            object = converted.value<QObject*>();
    }
    // The cast also accepts subclasses of the value class. A BindableInteger behind a check box
    // gives null, which bind() reports as an exception.
    return object ? valueClass->cast(object) : nullptr;
}

} // namespace

GuiBinding::GuiBinding() = default;

void GuiBinding::bind(QWidget* widget, QObject* dataObject, QString propertyName) {
    // A null widget is ignored, as is a widget class without a row, even when dataObject is null;
    // the value is demanded only once a row matches.
    if (!widget)
        return;
    const char* className = widget->metaObject()->className();
    for (const BindingRule& rule : rules) {
        if (std::strcmp(className, rule.widgetClass) != 0)
            continue;
        QObject* value = dataObject ? boundValue(dataObject, propertyName, rule.valueClass) : nullptr;
        if (!value)
            throw ArgumentException("dataObject");
        // Bind a pair once: Qt does not merge equal connections, so a second call would deliver
        // each signal twice.
        ConnectionCheck check;
        if (rule.widgetSignal)
            check << connect(widget, rule.widgetSignal, value, rule.valueSlot);
        check << connect(value, rule.valueSignal, widget, rule.widgetSlot);
        check.requireAll("Binding connect error");
        return;
    }
}
