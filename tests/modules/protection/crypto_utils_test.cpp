// The protection adaptors against fake services: the failure table, the order in which the services
// are asked for, the round trip, the protected string, the references and the wiping of every
// intermediate buffer that holds the text in the clear.
#include "checking_allocator.h"
#include "crypto_utils.h"

#include "rtl/data_protection.h"
#include "rtl/exceptions.h"
#include "rtl/service_locator.h"
#include "rtl/text_codec.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using protection_test::CheckingAllocator;
using Bytes = std::vector<std::uint8_t>;

// Reference counting for fakes that live on the stack: the count starts at 1 for the test itself
// and Release never deletes. Code that gives back every reference it took leaves refs at 1, which
// is what the tests compare.
template <class I>
class Counted : public I {
public:
    std::int32_t AddRef() override { return ++refs; }
    std::int32_t Release() override { return --refs; }
    oru::ResultCode QueryInterface(oru::iid_t, void**) override {
        return oru::codes::interface_not_supported;
    }
    std::int32_t refs = 1;
};

// Copies the bytes into a vector whose memory comes from the checking allocator, so that freeing
// the block is counted and its content inspected. The plain Bytes passed in are outside that
// check.
oru::types::vector_t<std::uint8_t> On(CheckingAllocator& allocator, const Bytes& bytes) {
    oru::types::vector_t<std::uint8_t> out(&allocator);
    out.assign(bytes.begin(), bytes.end());
    return out;
}

// The codec's encoding is the text reversed; its buffers come from a checking allocator.
class FakeCodec : public Counted<oru::ITextCodec> {
public:
    explicit FakeCodec(CheckingAllocator& a)
        : allocator(a) {}
    // Reverses bytes, not 16-bit units: 41 00 62 00 00 00 becomes 00 00 00 62 00 41.
    oru::types::vector_t<std::uint8_t> Encode(const std::uint8_t* first, const std::uint8_t* last) override {
        return On(allocator, Bytes(std::make_reverse_iterator(last), std::make_reverse_iterator(first)));
    }
    oru::ResultCode Reserved2() override { return oru::codes::not_implemented; }
    oru::ResultCode Reserved3() override { return oru::codes::not_implemented; }
    // Reversing twice restores the input, so decoding is the same operation as encoding.
    oru::types::vector_t<std::uint8_t> Decode(const std::uint8_t* first, const std::uint8_t* last) override {
        return Encode(first, last);
    }
    oru::ResultCode Reserved5() override { return oru::codes::not_implemented; }
    oru::ResultCode Reserved6() override { return oru::codes::not_implemented; }
    oru::ResultCode Reserved7() override { return oru::codes::not_implemented; }
    // Keeps a copy of what it was given for the test to compare, and fills the output even when
    // `result` is set to a failure, so the returned code is the only sign of one.
    oru::ResultCode MakeProtectedString(const oru::types::vector_t<std::uint8_t>& text,
                                        oru::ProtectedString* out) override {
        passed = Bytes(text.begin(), text.end());
        out->value = oru::wstring_t(u"protected");
        return result;
    }

    CheckingAllocator& allocator;
    Bytes passed;
    oru::ResultCode result = 0;
};

// Protection puts 'P' in front and flips every bit; what does not start with 'P' is refused.
class FakeProtection : public Counted<oru::IDataProtection> {
public:
    explicit FakeProtection(CheckingAllocator& a)
        : allocator(a) {}
    oru::types::vector_t<std::uint8_t> Protect(const std::uint8_t* first, const std::uint8_t* last) override {
        Bytes out{'P'};
        for (const std::uint8_t* p = first; p != last; ++p)
            out.push_back(static_cast<std::uint8_t>(~*p));
        return On(allocator, out);
    }
    oru::types::vector_t<std::uint8_t> Unprotect(const std::uint8_t* first,
                                                 const std::uint8_t* last) override {
        // The empty range is tested first because the first byte may not be read then. The refusal
        // is an exception, not a code, so the adaptors have to catch it and turn it into the code
        // it carries.
        if (first == last || *first != 'P')
            throw oru::ResultCodeException("fake", 1, oru::codes::invalid_signature);
        Bytes out;
        for (const std::uint8_t* p = first + 1; p != last; ++p)
            out.push_back(static_cast<std::uint8_t>(~*p));
        return On(allocator, out);
    }
    CheckingAllocator& allocator;
};

// Hands out the services it was given; a service it does not have fails with `missing`, one set to
// null is handed out as null with success.
class FakeLocator : public Counted<oru::IServiceLocator> {
public:
    // Notes each request before looking it up, so `asked` also lists the ones that fail, in order.
    // Only key 0 is served; another key gets `missing` even for a service that is present.
    oru::ResultCode GetInterface(oru::iid_t iid, std::uint32_t key, void** out) override {
        asked.push_back(iid);
        const auto found = services.find(iid);
        if (key != 0 || found == services.end())
            return missing;
        *out = found->second;
        // The reference added here belongs to the caller, who has to release it; the refs checks
        // in the tests would show one left over.
        if (found->second)
            found->second->AddRef();
        return 0;
    }
    // Plain pointers without a reference of their own: the services must outlive the locator's
    // use, and a null entry means "found, but null", unlike an absent one.
    std::map<oru::iid_t, oru::IObject*> services;
    std::vector<oru::iid_t> asked;
    oru::ResultCode missing = oru::codes::not_found;
};

