/*
 * Checks how the exception being handled is turned into a result code, and what trace line is
 * written on the way. Functions that throw are run through a helper that calls the handler inside
 * its catch block, and the resulting code is compared with a table. The fixture adds a recording
 * tracer and a UTF-8 locale to compare whole lines, including nested exceptions and text that does
 * not convert. The last test reaches the same tracer through a service locator and checks that the
 * reference taken is given back.
 */
#include "rtl/exception_to_result.h"

#include "rtl/exceptions.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace {

using oru::MakeResultCode;
using oru_test::FakeLocator;
using oru_test::RecordingTracer;

template <class Handler>
oru::ResultCode Translate(const std::function<void()>& raise, Handler handle) {
    try {
        raise();
    } catch (...) {
        // The handlers get no exception as an argument, so they must run here, while the caught
        // one is still current.
        return handle();
    }
    // Reached only when raise returns normally; the number matches no expected code, so a missing
    // throw shows as a mismatch.
    return 12345;
}

struct Raise {
    const char* name;
    std::function<void()> raise;
    std::uint32_t code;
};

// A stored code of 0 would read as success, so it has to come out as 0x80000040. Exceptions
// without a code of their own give 0x80000072, except bad_alloc and length_error, which share
// 0x80000041.
const Raise raises[] = {
    {"result code 0", [] { throw oru::ResultCodeException(nullptr, 0, 0); }, 0x80000040},
    {"result code", [] { throw oru::ResultCodeException(nullptr, 0, oru::codes::not_found); }, 0x8000004C},
    {"system", [] { throw oru::SystemException("f", 1, oru::codes::access_denied); }, 0x80000045},
    {"get interface",
     [] { throw oru::GetInterfaceException(0x6ef3329b, "f", oru::codes::interface_not_supported); },
     0x80000001},
    {"check result", [] { throw oru::CheckResultFailedException("f", 2, MakeResultCode(0x80070005)); },
     0x80070005},
    {"plain", [] { throw oru::Exception(); }, 0x80000072},
    {"bad query", [] { throw oru::BadQueryInterfaceException(10); }, 0x80000072},
    {"runtime error", [] { throw oru::RuntimeError(u"x"); }, 0x80000072},
    {"check failed", [] { throw oru::CheckFailedException("f", 3); }, 0x80000072},
    {"bad_alloc", [] { throw std::bad_alloc(); }, 0x80000041},
    {"length_error", [] { throw std::length_error("long"); }, 0x80000041},
    {"runtime_error", [] { throw std::runtime_error("r"); }, 0x80000072},
    {"int", [] { throw 42; }, 0x80000072},
};

TEST(ExceptionToResult, EveryKindOfExceptionGivesItsCode) {
    RecordingTracer tracer;
    for (const auto& r : raises) {
        EXPECT_EQ(
            static_cast<std::uint32_t>(Translate(r.raise, [] { return oru::CurrentExceptionToResult(); })),
            r.code)
            << r.name;
        // Tracing must not alter the code, so each row runs again with a tracer whose default
        // threshold accepts every level.
        EXPECT_EQ(static_cast<std::uint32_t>(
                      Translate(r.raise, [&] { return oru::HandleCurrentException(&tracer, "ctx: "); })),
                  r.code)
            << r.name;
    }
}

class TracedTranslation : public ::testing::Test {
protected:
    void SetUp() override { std::setlocale(LC_ALL, "C.UTF-8"); }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    std::string TraceOf(const std::function<void()>& raise, const char* context) {
        // Only the lines are cleared; the requests pile up over all calls of a test.
        tracer.lines.clear();
        Translate(raise, [&] { return oru::HandleCurrentException(&tracer, context); });
        return tracer.lines.empty() ? "<nothing>" : tracer.lines.at(0);
    }

    RecordingTracer tracer;
};

