// The update processor's side of the acceptance facts: what it hands the agreements manager and the
// Orv discovery object.
#include "updateprocessor.h"

#include "ireplivo_agreements.h"
#include "trace_current_exception.h"
#include "updateprocessoragreementsapi.h"
#include "updateprocessorsteps.h"

#include "rtl/exceptions.h"
#include "rtl/service_locator.h"

namespace {

using licensing::agreements::AcceptanceFact;

// The getters' results are checked one by one, so a failing getter raises before the fact is
// returned and no half-filled fact reaches the manager. The text member stays empty.
AcceptanceFact makeEulaFact(IReplivoAgreements* agreements) {
    AcceptanceFact fact;
    fact.name = oru::string_t("Eula");
    UPDATE_PROCESSOR_CHECK(agreements->GetEulaAcceptanceTime(&fact.time), "Can't get eula acceptance time");
    bool accepted = false;
    UPDATE_PROCESSOR_CHECK(agreements->GetEula(&accepted), "Can't get eula acceptance fact");
    fact.accepted = accepted;
    return fact;
}

AcceptanceFact makeOrvFact(IReplivoAgreements* agreements) {
    AcceptanceFact fact;
    fact.name = oru::string_t("Orv");
    UPDATE_PROCESSOR_CHECK(agreements->GetOrvFactChangeTime(&fact.time),
                           "Can't get orv agreement fact change time");
    bool agreed = false;
    UPDATE_PROCESSOR_CHECK(agreements->GetOrv(&agreed), "Can't get orv agreement fact");
    fact.accepted = agreed;
    return fact;
}

// Whether the manager holds the fact with the same answer and time (the texts are not compared).
bool isFactRegistered(licensing::agreements::IAgreementsManager* manager, const AcceptanceFact& fact) {
    // The whole fact goes in as the query and the answer lands in a separate object, so the two
    // can be compared. A failing code raises here, which the calling loop turns into "not
    // registered".
    AcceptanceFact held;
    UPDATE_PROCESSOR_CHECK(manager->GetFact(&fact, &held), "Error while get acceptance fact");
    // Both parts must match: a fact held as accepted at time 100 differs from one accepted at time
    // 200, so accepting again later leads to a new registration.
    return held.accepted == fact.accepted && held.time == fact.time;
}

} // namespace

void UpdateProcessor::RegisterAgreementsInfo(IReplivoAgreements* agreements, bool force) {
    try {
        // shutdown() resets this pointer, so a call that comes later ends in the catch below
        // instead of dereferencing null.
        if (!m_agreementsManager)
            UPDATE_PROCESSOR_FAIL(oru::codes::invalid_state, "AgreementsManager GetInterface failed");
        // Both facts are complete before the manager is asked to register anything, so a failing
        // getter leaves its facts as they were.
        const AcceptanceFact facts[] = {makeEulaFact(agreements), makeOrvFact(agreements)};
        if (!IsAcceptanceFactsRegistered(std::begin(facts), std::end(facts))) {
            // Both facts are handed over even when just one differs. The discovery settings follow
            // only after a successful registration.
            UPDATE_PROCESSOR_CHECK(m_agreementsManager->RegisterFacts(std::begin(facts), std::end(facts)),
                                   "Error while registering acceptance facts");
            setDiscoverySettings(agreements);
        } else if (force) {
            setDiscoverySettings(agreements);
        }
    } catch (...) {
        emit registerAgreementsInfoFailed();
        traceCurrentException(GetServiceLocator(), "UpdateProcessor::RegisterAgreementsInfo");
    }
}

// True only when every fact in the range is held, and so also for an empty range. The first
// difference or failure ends the loop with false, which makes the caller register again rather
// than give up.
bool UpdateProcessor::IsAcceptanceFactsRegistered(const AcceptanceFact* first, const AcceptanceFact* last) {
    try {
        for (; first != last; ++first) {
            try {
                if (!isFactRegistered(m_agreementsManager.get(), *first))
                    return false;
            } catch (...) {
                traceCurrentException(
                    GetServiceLocator(),
                    "UpdateProcessor::IsAcceptanceFactsRegistered`anonymous-namespace'::isFactRegistered");
                return false;
            }
        }
        return true;
    } catch (...) {
        traceCurrentException(GetServiceLocator(), "UpdateProcessor::IsAcceptanceFactsRegistered");
        return false;
    }
}

// Builds the settings from their defaults on each call and reads nothing back from the target, so
// a member not assigned here is sent with its default. Failures are thrown to the catch in
// RegisterAgreementsInfo.
void UpdateProcessor::setDiscoverySettings(IReplivoAgreements* agreements) {
    oru::objptr_t<orv::IDiscovery> discovery;
    const oru::ResultCode rc = oru::GetInterface(GetServiceLocator(), 0, discovery);
    // A success code with a null pointer counts as a failure too. It is reported as
    // interface_not_supported, since the code itself would claim success.
    if (oru::Failed(rc) || !discovery)
        throw oru::GetInterfaceException(orv::IDiscovery::IID, update_processor::source_unit,
                                         oru::Failed(rc) ? rc : oru::codes::interface_not_supported);
    oru::objptr_t<orv::IDiscoverySettings> settingsTarget;
    if (oru::Failed(oru::QueryInterface(discovery.get(), settingsTarget)) || !settingsTarget)
        throw oru::BadQueryInterfaceException(orv::IDiscoverySettings::IID);
    orv::DiscoverySettings settings;
    settings.product_type = 98;
    settings.product_version = oru::string_t("4.1.0.474");
    // Clears bit 0 and leaves the other bits alone: the default 1 becomes 0.
    settings.flags &= ~std::uint32_t(1);
    settings.endpoint = oru::string_t(orv::discovery_endpoint);
    bool agreed = false;
    // The answer is read again here, so the forced path, which registers no facts, also sends the
    // current one.
    UPDATE_PROCESSOR_CHECK(agreements->GetOrv(&agreed), "Failed get orv agreement");
    settings.orv_agreement = agreed ? 1 : 0;
    UPDATE_PROCESSOR_CHECK(settingsTarget->SetSettings(&settings), "Failed set discovery settings");
}
