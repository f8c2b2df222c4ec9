#pragma once

#include <QObject>
#include <QString>

class QWidget;

/// Ties a form widget to the bindable value that a settings group holds under a property of the same
/// name, in both directions (a label only shows the value). Stateless: a binding is only the Qt
/// connections it makes, which live as long as the widget and the value do.
///
/// By the widget's exact class name (a subclass matches nothing; other classes stay unbound):
// clang-format off
///
/// | widget       | value           | widget -> value                           | value -> widget                           |
/// |--------------|-----------------|-------------------------------------------|-------------------------------------------|
/// | QCheckBox    | BindableBool    | toggled(bool) -> setValue(bool)           | valueChanged(bool) -> setChecked(bool)    |
/// | QLineEdit    | BindableString  | textChanged(QString) -> setValueMuted     | valueChanged(QString) -> setText(QString) |
/// | QRadioButton | BindableBool    | toggled(bool) -> setValue(bool)           | valueChanged(bool) -> setChecked(bool)    |
/// | QSpinBox     | BindableInteger | valueChanged(int) -> setValue(int)        | valueChanged(int) -> setValue(int)        |
/// | QComboBox    | BindableInteger | currentIndexChanged(int) -> setValue(int) | valueChanged(int) -> setCurrentIndex(int) |
/// | QTimeEdit    | BindableTime    | timeChanged(QTime) -> setValue(QTime)     | valueChanged(QTime) -> setTime(QTime)     |
/// | QLabel       | BindableString  | none                                      | valueChanged(QString) -> setText(QString) |
///
// clang-format on
/// The values' typed setValue slots notify on every call, the widgets' setters only on a change, so one
/// edit gives one signal each way and no ringing. A line edit stores typed text muted, so typing is not
/// written back into the field. bind() copies no current value into the widget.
class GuiBinding : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE GuiBinding();

    /// Binds the widget to the value held by dataObject's (static or dynamic) property propertyName.
    /// Throws ArgumentException "dataObject" when that property holds no value of the class the widget
    /// needs (missing, a plain value, another kind, null), and RuntimeInitializationException "Binding
    /// connect error" when a connection fails.
    void bind(QWidget* widget, QObject* dataObject, QString propertyName);
};
