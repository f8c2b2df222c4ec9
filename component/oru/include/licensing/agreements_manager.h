// The agreements manager of the component modules: the user's acceptance facts as the manager keeps
// them, its construction settings and the interfaces through which the bridge reaches it.
//
// The manager is the service of class 0x363cdee0. It is given its settings at creation through its
// construction interface (oru_helpers::ConstuctorCaller<IAgreementsManagerConstruct,
// AgreementsManagerSettings>); the bridge then finds it by the interface 0x6fb48615 (key 0). Its
// agreements task is app_core::task_manager::task::ITask under the key 0xd02d11a3: started with 0, it
// reports its end through the stop sink it is given.
#pragma once

#include "rtl/object.h"
#include "rtl/ser_descriptor.h"
#include "rtl/string.h"
#include "rtl/vector.h"
#include "rtl/vector_equal.h"

#include <cstdint>

namespace licensing::agreements {

constexpr oru::clsid_t agreements_manager_clsid = 0x363cdee0;
// The service key of the manager's agreements task.
constexpr std::uint32_t agreements_task_key = 0xd02d11a3;

// One answer as the manager keeps it.
struct AcceptanceFact {
    oru::string_t name;     // "Eula", "Orv"
    std::uint64_t time = 0; // file time (100 ns ticks since 1601, UTC)
    bool accepted = false;
    oru::string_t text; // always empty from the bridge
};

// One element of the manager's lists. Decision: the manager's own element; a text is all it needs.
struct AgreementsManagerListItem {
    oru::wstring_t value;

    friend bool operator==(const AgreementsManagerListItem& a, const AgreementsManagerListItem& b) {
        return a.value == b.value;
    }
};

// The manager's settings (record type 0x43fff608), read from "rules.xml" in the program folder.
struct AgreementsManagerSettings {
    oru::types::vector_t<AgreementsManagerListItem> list1;
    oru::types::vector_t<AgreementsManagerListItem> list2;
    oru::types::vector_t<AgreementsManagerListItem> list3;
    oru::types::vector_t<AgreementsManagerListItem> list4;
    oru::types::vector_t<AgreementsManagerListItem> list5;
    oru::types::vector_t<AgreementsManagerListItem> list6;
    std::uint32_t first_value = 7;     // always 7 once the bridge has read the file
    std::uint32_t second_value = 3600; // as the file gives it

    friend bool operator==(const AgreementsManagerSettings& a, const AgreementsManagerSettings& b) {
        using oru::types::Equal;
        return Equal(a.list1, b.list1) && Equal(a.list2, b.list2) && Equal(a.list3, b.list3) &&
               Equal(a.list4, b.list4) && Equal(a.list5, b.list5) && Equal(a.list6, b.list6) &&
               a.first_value == b.first_value && a.second_value == b.second_value;
    }
};

constexpr std::uint32_t agreements_manager_settings_struct_id = 0x43fff608;
// Decision: the list element's struct id is ours.
constexpr std::uint32_t agreements_manager_list_item_struct_id = 0x43fff609;

// The descriptions of the two records (fields named as in "rules.xml": "list1" to "list6", each with
// one "item" node per element holding the value "value", then "firstValue" and "secondValue"), and the
// global pointer to the element's description that the list descriptors read.
extern const oru::StructMetaInfo agreements_manager_settings_meta_info;
extern const oru::StructMetaInfo agreements_manager_list_item_meta_info;
extern const oru::StructMetaInfo* const agreements_manager_list_item_meta_info_ptr;

// The construction interface of the manager.
struct IAgreementsManagerConstruct : oru::IObject {
    static constexpr oru::iid_t IID = 0x869f8511;

    // Operation 1: takes a copy of the settings.
    virtual oru::ResultCode Construct(const AgreementsManagerSettings* settings) = 0;

protected:
    ~IAgreementsManagerConstruct() = default;
};

// The manager. The bridge uses its 4th and 5th operations only.
struct IAgreementsManager : oru::IObject {
    static constexpr oru::iid_t IID = 0x6fb48615;

    // Operations 1 to 3 are the manager's own; the bridge never calls them (the stand-in answers
    // 0x80000043 "Not implemented").
    virtual oru::ResultCode Reserved1() = 0;
    virtual oru::ResultCode Reserved2() = 0;
    virtual oru::ResultCode Reserved3() = 0;
    // Operation 4: records the facts of the range [first, end), in order; a fact replaces the kept
    // fact of the same name.
    virtual oru::ResultCode RegisterFacts(const AcceptanceFact* first, const AcceptanceFact* end) = 0;
    // Operation 5: copies the kept fact of the name of `fact` into `out`; 0x8000004c "Not found" when
    // none is kept under that name.
    virtual oru::ResultCode GetFact(const AcceptanceFact* fact, AcceptanceFact* out) = 0;

protected:
    ~IAgreementsManager() = default;
};

} // namespace licensing::agreements
