/*
 * Supplies the bridge's default pair of registration functions as one table, built on the first
 * call and handed to every caller by const reference.
 */
#include "bridgeregistrations.h"

#include "agreements_processor.h"
#include "qplimbcontainer.h"
#include "updateprocessor.h"

namespace {

void registerUpdateProcessor(QPlimbContainer& container) {
    container.registerType<IUpdateProcessor, UpdateProcessor>(Lifestyle(LifestyleSingleton));
}

} // namespace

const BridgeRegistrations& bridgeOwnRegistrations() {
    static const BridgeRegistrations own{registerUpdateProcessor,
                                         licensing_init::RegisterAgreementsProcessor};
    return own;
}
