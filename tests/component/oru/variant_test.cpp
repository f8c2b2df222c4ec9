/*
 * Pins down how a variant converts to 32-bit numbers and to UTF-16 text, which types it refuses,
 * and how it owns what it holds. One table of values feeds both number conversions, so the signed
 * and unsigned results for an input stand side by side. A value is stored directly or as a typed
 * pointer that is followed on conversion. Ownership is checked with an object that counts its
 * references and by dropping the source of a copy.
 */
#include "rtl/variant.h"

#include <gtest/gtest.h>

#include <limits>
#include <typeinfo>

namespace {

using namespace oru;
using types::variant_t;
namespace vt = types::vt;

// A counted object that only counts.
class Counted : public IObject {
public:
    std::int32_t AddRef() override { return ++refs; }
    // Does not delete at zero, since the object lives on the test's stack and refs is read after
    // the variants have let go.
    std::int32_t Release() override { return --refs; }
    ResultCode QueryInterface(iid_t, void**) override { return codes::interface_not_supported; }
    // Starts at 1 for the test's own reference, so a single variant holding the object makes 2.
    std::int32_t refs = 1;
};

struct NumberCase {
    const char* name;
    variant_t value;
    std::uint32_t as_uint32;
    std::int32_t as_int32;
};

// Each case is first assigned with an empty variant and then filled by the setter of its type,
// which decides the conversion.
std::vector<NumberCase> NumberCases() {
    std::vector<NumberCase> cases(13);
    cases[0] = {"bool", {}, 1, 1};
    cases[0].value.set_bool(true);
    cases[1] = {"int8", {}, 0xFFFFFFFE, -2};
    // Sign-extended to 32 bits, so the unsigned view of -2 is 0xFFFFFFFE.
    cases[1].value.set_int8(-2);
    cases[2] = {"int16", {}, 0xFFFF8000, -32768};
    cases[2].value.set_int16(-32768);
    cases[3] = {"int32", {}, 0x80000000, INT32_MIN};
    cases[3].value.set_int32(INT32_MIN);
    cases[4] = {"int64", {}, 0x00000002, 2};
    cases[4].value.set_int64(0x700000002ll); // the low 32 bits
    cases[5] = {"uint8", {}, 200, 200};
    cases[5].value.set_uint8(200);
    cases[6] = {"uint16", {}, 60000, 60000};
    cases[6].value.set_uint16(60000);
    cases[7] = {"uint32", {}, 0xFFFFFFFF, -1};
    cases[7].value.set_uint32(0xFFFFFFFF);
    cases[8] = {"uint64", {}, 0x89ABCDEF, static_cast<std::int32_t>(0x89ABCDEF)};
    cases[8].value.set_uint64(0x0123456789ABCDEFull);
    cases[9] = {"double", {}, 0xFFFFFFFE, -2};
    cases[9].value.set_double(-2.9); // truncated
    // A double beyond 32 bits: through 64 bits for to_uint32, the processor's indefinite value for to_int32.
    cases[10] = {"large double", {}, 0x00000001, INT32_MIN};
    // This is 2 to the power of 32, plus 1: the low half of its 64-bit form is 1.
    cases[10].value.set_double(4294967297.0);
    cases[11] = {"NaN", {}, 0, INT32_MIN};
    // The 64-bit conversion of NaN gives 0x8000000000000000, whose low half is 0; the 32-bit one
    // gives INT32_MIN directly.
    cases[11].value.set_double(std::numeric_limits<double>::quiet_NaN());
    // Static because the variant keeps only the address, which has to stay valid after this
    // function returns.
    static std::int16_t pointed = -3;
    cases[12] = {"pointer to int16", {}, 0xFFFFFFFD, -3};
    cases[12].value.set_pointer(vt::int16, &pointed);
    return cases;
}

TEST(Variant, ConvertsNumbersTo32Bits) {
    for (const NumberCase& c : NumberCases()) {
        std::uint32_t u = 0;
        std::int32_t i = 0;
        c.value.to_uint32(u);
        c.value.to_int32(i);
        EXPECT_EQ(u, c.as_uint32) << c.name;
        EXPECT_EQ(i, c.as_int32) << c.name;
    }
}

TEST(Variant, RefusesTypesWithoutANumber) {
    std::uint8_t byte = 0;
    const std::uint32_t refused[] = {vt::empty,   vt::null,  vt::datetime,     vt::object,      vt::string,
                                     vt::wstring, vt::bytes, vt::typed_object, vt::byte_vector, 0x4000,
                                     0x4001,      0x400C,    0x400F,           0x4011,          0x5007};
    for (const std::uint32_t type : refused) {
        variant_t value;
        // Codes with the pointer bit are built from their pointee type. Only one byte stands
        // behind the pointer, so the refusal has to come before a wider pointee is read.
        if (type >= vt::by_pointer)
            value.set_pointer(type - vt::by_pointer, &byte);
        else
            value.reset(type);
        std::uint32_t u = 7;
        std::int32_t i = 7;
        EXPECT_THROW(value.to_uint32(u), std::bad_cast) << type;
        EXPECT_THROW(value.to_int32(i), std::bad_cast) << type;
    }
    variant_t unknown;
    unknown.reset(99);
    std::uint32_t u = 7;
    unknown.to_uint32(u);
    EXPECT_EQ(u, 7u); // other codes leave the target alone
}

TEST(Variant, ConvertsOnlyUtf16StringsToText) {
    variant_t value;
    value.set_wstring(wstring_t(u"abc"));
    wstring_t out;
    value.to_string(out);
    EXPECT_EQ(std::u16string(out.data(), out.size()), u"abc");
    wstring_t pointed(u"xy");
    // The variant refers to pointed without copying it; to_string follows the pointer.
    value.set_pointer(vt::wstring, &pointed);
    value.to_string(out);
    EXPECT_EQ(std::u16string(out.data(), out.size()), u"xy");
    // vt::string is refused although it holds text: narrow strings are not widened here.
    for (const std::uint32_t type : {vt::empty, vt::uint32, vt::string, vt::byte_vector}) {
        value.reset(type);
        EXPECT_THROW(value.to_string(out), std::bad_cast) << type;
    }
}

TEST(Variant, OwnsItsStringsVectorsAndReferences) {
    Counted object;
    {
        variant_t value;
        value.set_object(&object);
        EXPECT_EQ(object.refs, 2);
        variant_t copy(value);
        EXPECT_EQ(object.refs, 3);
        // A move takes over the reference, so the count stays at 3 and copy becomes empty.
        variant_t moved(std::move(copy));
        EXPECT_EQ(object.refs, 3);
        EXPECT_TRUE(copy.empty());
        // Storing a string releases the object held before, which brings the count from 3 to 2:
        // the test's own and the one in moved.
        value.set_string(string_t("a string longer than the in-place room"));
        EXPECT_EQ(object.refs, 2);
        variant_t text_copy;
        text_copy = value;
        EXPECT_EQ(std::string(text_copy.as_string().c_str()), "a string longer than the in-place room");
        moved.clear();
        EXPECT_EQ(moved.type(), vt::empty);
        EXPECT_EQ(object.refs, 1);
    }
    variant_t bytes;
    types::byte_vector v;
    v.push_back(1);
    bytes.set_byte_vector(std::move(v));
    variant_t bytes_copy = bytes;
    // Drops the source first, so the byte read below must come from storage that bytes_copy keeps
    // alive itself.
    bytes = variant_t();
    ASSERT_EQ(bytes_copy.type(), vt::byte_vector);
    EXPECT_EQ(bytes_copy.as_byte_vector()[0], 1);
}

} // namespace
