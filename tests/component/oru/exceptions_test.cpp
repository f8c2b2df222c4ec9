/*
 * Checks the framework's exception classes: their names, descriptions and display text, and how
 * they survive being copied and thrown again. Two small helpers turn the UTF-16 results into
 * narrow text, so that tables of exceptions can be compared with plain literals. Later tests use
 * objects through their base class to see which class comes out of Rethrow and Clone, and destroy
 * originals to see that copies stand alone. The last test looks at the error raised for a file
 * time that cannot be converted.
 */
#include "rtl/exceptions.h"

#include "system/datetime.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using oru::MakeResultCode;
using oru::wstring_t;
using oru_test::Ascii;

std::string Describe(const oru::Exception& e) {
    // Starts with text so that a Describe that appended instead of replacing would show in each
    // comparison.
    wstring_t text(u"stale text");
    e.Describe(text);
    return Ascii(text);
}

std::string Display(const oru::Exception& e) {
    return Ascii(oru::ExceptionDisplayText(e));
}

TEST(FrameworkExceptions, ClassNamesAndDescriptions) {
    struct Case {
        std::shared_ptr<oru::Exception> e;
        const char* what;
        const char* description;
    };
    // A description is built from the parts that exist: message, then code in hex with its name,
    // then interface id. So a code without a message starts with 0x, and an unlisted code such as
    // 0x12345678 still prints, with a fixed text as its name.
    const Case cases[] = {
        {std::make_shared<oru::Exception>(), "Unknown exception", ""},
        {std::make_shared<oru::Exception>("f", 1, u"plain"), "Unknown exception", "plain"},
        {std::make_shared<oru::ResultCodeException>(nullptr, 0, oru::codes::out_of_memory),
         "ResultCodeException", "0x80000041 (Out of memory)"},
        {std::make_shared<oru::ResultCodeException>(nullptr, 0, MakeResultCode(0x12345678)),
         "ResultCodeException", "0x12345678 (Unknown result code)"},
        {std::make_shared<oru::SystemException>("f", 1, oru::codes::invalid_argument,
                                                u"Failed to setup proxy"),
         "SystemException", "Failed to setup proxy: 0x80000046 (Invalid argument)"},
        {std::make_shared<oru::InvalidResultException>(41, oru::codes::meta_information_not_found,
                                                       u"No meta info provider"),
         "InvalidResultException", "No meta info provider: 0x80000076 (Meta information not found)"},
        {std::make_shared<oru::CheckResultFailedException>("f", 1, oru::codes::not_found),
         "CheckResultFailedException", "0x8000004c (Not found)"},
        {std::make_shared<oru::GetInterfaceException>(0x6ef3329b, "f", oru::codes::interface_not_supported),
         "GetInterfaceException", "0x80000001 (Interface not supported): iid:6ef3329b"},
        {std::make_shared<oru::BadQueryInterfaceException>(10), "BadQueryInterfaceException", "iid:0000000a"},
        {std::make_shared<oru::CheckFailedException>("f", 1), "CheckFailedException", ""},
        {std::make_shared<oru::RuntimeError>(u"went wrong"), "RuntimeError", "went wrong"},
        {std::make_shared<oru::datetime::TimeSystemError>(), "TimeSystemError", "0x00000000 (No error)"},
    };
    for (const auto& c : cases) {
        // The cases hold base pointers, so what() and Describe have to answer for the derived
        // class.
        EXPECT_STREQ(c.e->what(), c.what);
        EXPECT_EQ(Describe(*c.e), c.description) << c.what;
    }
}

