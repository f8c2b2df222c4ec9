// The application's exception classes: texts and print forms.
#include "common/argumentexception.h"
#include "common/invalidcastexception.h"
#include "common/ioexception.h"
#include "common/iorangeexception.h"
#include "common/iorangeexceptionwitherrorcode.h"
#include "common/runtimeinitializationexception.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// The text has to survive a copy and the further copy made by throw. Catching by std::exception
// also shows that the class derives from it publicly and overrides what.
template <typename Exception>
void expectTextAndCopy(const char* text) {
    const Exception original{std::string(text)};
    const Exception copy = original;
    EXPECT_STREQ(original.what(), text);
    EXPECT_STREQ(copy.what(), text);
    try {
        throw copy;
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), text);
    }
}

TEST(ApplicationExceptions, TextExceptionsReturnTheirTextFromWhat) {
    expectTextAndCopy<ArgumentException>("model");
    expectTextAndCopy<ArgumentException>("Initialization XML file error");
    expectTextAndCopy<RuntimeInitializationException>("Sheduler initialization failed");
    expectTextAndCopy<InvalidCastException>("Cannot copy objects with different types");
    expectTextAndCopy<IOException>("Cannot open report file for writing");
    // EXPECT_STREQ tells a null pointer from an empty string, so what must return a real, empty
    // text here.
    expectTextAndCopy<ArgumentException>("");
}

const char message[] = "Cannot open agreement file";
const char file[] = "license.txt";

// One row of the print table: a call that writes to the stream, and the whole text it must leave
// there.
struct PrintCase {
    const char* name;
    std::function<void(std::ostream&)> print;
    const char* expected;
};

TEST(ApplicationExceptions, RangeExceptionsPrintMessageFileAndCode) {
    const PrintCase cases[] = {
        {"range",
         [](std::ostream& out) {
             // Ranges are given as begin and end pointers. The end is one past the last character,
             // so strlen leaves the terminating zero out.
             IORangeException(message, message + std::strlen(message), file, file + std::strlen(file))
                 .print(out);
         },
         "Cannot open agreement file in file license.txt"},
        {"range with code 5",
         [](std::ostream& out) {
             // The error code must show up in the output although the call is made on a base
             // reference, so print has to be dispatched to the derived class.
             const IORangeExceptionWithErrorCode e(message, message + std::strlen(message), file,
                                                   file + std::strlen(file), 5);
             // Printed through the base, as the top-level handler does.
             static_cast<const IORangeException&>(e).print(out);
         },
         "Cannot open agreement file in file license.txt with error 5"},
        {"range with negative code",
         [](std::ostream& out) {
             // Both ranges end inside their texts: 6 characters give "Cannot" and 7 give
             // "license". Printing must stop at the end pointer and not run on to the terminator.
             IORangeExceptionWithErrorCode(message, message + 6, file, file + 7, -1).print(out);
         },
         "Cannot in file license with error -1"},
        {"empty ranges", [](std::ostream& out) { IORangeException(message, message, file, file).print(out); },
         " in file "},
    };
    for (const PrintCase& c : cases) {
        // A new stream for each row keeps the output of one case out of the next.
        std::ostringstream out;
        c.print(out);
        EXPECT_EQ(out.str(), c.expected) << c.name;
    }
}

TEST(ApplicationExceptions, RangeExceptionKeepsTheStandardWhatText) {
    const IORangeException e(message, message + std::strlen(message), file, file + std::strlen(file));
    // The message is reached through print alone; what keeps the library's own wording, which is
    // compared with a plain std::exception because it differs between libraries.
    EXPECT_STREQ(e.what(), std::exception().what());
    EXPECT_EQ(IORangeExceptionWithErrorCode(message, message, file, file, 7).errorCode(), 7);
}

} // namespace
