/*
 * Brings an agreements manager and a discovery object into line with the stored agreements record.
 * RegisterAgreementsInfo drives the sequence: it builds two facts from the record, asks the
 * manager whether it holds them, registers them if not, and passes settings on to discovery. The
 * helpers that read or send raise on a failed result code, and the noexcept functions turn those
 * exceptions into a trace and a fallback. Nothing is remembered between calls, so each decision
 * rests on what the record and the manager answer at that moment.
 */
#include "agreements_registration.h"

#include "ireplivo_agreements.h"
#include "trace_current_exception.h"

#include "orv/orv_client.h"
#include "rtl/exceptions.h"
#include "rtl/objptr.h"
#include "rtl/service_locator.h"

namespace licensing_init {

namespace {

// These rules are the update processor's: their raises name its source unit.
constexpr const char* source_unit = "updateprocessor";

// Whether the manager holds `fact` with the same answer and time; raises when it cannot give it.
bool IsFactRegistered(IAgreementsManager* manager, const AcceptanceFact& fact) {
    AcceptanceFact held;
    oru::CheckSystemResult(source_unit, __LINE__, manager->GetFact(&fact, &held),
                           u"Error while get acceptance fact");
    // Both parts must match. If the manager holds accepted at time 100 and the record says
    // accepted at time 200, the fact counts as not registered and is sent again.
    return held.accepted == fact.accepted && held.time == fact.time;
}

} // namespace

// The record pointer must not be null, since it is used unchecked; RegisterAgreementsInfo tests it
// beforehand. If either read fails, the half-filled fact is dropped with the exception.
AcceptanceFact MakeEulaFact(IReplivoAgreements* agreements) {
    AcceptanceFact fact;
    fact.name = oru::string_t("Eula");
    oru::CheckSystemResult(source_unit, __LINE__, agreements->GetEulaAcceptanceTime(&fact.time),
                           u"Can't get eula acceptance time");
    oru::CheckSystemResult(source_unit, __LINE__, agreements->GetEula(&fact.accepted),
                           u"Can't get eula acceptance fact");
    return fact;
}

// Does not look at GetOrvWasSet, so a record still at its defaults yields a fact with accepted
// false and time 0, like an explicit refusal would apart from its time.
AcceptanceFact MakeOrvFact(IReplivoAgreements* agreements) {
    AcceptanceFact fact;
    fact.name = oru::string_t("Orv");
    oru::CheckSystemResult(source_unit, __LINE__, agreements->GetOrvFactChangeTime(&fact.time),
                           u"Can't get orv agreement fact change time");
    oru::CheckSystemResult(source_unit, __LINE__, agreements->GetOrv(&fact.accepted),
                           u"Can't get orv agreement fact");
    return fact;
}

// Stops at the first fact that does not match, and an empty range gives true.
bool IsAcceptanceFactsRegistered(oru::IServiceLocator* locator, IAgreementsManager* manager,
                                 const AcceptanceFact* first, const AcceptanceFact* end) noexcept {
    try {
        for (; first != end; ++first) {
            try {
                if (!IsFactRegistered(manager, *first))
                    return false;
            } catch (...) {
                traceCurrentException(
                    locator,
                    "UpdateProcessor::IsAcceptanceFactsRegistered::licensing_init::IsFactRegistered");
                // A lookup that fails is treated like a missing fact, so RegisterAgreementsInfo
                // goes on to register instead of giving up.
                return false;
            }
        }
        return true;
    } catch (...) {
        traceCurrentException(locator, "UpdateProcessor::IsAcceptanceFactsRegistered");
        return false;
    }
}

void SetDiscoverySettings(oru::IServiceLocator* locator, IReplivoAgreements* agreements) {
    oru::objptr_t<orv::IDiscovery> discovery;
    const oru::ResultCode got = oru::GetInterface(locator, 0, discovery);
    if (oru::Failed(got))
        throw oru::GetInterfaceException(orv::IDiscovery::IID, source_unit, got);
    oru::objptr_t<orv::IDiscoverySettings> target;
    if (oru::Failed(oru::QueryInterface(discovery.get(), target)))
        throw oru::BadQueryInterfaceException(orv::IDiscoverySettings::IID);

    orv::DiscoverySettings settings;
    settings.product_type = discovery_product_type;
    settings.product_version = oru::string_t(discovery_product_version);
    // Clears the lowest bit and keeps the others as DiscoverySettings set them; a value of 3 would
    // become 2.
    settings.flags &= ~std::uint32_t(1);
    settings.endpoint = oru::string_t(discovery_endpoint);
    bool agreed = false;
    // Read before SetSettings, so a record that cannot answer means nothing is sent to the
    // discovery object.
    oru::CheckSystemResult(source_unit, __LINE__, agreements->GetOrv(&agreed), u"Failed get orv agreement");
    settings.orv_agreement = agreed ? 1 : 0;
    oru::CheckSystemResult(source_unit, __LINE__, target->SetSettings(&settings),
                           u"Failed set discovery settings");
}

void RegisterAgreementsInfo(oru::IServiceLocator* locator, IAgreementsManager* manager,
                            IReplivoAgreements* agreements, bool force,
                            const std::function<void()>& failed) noexcept {
    try {
        // Tested inside the try block so that a null pointer takes the same path as other
        // failures, through the callback and the trace.
        if (!manager || !agreements)
            oru::ThrowSystemException(source_unit, __LINE__, oru::codes::invalid_argument,
                                      u"No agreements manager or agreements record");
        // Both facts are read before the manager is asked anything, so a failed read leaves
        // nothing half registered.
        const AcceptanceFact facts[] = {MakeEulaFact(agreements), MakeOrvFact(agreements)};
        if (!IsAcceptanceFactsRegistered(locator, manager, std::begin(facts), std::end(facts))) {
            // One differing fact is enough to send both. This comes before the discovery settings,
            // so a failed registration leaves the discovery object untouched.
            oru::CheckSystemResult(source_unit, __LINE__,
                                   manager->RegisterFacts(std::begin(facts), std::end(facts)),
                                   u"Error while registering acceptance facts");
            SetDiscoverySettings(locator, agreements);
        } else if (force) {
            SetDiscoverySettings(locator, agreements);
        }
    } catch (...) {
        try {
            // An empty std::function would throw when called, so the callback is optional.
            if (failed)
                failed();
        } catch (...) {
            // the caller's signal emission must not stop the trace
        }
        // The inner handler has finished by now, so the current exception is again the original
        // one, even if the callback threw.
        traceCurrentException(locator, "UpdateProcessor::RegisterAgreementsInfo");
    }
}

} // namespace licensing_init
