// The update processor's interface with every operation doing nothing, for test doubles that only
// override what their test needs.
#pragma once

#include "settings/bindableinteger.h"
#include "settings/bindablestring.h"
#include "updateprocessor/iupdateprocessor.h"

// The value getters return the addresses of the public members, so a test can set or watch
// percent, event, speed and fileName directly. Those pointers are valid only while the stub lives,
// so it has to outlive whatever uses them.
class StubUpdateProcessor : public IUpdateProcessor {
public:
    BindableInteger* percentValue() override { return &percent; }
    BindableInteger* eventValue() override { return &event; }
    BindableInteger* speedValue() override { return &speed; }
    BindableString* fileNameValue() override { return &fileName; }
    void startLoading(UpdateObjectMap) override {}
    void stop() override {}
    void shutdown() override {}
    void emitShedulerChanged() override {}
    void setTrpcLastUpdateDate(uint) override {}
    // Stays 0 whatever date was set before, as the setter stores nothing.
    uint getTrpcLastUpdateDate() override { return 0; }
    void setAgreementManagerTaskStopTime() override {}
    void registerAgreementsInfo() override {}
    void setNewFormatDetectionWarning() override {}
    void emitUpdateFinished(int) override {}
    // Code under test that needs a service locator requires an override of this.
    oru::IServiceLocator* GetServiceLocator() override { return nullptr; }

    BindableInteger percent;
    BindableInteger event;
    BindableInteger speed;
    BindableString fileName;
};
