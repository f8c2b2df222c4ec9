// The extended environment: expansion through the locator's own oru::IEnvironment, the variables'
// order and folding, the failures with their trace line, the cycle that fails instead of recursing,
// and the object's interfaces and counts.
#include "bridge_fixture.h"
#include "replivo_ext_environment.h"

#include "rtl/environment.h"

#include <gtest/gtest.h>

namespace {

using namespace bridge_test;

// Plain pointers are enough because the tables hold string literals, which live as long as the
// program.
struct Variable {
    const char16_t* name;
    const char16_t* value;
};

struct ExpansionCase {
    const char* name;
    std::vector<Variable> variables;
    const char16_t* text;
    oru::ResultCode rc;
    const char16_t* output; // what was appended, also on failure
};

// Holds the interface that fills in variables, while Expand reads them through the other
// interface, so each test also shows that both reach the same object.
class ExtEnvironmentTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        // Without the preset, no variable named Data exists at the start. The tests add their own,
        // and since AddVariable keeps an existing value, a preset one would win over theirs.
        StartLocator({/*setData=*/false});
        environment = Get<IReplivoExtEnvironment>();
        ASSERT_TRUE(environment);
    }

    // Gives up the one interface pointer the fixture keeps. A new member that holds an object from
    // the locator has to be reset here as well.
    void ReleaseHeld() override { environment.reset(); }

    // The expansion as the framework does it: through the locator's own oru::IEnvironment.
    oru::ResultCode Expand(const char16_t* text, oru::wstring_t& out) {
        // The result is appended to `out`, so a caller that reuses the string must clear it first.
        return Get<oru::IEnvironment>()->ExpandVariables(text, &out);
    }

    oru::objptr_t<IReplivoExtEnvironment> environment;
};

std::string Utf8(const char16_t* text) {
    return QString::fromUtf16(text).toStdString();
}

// Lookup takes the first name in sorted order that matches with a-z folded. "DATA" sorts before
// "Data" since 'A' is 0x41 and 'a' is 0x61, so %data% gives "upper" although "Data" was added
// first. U+00C4 and U+00E4 stay different letters.
TEST_F(ExtEnvironmentTest, ExpandsByTheTable) {
    const std::vector<Variable> data = {{u"Data", u"D:/Prog/Data"}};
    // Text before a reference is appended only once the name is closed and found: "x%Bases%"
    // leaves nothing, and "a%Data%b%c" loses the "b". If the name is found but its value fails,
    // that text stays. In "[%A%]" the steps append "[", then "a" from A and "b" from B, and then A
    // comes up again while still being expanded, which gives "[ab".
    const ExpansionCase cases[] = {
        {"plain reference", data, u"%Data%/pstor.xml", 0, u"D:/Prog/Data/pstor.xml"},
        {"lower-case reference", data, u"%data%/pstor.xml", 0, u"D:/Prog/Data/pstor.xml"},
        {"no reference", data, u"plain text", 0, u"plain text"},
        {"empty text", data, u"", 0, u""},
        {"null text", data, nullptr, 0, u""},
        {"unclosed percent appends nothing", data, u"50%", oru::codes::invalid_argument, u""},
        {"failure after a reference keeps what came before", data, u"a%Data%b%c",
         oru::codes::invalid_argument, u"aD:/Prog/Data"},
        {"unknown name", data, u"x%Bases%", oru::codes::unspecified_error, u""},
        {"empty name without such a variable", data, u"%%", oru::codes::unspecified_error, u""},
        {"empty name with such a variable", {{u"", u"E"}}, u"a%%b", 0, u"aEb"},
        {"upper-case names sort first", {{u"Data", u"mixed"}, {u"DATA", u"upper"}}, u"%data%", 0, u"upper"},
        {"only a-z fold", {{u"\u00c4rger", u"umlaut"}}, u"%\u00e4rger%", oru::codes::unspecified_error, u""},
        {"same non-ASCII letter matches", {{u"\u00c4rger", u"umlaut"}}, u"%\u00c4RGER%", 0, u"umlaut"},
        {"values expand again",
         {{u"Root", u"/r"}, {u"Bases", u"%Root%/Bases"}},
         u"%Bases%/x",
         0,
         u"/r/Bases/x"},
        {"a value with one percent fails",
         {{u"Bad", u"50%"}},
         u"<%Bad%>",
         oru::codes::invalid_argument,
         u"<"},
        {"a value that refers to itself",
         {{u"Loop", u"x%Loop%"}},
         u"%Loop%",
         oru::codes::invalid_argument,
         u"x"},
        {"a cycle through two variables",
         {{u"A", u"a%B%"}, {u"B", u"b%A%"}},
         u"[%A%]",
         oru::codes::invalid_argument,
         u"[ab"},
        {"the same variable twice in a row is no cycle", {{u"V", u"v"}, {u"W", u"%V%%V%"}}, u"%W%", 0, u"vv"},
    };
    for (const ExpansionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new locator, so no variables or trace lines carry over from the
        // previous one. The environment has to be fetched again because the old pointer belongs to
        // the old locator.
        StartLocator({false});
        environment = Get<IReplivoExtEnvironment>();
        for (const Variable& v : c.variables)
            ASSERT_EQ(environment->AddVariable(W(v.name), W(v.value)), 0);
        // The leading "=" proves that expansion appends and leaves the caller's text alone, even
        // on failure.
        oru::wstring_t out(u"=");
        EXPECT_EQ(Expand(c.text, out), c.rc);
        EXPECT_EQ(Utf8(out.c_str()), "=" + Utf8(c.output));
        const auto traced = locator->LinesWith("failed to expand variable");
        if (oru::Failed(c.rc)) {
            // One line is expected even when the failure lies several values deep. It names the
            // outermost text, so the two-variable cycle reports '[%A%]' with expanded='=[ab'.
            ASSERT_EQ(traced.size(), 1u);
            EXPECT_EQ(traced[0], "\tRpvo\tfailed to expand variable '" + Utf8(c.text) +
                                     "', expanded='=" + Utf8(c.output) + "'");
        } else {
            EXPECT_TRUE(traced.empty());
        }
    }
}

