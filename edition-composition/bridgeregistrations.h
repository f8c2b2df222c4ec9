#pragma once

class QPlimbContainer;

/// The two registrations of an edition's composition root that name bridge classes: the update processor
/// (singleton under IUpdateProcessor) and the agreements processor (an instance under
/// licensing_init::IAgreementsProcessor). The editions pass the bridge's own; tests pass stand-ins.
struct BridgeRegistrations {
    void (*registerUpdateProcessor)(QPlimbContainer& container);
    void (*registerAgreementsProcessor)(QPlimbContainer& container);
};

/// The bridge's own: UpdateProcessor as the IUpdateProcessor singleton and a new AgreementsProcessor.
const BridgeRegistrations& bridgeOwnRegistrations();
