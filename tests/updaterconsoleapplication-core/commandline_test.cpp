// The console's command-line parser: the syntax it accepts, its errors and the help listing.
#include "commandline/commandline.h"
#include "commandline/commandlineexception.h"
#include "commandline/commandlineoption.h"
#include "commandline/helpoption.h"
#include "commandline/qtargvisitoriface.h"
#include "commandline/qthelphasprintedex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// argv of the strings, with a program path in front.
class Arguments {
public:
    // The pointers are taken only after the program path is inserted, since the insertion moves
    // the strings and would leave earlier pointers dangling.
    explicit Arguments(std::vector<std::string> arguments)
        : m_strings(std::move(arguments)) {
        m_strings.insert(m_strings.begin(), "program");
        for (std::string& text : m_strings)
            m_pointers.push_back(text.data());
    }
    int argc() const { return static_cast<int>(m_pointers.size()); }
    char** argv() { return m_pointers.data(); }

private:
    std::vector<std::string> m_strings;
    // These point into m_strings, which must therefore stay unchanged while argv is in use. There
    // is no null entry at the end, so a reader has to go by argc.
    std::vector<char*> m_pointers;
};

class CountingVisitor : public QtArgVisitorIface {
public:
    void visit(const CommandLineOption&) override { ++visits; }
    int visits = 0;
};

// One option with a visitor, one that takes a value and has two flags, and one plain option
// without a description. The parser is given their addresses and the tests read the results from
// them, so an Options object must outlive the parsing.
struct Options {
    CountingVisitor visitor;
    CommandLineOption update{
        {QLatin1Char('u')}, {QStringLiteral("update")}, QStringLiteral("Perform update"), false, &visitor};
    CommandLineOption configuration{{QLatin1Char('c'), QLatin1Char('o')},
                                    {QStringLiteral("configuration")},
                                    QStringLiteral("Set configuration file name"),
                                    true};
    CommandLineOption trace{{QLatin1Char('t')}, {QStringLiteral("trace")}, QString(), false};

    void addTo(CommandLine& commandLine) {
        for (CommandLineOption* option : {&update, &configuration, &trace})
            commandLine.addOption(option);
    }
};

} // namespace

TEST(CommandLineTest, AcceptedForms) {
    struct Row {
        std::vector<std::string> arguments;
        bool update;
        bool configuration;
        const char* value;
    };
    // Only the first "=" separates name and value, so "-configuration=x=y" gives "x=y". Nothing
    // after the "=" is a valid empty value, unlike a "-c" that ends the line.
    const Row rows[] = {
        {{}, false, false, ""},
        {{"-update"}, true, false, ""},
        {{"-u", "-c", "a.ini"}, true, true, "a.ini"},
        {{"-o=b.ini"}, false, true, "b.ini"},
        {{"-configuration=x=y"}, false, true, "x=y"},
        {{"-configuration="}, false, true, ""},
        // The next argument is the value, whatever it holds; the last occurrence wins.
        {{"-c", "-update"}, false, true, "-update"},
        {{"-c=1", "-c=2", "-u"}, true, true, "2"},
    };
    for (const Row& row : rows) {
        Arguments arguments(row.arguments);
        // New options for each row, because presence, value and visit count stay in these objects
        // after a parse.
        Options options;
        CommandLine commandLine(arguments.argc(), arguments.argv());
        options.addTo(commandLine);
        commandLine.parse();
        EXPECT_EQ(options.update.isPresent(), row.update);
        EXPECT_EQ(options.visitor.visits, row.update ? 1 : 0);
        EXPECT_EQ(options.configuration.isPresent(), row.configuration);
        EXPECT_EQ(options.configuration.value().toString().toStdString(), row.value);
        // No row names it, so it shows that options which were not given stay absent.
        EXPECT_FALSE(options.trace.isPresent());
    }
}

TEST(CommandLineTest, Errors) {
    struct Row {
        std::vector<std::string> arguments;
        const char* text;
    };
    // Names take a single dash and must match whole: there are no prefixes, and "-ut" is not read
    // as "-u -t". For "-pass=secret" the message stops before the "=", so the value is not
    // printed.
    const Row rows[] = {
        {{"-x"}, "Unknown argument: -x"},
        {{"-updatex"}, "Unknown argument: -updatex"},
        {{"--update"}, "Unknown argument: --update"},
        {{"-"}, "Unknown argument: -"},
        {{"update"}, "Unknown argument: update"},
        {{"-pass=secret"}, "Unknown argument: -pass"},
        {{"-ut"}, "Unknown argument: -ut"},
        {{"-trace=1"}, "Argument takes no value: -trace"},
        {{"-c"}, "Argument needs a value: -c"},
        {{"-u", "-configuration"}, "Argument needs a value: -configuration"},
    };
    for (const Row& row : rows) {
        Arguments arguments(row.arguments);
        Options options;
        CommandLine commandLine(arguments.argc(), arguments.argv());
        options.addTo(commandLine);
        try {
            commandLine.parse();
            // Without this a row that parses without an exception would pass unchecked.
            ADD_FAILURE() << "accepted " << row.text;
        } catch (const CommandLineException& error) {
            EXPECT_STREQ(error.what(), row.text);
        }
    }
}

TEST(CommandLineTest, KnownFlagOrNameCannotBeAddedAgain) {
    Arguments arguments({});
    Options options;
    CommandLine commandLine(arguments.argc(), arguments.argv());
    options.addTo(commandLine);
    // The name "other" is new; the clash comes from the flag alone, which is the second one of the
    // configuration option.
    CommandLineOption again({QLatin1Char('o')}, {QStringLiteral("other")}, QString(), false);
    try {
        commandLine.addOption(&again);
        ADD_FAILURE();
    } catch (const CommandLineException& error) {
        EXPECT_STREQ(error.what(), "Redefinition of argument: -o");
    }
    // The refused option must not have been added in part.
    EXPECT_EQ(commandLine.options().size(), 3);
}

TEST(CommandLineTest, HelpListsTheBoundCommandLine) {
    Arguments arguments({"-update", "-h"});
    Options options;
    CommandLine listing(arguments.argc(), arguments.argv());
    // The help option is bound to the listing while that is still empty. Its text is built when
    // asked for, so it covers options added later, itself included.
    HelpOption help({QLatin1Char('h')}, {QStringLiteral("help")}, QStringLiteral("Print this help."),
                    &listing, {QStringLiteral("Header one"), QStringLiteral("Header two")});
    options.addTo(listing);
    listing.addOption(&help);
    // Options appear in the order they were added. The descriptions start two spaces after the
    // longest left part, here that of -configuration, and a line without a description ends with
    // no padding.
    EXPECT_EQ(help.helpText().toStdString(), "Header one\n"
                                             "Header two\n"
                                             "  -u, -update                     Perform update\n"
                                             "  -c, -o, -configuration=<value>  Set configuration file name\n"
                                             "  -t, -trace\n"
                                             "  -h, -help                       Print this help.\n");

    testing::internal::CaptureStdout();
    // The exception tells the caller that the help has been printed and the run should end.
    EXPECT_THROW(listing.parse(), QtHelpHasPrintedEx);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), help.helpText().toStdString());
    // Arguments are handled from left to right, so -update was already taken when -h threw.
    EXPECT_TRUE(options.update.isPresent());
}