TEST_F(TracedTranslation, WritesOneErrorLineOfContextAndText) {
    struct Case {
        std::function<void()> raise;
        const char* context;
        std::string line;
    };
    // A nested exception follows its outer one after a semicolon, each with its own place. A
    // standard exception gives only its what() text, and a thrown int has no text, so nothing is
    // written even though a context is given. A null context adds nothing in front.
    const Case cases[] = {
        {[] { throw oru::SystemException("rtl/unit", 72, MakeResultCode(0x80000001), u"Failed to get it"); },
         "Exception during object construction: ",
         "Exception during object construction: SystemException - Failed to get it: 0x80000001 (Interface "
         "not "
         "supported). At rtl/unit(72) "},
        {[] { throw oru::RuntimeError(u"outer", oru::SystemException("a/b", 5, oru::codes::not_found)); },
         "ctx: ", "ctx: RuntimeError - outer. At (0) ;SystemException - 0x8000004c (Not found). At a/b(5) "},
        {[] { throw oru::BadQueryInterfaceException(10); }, nullptr,
         "BadQueryInterfaceException - iid:0000000a. At rtl/query_interface_cast(33) "},
        {[] { throw std::runtime_error("boom"); }, "oruCreateObject: ", "oruCreateObject: boom"},
        {[] { throw std::length_error("oru::basic_string_t::insert"); }, nullptr,
         "oru::basic_string_t::insert"},
        {[] { throw 7; }, "ctx", "<nothing>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TraceOf(c.raise, c.context), c.line);
    // Entry 0 belongs to the first case, as the requests are kept across the loop.
    EXPECT_EQ(tracer.requests.at(0).level, 300u);
    EXPECT_EQ(tracer.requests.at(0).size, 512u);
}

TEST_F(TracedTranslation, TextsTheLocaleCannotExpressAreReplacedButTheCodeStays) {
    // Replaces the fixture's UTF-8 locale with one that has no bytes for the accented letter in
    // the message.
    std::setlocale(LC_ALL, "C");
    oru::ResultCode rc = 0;
    tracer.lines.clear();
    try {
        throw oru::SystemException("f", 1, oru::codes::not_found, oru::wstring_t(u"caf\u00e9"));
    } catch (...) {
        rc = oru::HandleCurrentException(&tracer, "ctx: ");
    }
    EXPECT_EQ(rc, oru::codes::not_found);
    ASSERT_EQ(tracer.lines.size(), 1u);
    EXPECT_EQ(tracer.lines[0], "ctx: <Exception display text conversion error>");
}

TEST_F(TracedTranslation, UntracedLevelWritesNothing) {
    // Error lines are requested at level 300, so 299 is the highest threshold that still refuses
    // them.
    tracer.threshold = 299;
    EXPECT_EQ(TraceOf([] { throw oru::Exception(); }, "x"), "<nothing>");
    EXPECT_EQ(TraceOf([] { throw std::bad_alloc(); }, "x"), "<nothing>");
}

TEST_F(TracedTranslation, LocatorFormFindsTheTracerAndReleasesIt) {
    FakeLocator locator(&tracer);
    const auto rc = Translate([] { throw oru::SystemException("f", 9, oru::codes::invalid_state); },
                              [&] { return oru::HandleCurrentException(&locator, "tvs"); });
    EXPECT_EQ(rc, oru::codes::invalid_state);
    ASSERT_EQ(locator.asked.size(), 1u);
    EXPECT_EQ(locator.asked[0], 0x6ef3329bu);
    // The fake starts with one reference and the locator adds another, so 1 means the handler
    // released what it was given.
    EXPECT_EQ(tracer.refs, 1);
    ASSERT_EQ(tracer.lines.size(), 1u);
    EXPECT_EQ(tracer.lines[0], "tvsSystemException - 0x8000006a (Invalid state). At f(9) ");

    // Without a tracer, or without a locator at all, the code must still be translated.
    FakeLocator empty(nullptr);
    EXPECT_EQ(
        Translate([] { throw std::bad_alloc(); }, [&] { return oru::HandleCurrentException(&empty, "x"); }),
        oru::codes::out_of_memory);
    EXPECT_EQ(Translate([] { throw 1; },
                        [&] {
                            // The cast selects the locator form for a null pointer.
                            return oru::HandleCurrentException(static_cast<oru::IServiceLocator*>(nullptr),
                                                               "x");
                        }),
              oru::codes::unknown_exception);
    // Still the single line from the first call; the two calls without a tracer added none.
    EXPECT_EQ(tracer.lines.size(), 1u);
}

} // namespace
