// The structure meta-information lookup: registry first, then the provider, and its two failures.
#include "rtl/struct_meta_info.h"

#include "map_locator.h"
#include "updater/update_info.h"

#include "fakes.h"

#include <gtest/gtest.h>

namespace {

using oru_test::MapLocator;
using oru_test::StackObject;

// Knows at most one structure, through a borrowed pointer, and leaves *meta alone when the id does
// not match. Misses are counted too, so a test can tell that the registry was asked before the
// provider answered.
class FakeRegistry : public StackObject<oru::IStructMetaInfoRegistry> {
public:
    oru::ResultCode FindStructMetaInfo(std::uint32_t id, const oru::StructMetaInfo** meta) override {
        ++calls;
        if (!known || id != known->struct_id)
            return oru::codes::not_found;
        *meta = known;
        return 0;
    }
    const oru::StructMetaInfo* known = nullptr;
    int calls = 0;
};

// The failure code can be set, so that a test can check that this very code reaches the exception.
// GetStructCount has nothing to offer, because the lookups here go by id.
class FakeProvider : public StackObject<oru::IStructMetaInfoProvider> {
public:
    oru::ResultCode GetStructCount(std::uint32_t*) override { return oru::codes::not_implemented; }
    oru::ResultCode GetStructMetaInfo(std::uint32_t id, const oru::StructMetaInfo** meta) override {
        if (!known || id != known->struct_id)
            return answer;
        *meta = known;
        return 0;
    }
    const oru::StructMetaInfo* known = nullptr;
    oru::ResultCode answer = oru::codes::not_found;
};

std::string DescriptionOf(const oru::Exception& e) {
    oru::wstring_t text;
    e.Describe(text);
    return oru_test::Ascii(text);
}

TEST(GetStructMetaInfo, TheRegistryAnswersFirst) {
    MapLocator locator;
    FakeRegistry registry;
    FakeProvider provider;
    registry.known = &updater::file_info_meta_info;
    locator.Add(oru::IStructMetaInfoRegistry::IID, &registry);
    locator.Add(oru::IStructMetaInfoProvider::IID, &provider);
    // The provider knows no structure in this test, so the result can only come from the registry,
    // whose entry must carry this id.
    EXPECT_EQ(oru::GetStructMetaInfo(&locator, 0x224bc44f), &updater::file_info_meta_info);
    // Back at 1, the object's own reference: the lookup has returned whatever references it
    // obtained.
    EXPECT_EQ(registry.refs, 1);
    EXPECT_EQ(provider.refs, 1);
}

TEST(GetStructMetaInfo, TheProviderAnswersWhenTheRegistryIsMissingOrDoesNotKnowTheId) {
    // Covers both ways to the provider: no registry at all, asked 0 times, and a registry that is
    // asked once and answers not_found.
    for (bool with_registry : {false, true}) {
        SCOPED_TRACE(with_registry);
        MapLocator locator;
        FakeRegistry registry;
        FakeProvider provider;
        provider.known = &updater::update_info_meta_info;
        if (with_registry)
            locator.Add(oru::IStructMetaInfoRegistry::IID, &registry);
        locator.Add(oru::IStructMetaInfoProvider::IID, &provider);
        EXPECT_EQ(oru::GetStructMetaInfo(&locator, updater::update_info_struct_id),
                  &updater::update_info_meta_info);
        EXPECT_EQ(registry.calls, with_registry ? 1 : 0);
        EXPECT_EQ(registry.refs, 1);
        EXPECT_EQ(provider.refs, 1);
    }
}

TEST(GetStructMetaInfo, WithoutProviderRaisesWithTheLocatorsCode) {
    MapLocator locator;
    locator.missing = oru::codes::not_found;
    try {
        oru::GetStructMetaInfo(&locator, 1);
        FAIL() << "no exception";
    } catch (const oru::InvalidResultException& e) {
        // The exception carries 41 for a missing provider and 43 for an unknown id, so the two
        // failures can be told apart.
        EXPECT_EQ(e.Line(), 41);
        EXPECT_STREQ(e.File(), "util/rtl_impl/anyptr_helpers");
        EXPECT_EQ(e.Code(), oru::codes::not_found);
        EXPECT_EQ(DescriptionOf(e), "No meta info provider: 0x8000004c (Not found)");
    }
}

TEST(GetStructMetaInfo, AnUnknownIdRaisesWithTheProvidersCode) {
    MapLocator locator;
    FakeProvider provider;
    provider.answer = oru::codes::meta_information_not_found;
    locator.Add(oru::IStructMetaInfoProvider::IID, &provider);
    try {
        oru::GetStructMetaInfo(&locator, 7);
        FAIL() << "no exception";
    } catch (const oru::InvalidResultException& e) {
        EXPECT_EQ(e.Line(), 43);
        EXPECT_EQ(e.Code(), oru::codes::meta_information_not_found);
        // rfind starting at 0 can match only at index 0, which makes this a check of the beginning
        // and leaves the rest of the text open.
        EXPECT_EQ(
            DescriptionOf(e).rfind("This structure is not registered at meta info provider: 0x80000076", 0),
            0u);
    }
    // The provider was obtained before the lookup failed, so its reference must be released on the
    // throwing path too.
    EXPECT_EQ(provider.refs, 1);
}

} // namespace
