/*
 * Pins down the exact text of a trace line: tag, path, function and message, separated by tabs.
 * Two helpers in named and unnamed namespaces go through the TVS_TRACE_LINE macro, so the
 * compiler's real signature string is used; the other tests build TvsTraceLine directly or call
 * QualifiedName on fixed signatures. Values are appended in a chain that ends in Commit, after
 * which the lines held by a RecordingTracer are compared. The helpers hand back their own line
 * number because the expected text contains it.
 */
#include "tvs/tvs_trace.h"

#include "recording_tracer.h"

#include <gtest/gtest.h>

#include <string>

namespace crypto::tvs::service {
namespace {

// A trace point inside an unnamed namespace: the line names it as GCC writes it.
std::string TraceFromUnnamedNamespace(oru::ITracer* tracer, int* line_number) {
    *line_number = __LINE__ + 1;
    TVS_TRACE_LINE(line, tracer, 700);
    // The macro must stay on the line directly below the __LINE__ + 1 statement: the caller
    // expects that exact number in the text, and anything put between the two shifts it.
    line.Text("BEGIN ").Commit();
    return "";
}

} // namespace

struct TvsServiceImpl {
    static void CreateVerifier(oru::ITracer* tracer, int* line_number) {
        *line_number = __LINE__ + 1;
        TVS_TRACE_LINE(line, tracer, 300);
        line.Text("RETURN: ").Result(oru::codes::invalid_argument).Text(". ").Commit();
    }
};

} // namespace crypto::tvs::service