// "Ab" with its NUL unit.
const Bytes text = {'A', 0, 'b', 0, 0, 0};

// One complete set of fakes for a test. The allocator is declared first because the codec and the
// protection keep a reference to it: members are built in this order and destroyed in reverse, so
// it outlives both.
struct Services {
    CheckingAllocator allocator;
    FakeCodec codec{allocator};
    FakeProtection protection{allocator};
    FakeLocator locator;

    Services() {
        locator.services[oru::ITextCodec::IID] = &codec;
        locator.services[oru::IDataProtection::IID] = &protection;
    }
};

TEST(ProtectionAdaptors, FailureTable) {
    // "No" removes the service from the locator, which then answers not_found; "Null" keeps the
    // entry but hands out null with success, which the adaptors have to report as
    // unknown_exception.
    enum Setup { NoLocator, NoCodec, NullCodec, NoProtection, NullProtection };
    struct Case {
        const char* name;
        Setup setup;
        oru::ResultCode protect;
        oru::ResultCode unprotect;
        oru::ResultCode make;
        // The order is part of the expectation: Protect asks for the codec first, so without a
        // codec the data-protection service is never asked for.
        std::vector<oru::iid_t> askedByProtect;
    };
    const std::vector<Case> cases = {
        {"no locator",
         NoLocator,
         oru::codes::invalid_argument,
         oru::codes::invalid_argument,
         oru::codes::invalid_argument,
         {}},
        {"no codec",
         NoCodec,
         oru::codes::not_found,
         oru::codes::not_found,
         oru::codes::not_found,
         {oru::ITextCodec::IID}},
        {"null codec",
         NullCodec,
         oru::codes::unknown_exception,
         oru::codes::unknown_exception,
         oru::codes::unknown_exception,
         {oru::ITextCodec::IID}},
        {"no protection",
         NoProtection,
         oru::codes::not_found,
         oru::codes::not_found,
         0,
         {oru::ITextCodec::IID, oru::IDataProtection::IID}},
        {"null protection",
         NullProtection,
         oru::codes::unknown_exception,
         oru::codes::unknown_exception,
         0,
         {oru::ITextCodec::IID, oru::IDataProtection::IID}},
    };
    // Each case gets its own fakes, so the requests, references and freed blocks counted below
    // belong to that case alone.
    for (const Case& c : cases) {
        Services s;
        if (c.setup == NoCodec)
            s.locator.services.erase(oru::ITextCodec::IID);
        if (c.setup == NullCodec)
            s.locator.services[oru::ITextCodec::IID] = nullptr;
        if (c.setup == NoProtection)
            s.locator.services.erase(oru::IDataProtection::IID);
        if (c.setup == NullProtection)
            s.locator.services[oru::IDataProtection::IID] = nullptr;
        oru::IServiceLocator* locator = c.setup == NoLocator ? nullptr : &s.locator;

        crypto_utils::wiping_byte_vector_t out(text.data(), text.data() + 2); // emptied on failure
        EXPECT_EQ(crypto_utils::Protect(text.data(), text.data() + text.size(), locator, out), c.protect)
            << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
        // Compared before Unprotect runs, since its requests go into the same list.
        EXPECT_EQ(s.locator.asked, c.askedByProtect) << c.name;

        // Begins with 'P', so the fake protection accepts it and the expected codes come from the
        // setup, not from a refused input.
        const Bytes protectedText = {'P', 0xFF, 0xBE, 0xFF, 0x9D, 0xFF, 0xFF};
        // Protect has just emptied the vector; it is filled again so that the check after
        // Unprotect shows that Unprotect empties it too.
        out.assign(text.data(), text.data() + 2);
        EXPECT_EQ(crypto_utils::Unprotect(protectedText.data(), protectedText.data() + protectedText.size(),
                                          locator, out),
                  c.unprotect)
            << c.name;
        EXPECT_TRUE(out.empty()) << c.name;

        oru::ProtectedString holder{oru::wstring_t(u"before")};
        // Needs the codec only, which is why the two cases without a usable protection service
        // still expect 0 here.
        EXPECT_EQ(crypto_utils::MakeProtectedString(locator, QStringLiteral("x"), &holder), c.make) << c.name;
        // On failure the holder must keep its earlier value, unlike the byte vectors above, which
        // are emptied.
        if (c.make != 0) {
            EXPECT_TRUE(holder.value == oru::wstring_t(u"before")) << c.name;
        }

        // Holds on the failing paths too: with the protection service absent, Protect already has
        // the codec and must still release it.
        EXPECT_EQ(s.codec.refs, 1) << c.name;
        EXPECT_EQ(s.protection.refs, 1) << c.name;
        // Covers buffers left behind by a failure halfway: without a codec, Unprotect has already
        // restored the encoding when the codec lookup fails, and that block must be zeroed as
        // well.
        EXPECT_EQ(s.allocator.dirty_frees, 0) << c.name;
    }
}

