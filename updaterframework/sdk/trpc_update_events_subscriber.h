// The bridge's subscriber to the update engine's update events (updater::IUpdateEvents): it has the
// application core check and then switch to a delivered configuration pair (component "TRPC":
// "updater.xml" and "locale_products.ini").
//
// The component "TVSCRL": the delivered revocation container "tvscrl.rdb" goes, as a TvsDataStorage,
// to the revocation provider (CLSID_CrlProvider), which verifies it (VerifyUpdate) and only then takes
// it into use (HandleUpdate); any failure is answered 0x8000004b, traced. A component that carries no
// "tvscrl.rdb" and every other component are answered 0.
//
// Nothing leaves either operation by an exception: a failure is traced under the operation's name
// ("`anonymous-namespace'::TrpcUpdateEventsSubsriber::CheckInstalledComponent", and likewise for the
// apply) and answered 0x8000004b.
#pragma once

#include "updater/update_events.h"

#include "rtl/objptr.h"

class QPlimbContainer;

namespace oru {
struct IServiceLocator;
} // namespace oru

// A new subscriber (process heap) holding a counted reference to `locator` and the container, which
// must outlive it; the returned holder has its only reference.
oru::objptr_t<updater::IUpdateEvents> NewTrpcUpdateEventsSubscriber(oru::IServiceLocator* locator,
                                                                    QPlimbContainer* container);