namespace {

using crypto::tvs::trace::FlagName;
using crypto::tvs::trace::TvsTraceLine;

TEST(TvsTraceLine, CarriesTagPathFunctionAndTheLineTwice) {
    tvs_test::RecordingTracer tracer;
    int line = 0;
    crypto::tvs::service::TvsServiceImpl::CreateVerifier(&tracer, &line);
    const std::string n = std::to_string(line);
    ASSERT_EQ(tracer.lines.size(), 1u);
    // __FILE__ is expected whole, which fits the cut after the last backslash tested below only
    // while the build passes paths without backslashes.
    EXPECT_EQ(tracer.lines[0], "tvs\t" + std::string(__FILE__) + "(" + n +
                                   ")\tcrypto::tvs::service::TvsServiceImpl::CreateVerifier(" + n +
                                   ")\tRETURN: 0x80000046 (Invalid argument). ");
}

TEST(TvsTraceLine, NamesTheUnnamedNamespaceAsGccDoes) {
    tvs_test::RecordingTracer tracer;
    int line = 0;
    crypto::tvs::service::TraceFromUnnamedNamespace(&tracer, &line);
    ASSERT_EQ(tracer.lines.size(), 1u);
    const std::string n = std::to_string(line);
    // Only this part is searched for. {anonymous} is GCC's spelling and Clang writes (anonymous
    // namespace), so the expectation depends on the compiler.
    EXPECT_NE(tracer.lines[0].find("\tcrypto::tvs::service::{anonymous}::TraceFromUnnamedNamespace(" + n +
                                   ")\tBEGIN "),
              std::string::npos)
        << tracer.lines[0];
}

// The rows rule out simple cuts. One at the first "(" would fail on (anonymous namespace), and one
// at the first space would fail on the return type std::pair<int, int>; a constructor has no
// return type to skip.
TEST(TvsTraceLine, ExtractsQualifiedNamesFromCompilerSignatures) {
    const struct {
        const char* pretty;
        const char* name;
    } rows[] = {
        {"virtual oru::ResultCode crypto::tvs::service::TvsServiceImpl::CreateVerifier(uint32_t, void**)",
         "crypto::tvs::service::TvsServiceImpl::CreateVerifier"},
        {"crypto::tvs::common_objects::CoreLibraryObjectBase::CoreLibraryObjectBase(oru::ITracer*)",
         "crypto::tvs::common_objects::CoreLibraryObjectBase::CoreLibraryObjectBase"},
        {"void* crypto::tvs::common_objects::{anonymous}::CreateCoreHasher(oru::ITracer*, uint32_t)",
         "crypto::tvs::common_objects::{anonymous}::CreateCoreHasher"},
        {"void* crypto::tvs::common_objects::(anonymous namespace)::CreateCoreHasher(oru::ITracer*, "
         "uint32_t)",
         "crypto::tvs::common_objects::(anonymous namespace)::CreateCoreHasher"},
        {"std::pair<int, int> ns::f(std::function<void(int)>) const", "ns::f"},
        {"void ns::g(T) [with T = int]", "ns::g"},
        {"int main()", "main"},
    };
    for (const auto& row : rows) {
        const char* begin;
        const char* end;
        crypto::tvs::trace::QualifiedName(row.pretty, &begin, &end);
        EXPECT_EQ(std::string(begin, end), row.name) << row.pretty;
    }
}

TEST(TvsTraceLine, WritesNothingWhenTheLevelIsNotTakenOrThereIsNoTracer) {
    tvs_test::RecordingTracer tracer;
    tracer.threshold = 700;
    {
        TvsTraceLine line(&tracer, 800, "a.cpp", 1, "void f()");
        EXPECT_FALSE(line);
        // Appending and committing stay allowed on a refused line, so callers need not test it
        // first.
        line.Text("x").Commit();
    }
    TvsTraceLine none(nullptr, 300, "a.cpp", 1, "void f()");
    EXPECT_FALSE(none);
    EXPECT_TRUE(tracer.lines.empty());
}

TEST(TvsTraceLine, PathsAfterTheLastBackslashAndNullPaths) {
    tvs_test::RecordingTracer tracer;
    TvsTraceLine(&tracer, 700, "c:\\src\\tvs\\hasher_impl.cpp", 7, "void f()").Commit();
    // A null path is written as (null), and with no message the line still ends in its last tab.
    TvsTraceLine(&tracer, 700, nullptr, 8, "void f()").Commit();
    EXPECT_EQ(tracer.lines.at(0), "tvs\thasher_impl.cpp(7)\tf(7)\t");
    EXPECT_EQ(tracer.lines.at(1), "tvs\t(null)(8)\tf(8)\t");
}

TEST(TvsTraceLine, WritesValuesInTheirForms) {
    static const FlagName names[] = {{0x1, "Signed"}, {0x2, "Trusted"}, {0x4, "Embedded"}};
    // Named bits are written first and what is left is shown as unknown: 0x41 less Signed (0x1)
    // leaves 0x40. Zero has no bits to name and takes the word passed to Flags.
    const struct {
        std::uint32_t value;
        const char* text;
    } flags[] = {
        {0x41, "0x00000041 {Signed|<UNKNOWN>(0x00000040)}"},
        {0x3, "0x00000003 {Signed|Trusted}"},
        {0, "0x00000000 {Unsigned}"},
        {0x80000000, "0x80000000 {<UNKNOWN>(0x80000000)}"},
    };
    for (const auto& row : flags) {
        tvs_test::RecordingTracer tracer;
        TvsTraceLine(&tracer, 700, "u.cpp", 1, "void f()").Flags(row.value, names, 3, "Unsigned").Commit();
        EXPECT_EQ(tracer.lines.at(0), std::string("tvs\tu.cpp(1)\tf(1)\t") + row.text);
    }
    tvs_test::RecordingTracer tracer;
    TvsTraceLine(&tracer, 700, "u.cpp", 1, "void f()")
        .Text("hasher=")
        .Address(nullptr)
        .Text(" at ")
        .Address(reinterpret_cast<void*>(0xabc0))
        .Text(" n=")
        .Decimal(-12)
        .Text(" r=")
        .Tvs(-13)
        .Text(" ok=")
        .Result(0)
        .Commit();
    EXPECT_EQ(tracer.lines.at(0), "tvs\tu.cpp(1)\tf(1)\thasher=0x0 at 0xabc0 n=-12 r=tvsErrInvalidSignature "
                                  "ok=0x00000000 (No error)");
}

} // namespace