TEST(ProtectionAdaptors, UnprotectGivesBackWhatProtectMade) {
    Services s;
    crypto_utils::wiping_byte_vector_t protectedText;
    ASSERT_EQ(crypto_utils::Protect(text.data(), text.data() + text.size(), &s.locator, protectedText), 0);
    // Traced: 41 00 62 00 00 00 reversed is 00 00 00 62 00 41, and flipping each byte gives FF FF
    // FF 9D FF BE behind the 'P'.
    EXPECT_EQ(Bytes(protectedText.begin(), protectedText.end()),
              (Bytes{'P', 0xFF, 0xFF, 0xFF, 0x9D, 0xFF, 0xBE})); // reversed, then flipped
    crypto_utils::wiping_byte_vector_t back;
    ASSERT_EQ(crypto_utils::Unprotect(protectedText.begin(), protectedText.end(), &s.locator, back), 0);
    // The whole input comes back, its closing NUL unit included; the adaptors do not trim it.
    EXPECT_EQ(Bytes(back.begin(), back.end()), text);
    EXPECT_EQ(s.codec.refs, 1);
    EXPECT_EQ(s.protection.refs, 1);
}

TEST(ProtectionAdaptors, ServiceFailuresAreTheirCodesAndLeaveNothing) {
    Services s;
    // Does not start with 'P', so the fake protection throws and Unprotect has to return the
    // exception's code.
    const Bytes foreign = {'X', 1, 2};
    crypto_utils::wiping_byte_vector_t out;
    EXPECT_EQ(crypto_utils::Unprotect(foreign.data(), foreign.data() + foreign.size(), &s.locator, out),
              oru::codes::invalid_signature);
    EXPECT_TRUE(out.empty());
    // The data-protection service failed first, so the codec was not asked for.
    EXPECT_EQ(s.locator.asked, std::vector<oru::iid_t>{oru::IDataProtection::IID});
    // From here on the codec itself reports a failure, and MakeProtectedString has to pass that
    // code on unchanged.
    s.codec.result = oru::codes::access_denied;
    oru::ProtectedString holder;
    EXPECT_EQ(crypto_utils::MakeProtectedString(&s.locator, QStringLiteral("x"), &holder),
              oru::codes::access_denied);
}

TEST(ProtectionAdaptors, EveryIntermediateBufferWithTheTextInTheClearIsWiped) {
    // The codec's encoding (Protect) and the restored encoding and the decoded text (Unprotect) all
    // come from the checking allocator; the adaptors free them, and each must be zero by then.
    Services s;
    {
        // The inner scope ends the life of both output vectors before the counts are read, so
        // whatever they hold has been given back by then.
        crypto_utils::wiping_byte_vector_t protectedText;
        ASSERT_EQ(crypto_utils::Protect(text.data(), text.data() + text.size(), &s.locator, protectedText),
                  0);
        crypto_utils::wiping_byte_vector_t back;
        ASSERT_EQ(crypto_utils::Unprotect(protectedText.begin(), protectedText.end(), &s.locator, back), 0);
    }
    // Two blocks per call: the encoding and the protected bytes from Protect, the restored
    // encoding and the decoded text from Unprotect. An exact count also shows that none was left
    // unfreed or copied into another block of this allocator. The protected bytes are held to the
    // same zero check as the clear text.
    EXPECT_EQ(s.allocator.frees, 4);
    EXPECT_EQ(s.allocator.dirty_frees, 0);
}

TEST(ProtectionAdaptors, MakeProtectedStringPassesTheUnitsAndANulUnit) {
    struct Case {
        // Inside the table below, `text` still means the constant with "Ab" and its NUL unit, not
        // this member.
        QString text;
        Bytes passed;
    };
    // Units are passed low byte first, followed by a zero unit: U+0436 becomes 36 04 00 00. A null
    // string still passes the two zero bytes, not an empty range.
    const std::vector<Case> cases = {
        {QString(), {0, 0}},
        {QStringLiteral("Ab"), text},
        {QString::fromUtf16(u"\u0436"), {0x36, 0x04, 0, 0}},
    };
    for (const Case& c : cases) {
        Services s;
        oru::ProtectedString holder;
        EXPECT_EQ(crypto_utils::MakeProtectedString(&s.locator, c.text, &holder), 0);
        EXPECT_EQ(s.codec.passed, c.passed) << c.text.toStdString();
        EXPECT_TRUE(holder.value == oru::wstring_t(u"protected"));
        // The data-protection service is present but must not be asked for, as the protected
        // string is the codec's work alone.
        EXPECT_EQ(s.locator.asked, std::vector<oru::iid_t>{oru::ITextCodec::IID});
        EXPECT_EQ(s.codec.refs, 1);
    }
}

} // namespace