TEST(FrameworkExceptions, DisplayTextNamesClassDescriptionFileAndLine) {
    struct Case {
        std::shared_ptr<oru::Exception> e;
        const char* display;
    };
    // The separators stay when a part is empty: no description leaves " - . At", and no file
    // leaves "At (0)". Each text ends in a space. The line number is signed, so -3 prints as it
    // is, and GetInterfaceException, which is given no line, reports 55.
    const Case cases[] = {
        {std::make_shared<oru::SystemException>("component/oru/source/util/storage", 72,
                                                oru::codes::interface_not_supported,
                                                u"Failed to get oru::IStorageSerializer2"),
         "SystemException - Failed to get oru::IStorageSerializer2: 0x80000001 (Interface not supported). At "
         "component/oru/source/util/storage(72) "},
        {std::make_shared<oru::RuntimeError>(u"no place"), "RuntimeError - no place. At (0) "},
        {std::make_shared<oru::CheckFailedException>("rtl/check", -3),
         "CheckFailedException - . At rtl/check(-3) "},
        {std::make_shared<oru::GetInterfaceException>(0x9cca5603, "rtl/get", oru::codes::not_supported),
         "GetInterfaceException - 0x80000042 (Not supported): iid:9cca5603. At rtl/get(55) "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Display(*c.e), c.display);
}

TEST(FrameworkExceptions, ThrowSystemExceptionCarriesAllFour) {
    try {
        oru::ThrowSystemException("updateprocessor", 120, oru::codes::not_found, u"Task getting failed");
    } catch (const oru::SystemException& e) {
        EXPECT_STREQ(e.File(), "updateprocessor");
        EXPECT_EQ(e.Line(), 120);
        EXPECT_EQ(e.Code(), oru::codes::not_found);
        EXPECT_EQ(Ascii(e.Message()), "Task getting failed");
        EXPECT_EQ(e.Message().allocator(), nullptr);
        // Leaves the test once the exception is checked, so the failure below is reached only if
        // the call returns without throwing.
        return;
    }
    ADD_FAILURE();
}

TEST(FrameworkExceptions, RethrowThroughTheBaseKeepsTheMostDerivedClass) {
    const oru::SystemException system("f", 3, oru::codes::access_denied, u"m");
    // A plain throw through this reference would copy only the base part; Rethrow has to throw the
    // object's own class.
    const oru::Exception& base = system;
    try {
        base.Rethrow();
    } catch (const oru::SystemException& e) {
        EXPECT_STREQ(e.what(), "SystemException");
        EXPECT_EQ(e.Code(), oru::codes::access_denied);
    }

    const oru::GetInterfaceException get(7, "f", oru::codes::not_found);
    try {
        static_cast<const oru::Exception&>(get).Rethrow();
    } catch (const oru::GetInterfaceException& e) {
        // The id is held by the derived class, so reading it back shows that the object was not
        // cut down to its base.
        EXPECT_EQ(e.InterfaceId(), 7u);
    }

    // This class is the exception to the rule above: thrown again or cloned, it comes out as a
    // SystemException that keeps code, message and line.
    oru::datetime::TimeSystemError time;
    time.SetCode(oru::codes::invalid_argument);
    time.SetFile("system/datetime").SetLine(74).SetMessage(u"Cannot convert");
    try {
        // Handlers are tried in order, so the one for time errors stands first and would report
        // such an error before the system handler is considered.
        static_cast<const oru::Exception&>(time).Rethrow();
    } catch (const oru::datetime::TimeSystemError&) {
        ADD_FAILURE() << "a time error is rethrown as a system exception";
    } catch (const oru::SystemException& e) {
        EXPECT_STREQ(e.what(), "SystemException");
        EXPECT_EQ(e.Code(), oru::codes::invalid_argument);
        EXPECT_EQ(e.Line(), 74);
    }
    // Clone returns a plain pointer that the caller owns, hence the unique_ptr.
    const std::unique_ptr<oru::Exception> clone(time.Clone());
    EXPECT_STREQ(clone->what(), "SystemException");
    EXPECT_EQ(Describe(*clone), "Cannot convert: 0x80000046 (Invalid argument)");
}

TEST(FrameworkExceptions, CloningCopiesTheWholeNestedChain) {
    const oru::SystemException inner("a", 1, oru::codes::not_found, u"inner");
    const oru::RuntimeError middle(u"middle", inner);
    auto outer = std::make_unique<oru::RuntimeError>(u"outer", middle);

    std::unique_ptr<oru::Exception> clone(outer->Clone());
    // Destroys the original before the copy is inspected; a copy that shared the nested objects
    // would now point at freed memory.
    outer.reset();
    ASSERT_NE(clone->Nested(), nullptr);
    ASSERT_NE(clone->Nested()->Nested(), nullptr);
    // The chain is outer, middle, inner, and ends in null.
    EXPECT_EQ(clone->Nested()->Nested()->Nested(), nullptr);
    EXPECT_STREQ(clone->Nested()->Nested()->what(), "SystemException");
    EXPECT_EQ(Describe(*clone->Nested()->Nested()), "inner: 0x8000004c (Not found)");

    const std::unique_ptr<oru::Exception> second(clone->Clone());
    clone.reset(); // the first copy goes; the second is intact
    EXPECT_EQ(Describe(*second->Nested()), "middle");

    oru::RuntimeError assigned(u"x");
    // Assignment has to copy the nested exception too: the target had none before and now holds
    // its own inner one.
    assigned = middle;
    EXPECT_EQ(Describe(*assigned.Nested()), "inner: 0x8000004c (Not found)");
}

TEST(FrameworkExceptions, ToSystemTimeRaisesTimeSystemErrorForRefusedFileTimes) {
    platform::system_time st;
    // Zero is the start of 1601 and converts; it is not treated as an unset value.
    oru::datetime::ToSystemTime(0, st);
    EXPECT_EQ(st.year, 1601);
    try {
        // The smallest value with the top bit set. The message prints it as an unsigned number,
        // 9223372036854775808, not as a negative one.
        oru::datetime::ToSystemTime(0x8000000000000000ull, st);
        ADD_FAILURE();
    } catch (const oru::datetime::TimeSystemError& e) {
        EXPECT_EQ(e.Code(), oru::codes::invalid_argument); // error 87
        // File and line are compared exactly, so they have to stay as they are when the throwing
        // code is edited.
        EXPECT_STREQ(e.File(), "system/datetime/windows/datetime");
        EXPECT_EQ(e.Line(), 74);
        EXPECT_EQ(Ascii(e.Message()),
                  "Cannot convert a file time to system time format: 9223372036854775808");
    }
}

} // namespace
