/*
 * Builds the help text from the options of a bound command line and ends the parse once it is
 * printed. The list is read when the text is built, so options added after this one was
 * constructed appear too, in the order they were added. Header lines come first, then one aligned
 * line per option.
 */
#include "commandline/helpoption.h"

#include "commandline/commandline.h"
#include "commandline/qthelphasprintedex.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// "-u, -update" or "-c, -o, -configuration=<value>".
QString optionForms(const CommandLineOption& option) {
    QStringList forms;
    for (QChar flag : option.flags())
        forms.append(QStringLiteral("-") + flag);
    for (const QString& name : option.names())
        forms.append(QStringLiteral("-") + name);
    QString text = forms.join(QStringLiteral(", "));
    if (option.takesValue())
        text += QStringLiteral("=<value>");
    return text;
}

} // namespace

// The listing is kept as a plain pointer and must outlive this option's use. The false makes the
// parser refuse "=value" on the help option.
HelpOption::HelpOption(QList<QChar> flags, QStringList names, QString description, const CommandLine* listing,
                       QStringList headerLines)
    : CommandLineOption(std::move(flags), std::move(names), std::move(description), false)
    , m_listing(listing)
    , m_headerLines(std::move(headerLines)) {}

QString HelpOption::helpText() const {
    QString text;
    for (const QString& line : m_headerLines)
        text += line + QLatin1Char('\n');
    QStringList forms;
    // The first pass finds the widest form, which the second needs for aligning descriptions.
    int width = 0;
    for (const CommandLineOption* option : m_listing->options()) {
        forms.append(optionForms(*option));
        width = std::max(width, static_cast<int>(forms.last().size()));
    }
    for (int i = 0; i < forms.size(); ++i) {
        const QString& description = m_listing->options().at(i)->description();
        QString line = QStringLiteral("  ") + forms.at(i);
        // Two of the 4 are the leading indent and two the smallest gap: with a widest form of 12,
        // every description starts at column 16.
        if (!description.isEmpty())
            line = line.leftJustified(width + 4) + description;
        text += line + QLatin1Char('\n');
    }
    return text;
}

void HelpOption::print() const {
    const QByteArray text = helpText().toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    std::fflush(stdout);
}

void HelpOption::given(const QVariant& value) {
    CommandLineOption::given(value);
    print();
    // The throw leaves parse() at once: later arguments are not examined, while options given
    // earlier have already called their visitors.
    throw QtHelpHasPrintedEx();
}
