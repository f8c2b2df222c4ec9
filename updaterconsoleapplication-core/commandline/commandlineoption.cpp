/*
 * Holds what the parse learns about one option: matches() answers the parser's key lookup, and
 * given() stores the outcome and passes it on to the visitor.
 */
#include "commandline/commandlineoption.h"

#include "commandline/qtargvisitoriface.h"

#include <utility>

CommandLineOption::CommandLineOption(QList<QChar> flags, QStringList names, QString description,
                                     bool takesValue, QtArgVisitorIface* visitor)
    : m_flags(std::move(flags))
    , m_names(std::move(names))
    , m_description(std::move(description))
    , m_takesValue(takesValue)
    , m_visitor(visitor) {}

bool CommandLineOption::matches(const QString& key) const {
    if (key.size() == 1 && m_flags.contains(key.at(0)))
        return true;
    return m_names.contains(key);
}

void CommandLineOption::given(const QVariant& value) {
    // Presence and value are set before the visit, so the visitor reads the current occurrence
    // from the option it receives.
    m_present = true;
    m_value = value;
    if (m_visitor)
        m_visitor->visit(*this);
}
