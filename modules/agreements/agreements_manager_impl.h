// The stand-in agreements manager (class 0x363cdee0). It keeps the acceptance facts it is given, by
// name, and records its settings and the facts in the module's record file: the facts are read back
// from there at construction, so a later run finds them registered.
#pragma once

#include "licensing/agreements_manager.h"

#include "rtl/composite_service_strategy.h"
#include "rtl/object_impl.h"
#include "rtl/string.h"

#include <mutex>
#include <vector>

namespace agreements_module {

class AgreementsManagerImpl : public oru::CompositeServiceStrategyHelper,
                              public licensing::agreements::IAgreementsManager,
                              public licensing::agreements::IAgreementsManagerConstruct {
public:
    using interfaces = oru::interface_list<licensing::agreements::IAgreementsManager,
                                           licensing::agreements::IAgreementsManagerConstruct>;

    explicit AgreementsManagerImpl(oru::IServiceLocator* locator);
    oru::ResultCode Initialize() noexcept { return oru::codes::no_error; }

    // Reads the facts kept in the record file, then records the settings there. Fails with the code
    // of a step that fails (the Data folder unknown, the file unreadable or not writable).
    oru::ResultCode Construct(const licensing::agreements::AgreementsManagerSettings* settings) override;

    oru::ResultCode Reserved1() override { return oru::codes::not_implemented; }
    oru::ResultCode Reserved2() override { return oru::codes::not_implemented; }
    oru::ResultCode Reserved3() override { return oru::codes::not_implemented; }
    // Keeps the facts (each replacing the fact of its name) once all kept facts are recorded; a failed
    // recording keeps the facts as they were and gives its code; 0x8000006b before Construct.
    oru::ResultCode RegisterFacts(const licensing::agreements::AcceptanceFact* first,
                                  const licensing::agreements::AcceptanceFact* end) override;
    oru::ResultCode GetFact(const licensing::agreements::AcceptanceFact* fact,
                            licensing::agreements::AcceptanceFact* out) override;

protected:
    ~AgreementsManagerImpl() = default;

private:
    oru::ResultCode LoadFacts(const oru::wstring_t& path);
    oru::ResultCode RecordSettings(const licensing::agreements::AgreementsManagerSettings& settings);
    oru::ResultCode RecordFacts(const std::vector<licensing::agreements::AcceptanceFact>& facts);

    std::mutex m_lock;
    bool m_constructed = false;
    std::vector<licensing::agreements::AcceptanceFact> m_facts;
};

} // namespace agreements_module
