#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CommandLineOption;

/// The console's command-line parser: the arguments after the first (the program path), read in the
/// local 8-bit encoding, and the options added to it, in order. It stands in for a command-line kit.
///
/// Syntax: every argument names an option by "-" followed by a long name or a one-character flag. An
/// option that takes a value gets it after "=" ("-configuration=c.ini", "-c=c.ini") or, without "=", as
/// the next argument, whatever that holds ("-c c.ini"). Flags are not joined ("-ud" is unknown). An
/// option given more than once keeps its last value. The options are not owned.
class CommandLine {
public:
    CommandLine(int argc, char** argv);

    /// Throws CommandLineException "Redefinition of argument: -<key>" when one of the option's flags or
    /// names belongs to an option added before.
    void addOption(CommandLineOption* option);
    const QList<CommandLineOption*>& options() const { return m_options; }

    /// Marks every given option (CommandLineOption::given). Throws CommandLineException with
    /// "Unknown argument: %1" (%1 the argument, without a value after "="), "Argument needs a value: %1"
    /// or "Argument takes no value: %1" (%1 "-" and the key); the help option throws
    /// QtHelpHasPrintedEx once it has printed the help.
    void parse();

    /// The argument split into the key after "-" and the value after the first "=". False for an
    /// argument that does not begin with "-" or has nothing after it.
    static bool splitArgument(const QString& argument, QString* key, QString* value, bool* hasValue);

private:
    CommandLineOption* find(const QString& key) const;

    QStringList m_arguments;
    QList<CommandLineOption*> m_options;
};
