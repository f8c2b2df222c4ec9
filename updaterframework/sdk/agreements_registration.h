// The update processor's rules for handing the user's acceptance facts to the agreements manager and
// the Orv agreement to the Orv discovery object. The processor's RegisterAgreementsInfo,
// IsAcceptanceFactsRegistered, setDiscoverySettings, makeEulaFact and makeOrvFact are these functions;
// their raises carry the source unit "updateprocessor".
#pragma once

#include "licensing/agreements_manager.h"

#include <functional>

struct IReplivoAgreements;

namespace oru {
struct IServiceLocator;
} // namespace oru

namespace licensing_init {

using licensing::agreements::AcceptanceFact;
using licensing::agreements::IAgreementsManager;

// The discovery service's address that the discovery settings carry. Decision: the host is a constant
// under ".invalid", so that nothing is ever contacted; only the scheme, the port and the path are
// fixed by the client.
constexpr const char discovery_endpoint[] = "https://discovery.replivo.invalid:443/global";
constexpr std::uint32_t discovery_product_type = 98;
constexpr const char discovery_product_version[] = "4.1.0.474";

// The "Eula" and "Orv" facts from the record: the time is read first, then the answer. Raise
// oru::SystemException "Can't get eula acceptance time" / "Can't get eula acceptance fact", "Can't get
// orv agreement fact change time" / "Can't get orv agreement fact".
AcceptanceFact MakeEulaFact(IReplivoAgreements* agreements);
AcceptanceFact MakeOrvFact(IReplivoAgreements* agreements);

// Whether the manager holds every fact of [first, end) with the same accepted flag and time (texts are
// not compared). Never raises: a fact the manager cannot give ("Error while get acceptance fact") or
// any other exception is traced through the locator's tracer and gives false.
bool IsAcceptanceFactsRegistered(oru::IServiceLocator* locator, IAgreementsManager* manager,
                                 const AcceptanceFact* first, const AcceptanceFact* end) noexcept;

// Sends the filled discovery settings (product type 98, "4.1.0.474", bit 0 of the flags cleared, the
// endpoint above, the Orv agreement of the record) to the discovery object (0x4fb6db3f, key 0) of the
// locator. Raises oru::GetInterfaceException / oru::BadQueryInterfaceException for a missing object or
// settings interface, oru::SystemException "Failed get orv agreement", "Failed set discovery settings".
void SetDiscoverySettings(oru::IServiceLocator* locator, IReplivoAgreements* agreements);

// The "Eula" then the "Orv" fact, registered with the manager only when it does not hold them already,
// followed by the discovery settings; with `force` and facts already held, the discovery settings
// only. Never raises: on any failure it calls `failed` (the processor emits
// registerAgreementsInfoFailed() there), then traces the exception once under
// "UpdateProcessor::RegisterAgreementsInfo".
void RegisterAgreementsInfo(oru::IServiceLocator* locator, IAgreementsManager* manager,
                            IReplivoAgreements* agreements, bool force,
                            const std::function<void()>& failed) noexcept;

} // namespace licensing_init
