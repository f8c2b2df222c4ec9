#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QtArgVisitorIface;

/// One option of a command line: one-character flags and long names (both written after "-"), a
/// description for the help, whether it takes a value, and an optional visitor called when it is given.
/// After parsing it tells whether it was given and holds its value (the last one when given twice).
class CommandLineOption {
public:
    CommandLineOption(QList<QChar> flags, QStringList names, QString description, bool takesValue,
                      QtArgVisitorIface* visitor = nullptr);
    virtual ~CommandLineOption() = default;

    const QList<QChar>& flags() const { return m_flags; }
    const QStringList& names() const { return m_names; }
    const QString& description() const { return m_description; }
    bool takesValue() const { return m_takesValue; }

    /// True when the key (the text after "-" and before "=") is one of the flags or long names.
    bool matches(const QString& key) const;

    bool isPresent() const { return m_present; }
    /// The value as text; an invalid variant when the option was not given or takes no value.
    QVariant value() const { return m_value; }

    /// Called by the parse for every occurrence: records it and calls the visitor.
    virtual void given(const QVariant& value);

private:
    QList<QChar> m_flags;
    QStringList m_names;
    QString m_description;
    bool m_takesValue;
    QtArgVisitorIface* m_visitor;
    bool m_present = false;
    QVariant m_value;
};
