#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class GuiBinding;
class View;

/// What a settings dialog shows: per settings group class, the names of the group's properties that a
/// registered widget of the dialog's view is bound to. The dialogs compare and commit these values only;
/// the values they do not show (the last run's time and result, the configuration version, the products)
/// keep whatever the model holds, also when they change while a dialog is open.
class BoundSettings {
public:
    /// For every property name of the group (declared, then dynamic), in order: when the view registers a
    /// widget under that name, binds it to the group's value of that name (GuiBinding::bind, whose
    /// exceptions pass on) and records the name under the group's class.
    void bind(View* view, GuiBinding* guiBinding, QObject* group);

    /// Whether the two groups (of one class) hold equal bound values.
    bool equal(const QObject* first, const QObject* second) const;
    /// Copies the bound values of source into target (of one class); only real changes notify.
    void copy(QObject* target, const QObject* source) const;

private:
    QStringList namesOf(const QObject* group) const;

    QHash<QString, QStringList> m_names;
};
