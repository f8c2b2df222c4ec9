#pragma once

#include "commandline/commandlineoption.h"

class CommandLine;

/// The help option: when given, it prints the help of the command line it is bound to (the header lines,
/// then one line per option of that command line: its flags and names, "=<value>" for an option with a
/// value, and its description) to standard output and raises QtHelpHasPrintedEx.
class HelpOption : public CommandLineOption {
public:
    HelpOption(QList<QChar> flags, QStringList names, QString description, const CommandLine* listing,
               QStringList headerLines);

    QString helpText() const;
    /// Writes helpText() to standard output and flushes it.
    void print() const;

    void given(const QVariant& value) override;

private:
    const CommandLine* m_listing;
    QStringList m_headerLines;
};