TEST_F(ExtEnvironmentTest, AddKeepsSetReplacesRemoveErases) {
    EXPECT_EQ(environment->AddVariable(W(u"Data"), W(u"first")), 0);
    // Adding an existing name succeeds but changes nothing.
    EXPECT_EQ(environment->AddVariable(W(u"Data"), W(u"second")), 0);
    oru::wstring_t out;
    EXPECT_EQ(Expand(u"%Data%", out), 0);
    EXPECT_EQ(Utf8(out.c_str()), "first");

    EXPECT_EQ(environment->SetVariable(W(u"Data"), W(u"third")), 0);
    // Without this the next expansion would give "firstthird".
    out.clear();
    EXPECT_EQ(Expand(u"%Data%", out), 0);
    EXPECT_EQ(Utf8(out.c_str()), "third");

    // Exact names: removing "DATA" leaves "Data".
    EXPECT_EQ(environment->RemoveVariable(W(u"DATA")), 0);
    out.clear();
    EXPECT_EQ(Expand(u"%Data%", out), 0);
    // Removal compares names exactly, although lookup folds case. Removing a name that is already
    // gone still returns 0.
    EXPECT_EQ(environment->RemoveVariable(W(u"Data")), 0);
    EXPECT_EQ(environment->RemoveVariable(W(u"Data")), 0);
    out.clear();
    EXPECT_EQ(Expand(u"%Data%", out), oru::codes::unspecified_error);
}

TEST_F(ExtEnvironmentTest, AFailureWritesNoLineWhenErrorsAreNotTraced) {
    locator->tracing = false;
    oru::wstring_t out;
    // Turning tracing off silences only the line; the result code stays the same.
    EXPECT_EQ(Expand(u"%Missing%", out), oru::codes::unspecified_error);
    locator->tracing = true;
    EXPECT_TRUE(locator->LinesWith("failed to expand").empty());
}

TEST_F(ExtEnvironmentTest, AnswersItsTwoInterfacesAndStartsWithNoReference) {
    // The fixture's own objects are already counted, so the checks compare with this starting
    // value and not with zero.
    const std::int32_t live = oru::ObjectModuleAutoLock::Count();
    oru::objptr_t<oru::IObject> object = bridge::NewExtEnvironment(Locator());
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), live + 1);
    // The creator's reference is the only one.
    EXPECT_EQ(object->AddRef(), 2);
    object->Release();

    void* primary = nullptr;
    void* environment_facet = nullptr;
    void* fill_facet = nullptr;
    ASSERT_EQ(object->QueryInterface(0, &primary), 0);
    ASSERT_EQ(object->QueryInterface(oru::IEnvironment::IID, &environment_facet), 0);
    ASSERT_EQ(object->QueryInterface(IReplivoExtEnvironment::IID, &fill_facet), 0);
    // Interface 0 and IEnvironment share an address, while the fill interface is a separate base
    // at another one. A void pointer must therefore be cast back to the very interface that was
    // asked for.
    EXPECT_EQ(primary, environment_facet);
    EXPECT_NE(fill_facet, environment_facet);
    // Starts as a non-null pointer, so the later null check proves that the failed query cleared
    // it.
    void* other = &other;
    EXPECT_EQ(object->QueryInterface(oru::IServiceLocator::IID, &other), oru::codes::interface_not_supported);
    EXPECT_EQ(other, nullptr);
    // Each successful query added a reference. One left unreleased would keep the object alive
    // past the reset below and make the final count too high.
    static_cast<oru::IObject*>(primary)->Release();
    static_cast<oru::IObject*>(environment_facet)->Release();
    static_cast<IReplivoExtEnvironment*>(fill_facet)->Release();

    object.reset();
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), live);
}

// Creation reports a missing service by throwing, unlike the calls on the finished object, which
// return result codes.
TEST_F(ExtEnvironmentTest, ALocatorWithoutAllocatorOrTracerCannotMakeOne) {
    // A null locator has neither.
    EXPECT_THROW(bridge::NewExtEnvironment(nullptr), oru::GetInterfaceException);
}

} // namespace
