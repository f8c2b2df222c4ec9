// The memory trace channel and the storage-factory registry of tl_service, as the locator's tracer
// and the framework's service registration reach them.
#include "base_services_fixture.h"
#include "test_factory.h"

#include "rtl/memory_trace_channel.h"
#include "rtl/provider_registration.h"

#include <gtest/gtest.h>

#include <string>

namespace tl_service_test {
// A storage-factory provider's interface as the test program sees it (external linkage, so that the
// compiler does not bind calls through it to the test's own provider). Objects of the module are
// reached only as oru::IObject, never through this type.
struct IStorageFactoryProvider : oru::IObject {
    // The same id is among those that the registry test registers for the registry class, so a
    // lookup of this IID has two candidates there: the registry and the provider.
    static constexpr oru::iid_t IID = 0xa96f285b;
    virtual oru::ResultCode Operation() = 0;
};
} // namespace tl_service_test

namespace {

using tl_service_test::IStorageFactoryProvider;

// Builds a line that only points into the two strings and copies nothing, so header and text must
// outlive it and must not change meanwhile. Both text ranges cover the same characters. The ranges
// are half-open: for a text of 4 characters the end lies 4 past the begin.
oru::MemoryTraceLine Line(const std::string& header, const std::string& text, std::uint32_t level) {
    oru::MemoryTraceLine line;
    line.text_begin = line.text2_begin = text.data();
    line.text_end = line.text2_end = text.data() + text.size();
    line.header_begin = header.data();
    line.header_end = header.data() + header.size();
    line.level = level;
    return line;
}

class MemoryTraceChannelTest : public tl_service_test::BaseServices {
protected:
    void SetUp() override { Register(0xd175b2a3, {0x029286c5, 0xc0d69049}, "oru.tracer.MemoryChannel"); }
};

// The level is inclusive: once it is 300, a line of level 300 is taken and one of 301 is dropped.
// A dropped line is answered with false_result, not with an error. The first write shows that
// level 301 passes before any level is set.
TEST_F(MemoryTraceChannelTest, KeepsLinesUpToItsLevel) {
    auto channel = Get<oru::IMemoryTraceChannel>();
    const std::string header = "ORU_TRACE: 07:05:09.042   0312\tERR\t", text = "a line";
    const oru::MemoryTraceLine at_300 = Line(header, text, 300), at_301 = Line(header, text, 301);
    EXPECT_EQ(channel->WriteLine(&at_301), 0);
    // The level is set through another interface than the one that writes, so this also shows that
    // both lead to the same state.
    ASSERT_EQ(Get<oru::IMemoryTraceLevel>()->SetLevel(300), 0);
    EXPECT_EQ(channel->WriteLine(&at_300), 0);
    EXPECT_EQ(channel->WriteLine(&at_301), oru::codes::false_result);
}

TEST_F(MemoryTraceChannelTest, RefusesBrokenLines) {
    auto channel = Get<oru::IMemoryTraceChannel>();
    const std::string header, text = "text";
    oru::MemoryTraceLine reversed = Line(header, text, 700);
    // With the ends swapped, the begin lies 4 characters after the end, so computing the length
    // would give a negative number.
    std::swap(reversed.text_begin, reversed.text_end);
    oru::MemoryTraceLine half = Line(header, text, 700);
    half.header_begin = nullptr;
    EXPECT_EQ(channel->WriteLine(nullptr), oru::codes::invalid_argument);
    EXPECT_EQ(channel->WriteLine(&reversed), oru::codes::invalid_argument);
    EXPECT_EQ(channel->WriteLine(&half), oru::codes::invalid_argument);
}

// Writes ten lines of 100 KiB and then one of 1 MiB. Each must be answered with 0: large input
// counts as success for the tracer, whatever the channel retains of it.
TEST_F(MemoryTraceChannelTest, TakesMoreThanItKeeps) {
    auto channel = Get<oru::IMemoryTraceChannel>();
    const std::string header = "h\t", big(100 * 1024, 'x');
    for (int i = 0; i < 10; ++i) {
        const oru::MemoryTraceLine line = Line(header, big, 700);
        ASSERT_EQ(channel->WriteLine(&line), 0);
    }
    const std::string huge(1024 * 1024, 'y');
    const oru::MemoryTraceLine line = Line(header, huge, 700);
    EXPECT_EQ(channel->WriteLine(&line), 0);
}

class TestStorageProvider : public IStorageFactoryProvider {
public:
    using interfaces = oru::interface_list<IStorageFactoryProvider>;
    oru::ResultCode Operation() override { return 0; }

protected:
    // Protected, so that no code can delete a provider directly or put a plain one on the stack;
    // its life ends through Release.
    ~TestStorageProvider() = default;
};

TEST_F(MemoryTraceChannelTest, TheStorageFactoryRegistryTakesProvidersFromServiceRegistration) {
    Register(0x59e90960, {0xa96f285b, 0x75d05098, 0x3e301f74}, "oru.services.GlobalPSFactoryRegistry");
    constexpr oru::clsid_t provider_clsid = 0x7e570002;
    ASSERT_EQ(oru_helpers::AddClassFactory(Locator(), provider_clsid,
                                           &tl_service_test::TestFactory<TestStorageProvider>::Get),
              0);
    oru::types::vector_t<std::uint32_t> ids;
    ids.push_back(IStorageFactoryProvider::IID);
    ASSERT_EQ(oru_helpers::AddServices(Locator(), provider_clsid, ids), 0);
    // The id leads to the registry itself: the provider became no service.
    void* raw = nullptr;
    ASSERT_EQ(Locator()->GetInterface(IStorageFactoryProvider::IID, 0, &raw), 0);
    // GetInterface hands over a reference. Attach takes it without adding another, so found
    // releases it exactly once.
    auto found = oru::objptr_t<oru::IObject>::Attach(static_cast<oru::IObject*>(raw));
    oru::objptr_t<oru_helpers::IStorageFactoryProviderRegistration> is_registry;
    EXPECT_EQ(oru::QueryInterface(found.get(), is_registry), 0);

    auto registration = Get<oru_helpers::IStorageFactoryProviderRegistration>();
    EXPECT_EQ(registration->RegisterProvider(nullptr), oru::codes::invalid_argument);
    // New gives the test one reference of its own, dropped by Release below. Registering the same
    // pointer twice is no error: the second call answers false_result.
    auto* own = oru::Object<TestStorageProvider>::New(nullptr);
    EXPECT_EQ(registration->RegisterProvider(own), 0);
    EXPECT_EQ(registration->RegisterProvider(own), oru::codes::false_result);
    own->Release();
}

} // namespace
