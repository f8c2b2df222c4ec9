/*
 * Matches program arguments against registered options and hands each option its value. Options
 * have to be added before parse() runs, because find() searches only those added so far and an
 * argument without a match ends the parse by exception. splitArgument() separates key and value,
 * find() picks the option, and its given() stores the result, so options handled before a bad
 * argument stay marked.
 */
#include "commandline/commandline.h"

#include "commandline/commandlineexception.h"
#include "commandline/commandlineoption.h"

#include <QVariant>

namespace {

const QChar prefix = QLatin1Char('-');

} // namespace

CommandLine::CommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        m_arguments.append(QString::fromLocal8Bit(argv[i]));
}

void CommandLine::addOption(CommandLineOption* option) {
    QStringList keys = option->names();
    for (QChar flag : option->flags())
        keys.append(QString(flag));
    // Every key is checked before the append, so a refused option leaves the list as it was.
    for (const QString& key : keys) {
        if (find(key))
            throw CommandLineException(QStringLiteral("Redefinition of argument: -%1").arg(key));
    }
    m_options.append(option);
}

bool CommandLine::splitArgument(const QString& argument, QString* key, QString* value, bool* hasValue) {
    if (!argument.startsWith(prefix) || argument.size() < 2)
        return false;
    // For "-c=a=b", equals is 2: the key is mid(1, 1), "c", and the value is "a=b". Without "=",
    // length -1 takes the whole rest as key.
    const int equals = argument.indexOf(QLatin1Char('='));
    *hasValue = equals >= 0;
    *key = argument.mid(1, *hasValue ? equals - 1 : -1);
    *value = *hasValue ? argument.mid(equals + 1) : QString();
    return true;
}

void CommandLine::parse() {
    for (int i = 0; i < m_arguments.size(); ++i) {
        const QString& argument = m_arguments.at(i);
        QString key;
        QString value;
        bool hasValue = false;
        CommandLineOption* option = nullptr;
        if (splitArgument(argument, &key, &value, &hasValue))
            option = find(key);
        // An argument that fails to split leaves hasValue false and is shown whole; "-x=1" with no
        // option x is shown as "-x".
        if (!option) {
            const QString shown = hasValue ? prefix + key : argument;
            throw CommandLineException(QStringLiteral("Unknown argument: %1").arg(shown));
        }
        if (!option->takesValue()) {
            if (hasValue)
                throw CommandLineException(QStringLiteral("Argument takes no value: -%1").arg(key));
            option->given(QVariant());
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= m_arguments.size())
                throw CommandLineException(QStringLiteral("Argument needs a value: -%1").arg(key));
            // Advancing i consumes the next argument, so "-c -u" gives c the value "-u" and u is
            // not marked. "-c=" does not get here: its value is the empty string.
            value = m_arguments.at(++i);
        }
        option->given(QVariant(value));
    }
}

CommandLineOption* CommandLine::find(const QString& key) const {
    for (CommandLineOption* option : m_options) {
        if (option->matches(key))
            return option;
    }
    return nullptr;
}
