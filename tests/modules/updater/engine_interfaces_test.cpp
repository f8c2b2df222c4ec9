// The interface headers the update engine shares with the bridge: ids, operation orders, the pinned
// identity record and the filters' ownership of their values.
#include "app_core/key_value_storage.h"
#include "app_core/task.h"
#include "app_core/task_statistics.h"
#include "app_core/task_stop_events.h"
#include "app_core/updatable_categories.h"
#include "updater/component_filter.h"
#include "updater/journal_event_sink.h"
#include "updater/proxy_settings.h"
#include "updater/report_formatter.h"
#include "updater/result_event_sink.h"
#include "updater/universal_update_settings.h"
#include "updater/update_client_identity.h"
#include "updater/update_events.h"
#include "updater/updater_settings.h"

#include "rtl/allocator.h"
#include "rtl/object_impl.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using namespace app_core::task_manager::task;

// Each id is compared with a literal rather than with another constant, so changing one in a
// header fails here even though code built from the same headers would still agree with itself.
TEST(EngineInterfaces, IdsAreTheEnginesOwn) {
    EXPECT_EQ(updater::updater_clsid, 0x5f91964eu);
    EXPECT_EQ(updater::IUpdaterSettings::IID, 0x78f71b26u);
    EXPECT_EQ(updater::universal_update_task_clsid, 0xb69c1344u);
    EXPECT_EQ(updater::IUniversalUpdateSettings::IID, 0x0a441a58u);
    EXPECT_EQ(ITask::IID, 0xa47bf9afu);
    EXPECT_EQ(ITaskStatistics::IID, 0xce81be3fu);
    EXPECT_EQ(ITaskStopEvents::IID, 0x3c740821u);
    EXPECT_EQ(updater::IUpdateEventsSource::IID, 0xf0b820ecu);
    EXPECT_EQ(updater::IUpdateEvents::IID, 0xba5fafc2u);
    EXPECT_EQ(updater::IProxySettingsTarget::IID, 0x7eec5f72u);
    EXPECT_EQ(updater::IProxySettings::IID, 0x00bf4877u);
    EXPECT_EQ(updater::ILegacyJournalEventSink::IID, 0xbee8b83cu);
    EXPECT_EQ(updater::ITlshellResultEventSink::IID, 0xa144d9f7u);
    EXPECT_EQ(IReportFormatter::IID, 0x85871eecu);
    EXPECT_EQ(IProgressSmoother::IID, 0xd0e7163cu);
    EXPECT_EQ(updater::IUpdateClientIdentityProvider::IID, 0x9c1cc97eu);
    EXPECT_EQ(app_core::service_manager::IUpdatableCategoriesInfoProvider::IID, 0x3c57cc54u);
    EXPECT_EQ(app_core::component::IKeyValueStorage::IID, 0xb40a643bu);
    EXPECT_EQ(updater::target_filter_value_struct_id, 0x2755e187u);
    EXPECT_EQ(updater::standard_filter_value_struct_id, 0x804ee3bcu);
    EXPECT_EQ(updater::retranslation_filter_value_struct_id, 0xf67487ddu);
    EXPECT_EQ(updater::update_client_identity_info_struct_id, 0x6baf4409u);
}

// The size and the offset guard each other: a field inserted before version_revision moves it off
// byte 36, and growth after it shows in the total of 52.
TEST(EngineInterfaces, IdentityRecordKeepsItsByteLayout) {
    EXPECT_EQ(sizeof(updater::UpdateClientIdentityInfo), 52u);
    EXPECT_EQ(offsetof(updater::UpdateClientIdentityInfo, version_revision), 36u);
}

// A record description over the process heap, to see a filter copy and destroy its value.
struct Value {
    // The string is the whole state of a Value, so two records in different blocks are equal when
    // their texts are.
    oru::wstring_t text;
    friend bool operator==(const Value& a, const Value& b) { return a.text == b.text; }
};
const oru::SerObjDescriptorImpl<Value> value_descriptor;
// Holds nothing but the end marker, so a changed text cannot be noticed through the field table;
// comparison has to come from value_descriptor.
const oru::SerFieldInfo value_fields[] = {oru::ser_fields_end};
const oru::StructMetaInfo value_meta = {0x1234, "Value", sizeof(Value), value_fields, &value_descriptor};

// Counts outstanding blocks: Alloc adds one and Free takes one away, so zero means that every
// record handed out came back.
class HeapAllocator : public oru::IAllocator {
public:
    using interfaces = oru::interface_list<oru::IAllocator>;
    void* Alloc(std::size_t size) override {
        ++blocks;
        return ::operator new(size);
    }
    // Refuses to resize and leaves the count alone, so the balance rests on Alloc and Free.
    void* Realloc(void*, std::size_t) override { return nullptr; }
    void Free(void* block) override {
        --blocks;
        ::operator delete(block);
    }
    int blocks = 0;
};

TEST(EngineInterfaces, FilterCopiesAndDestroysItsValue) {
    // Declared outside the inner scope because the filters free their values through it when they
    // are destroyed; it has to outlive them.
    oru::AutoObjectBase<HeapAllocator> heap;
    {
        Value v{u"ComponentID=A"};
        updater::ComponentFilter filter;
        filter.index_path = u"index/a.xml";
        filter.value = oru::anyptr_t::MakeCopy(&v, &value_meta, &heap);
        EXPECT_EQ(filter.ValueStructId(), 0x1234u);

        updater::ComponentFilter copy(filter);
        // One block for the value made by MakeCopy and one for the copy's own.
        EXPECT_EQ(heap.blocks, 2);
        EXPECT_NE(copy.value.get(), filter.value.get());
        EXPECT_TRUE(copy == filter);

        updater::UniversalUpdateSettings settings;
        settings.filters.push_back(copy);
        updater::UniversalUpdateSettings settings_copy = settings;
        EXPECT_TRUE(settings_copy == settings);
        // push_back stores a third copy in settings, and copying settings makes the fourth.
        EXPECT_EQ(heap.blocks, 4);
        // Only the copy's record is edited. The comparison turning false shows both that the
        // records are separate and that equality looks at their contents.
        static_cast<Value*>(settings_copy.filters[0].value.get())->text = u"other";
        EXPECT_FALSE(settings_copy == settings);
    }
    // All four owners are gone by now; a positive count would mean a leaked value, a negative one
    // a double free.
    EXPECT_EQ(heap.blocks, 0);
}

} // namespace
