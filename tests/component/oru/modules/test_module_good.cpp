// A module with both entries.
#include "probe.h"

// Hands out a factory whose probes answer 42, while those built directly by oruCreateObject answer
// 7; the number shows which entry was used.
ORU_TEST_EXPORT oru::ResultCode oruGetObjectFactory(oru::IServiceLocator*, oru::clsid_t clsid,
                                                    oru::IObjectFactory** out) {
    return oru_test::GetProbeFactory(clsid, out);
}

ORU_TEST_EXPORT oru::ResultCode oruCreateObject(oru::clsid_t clsid, oru::CreationParameters*,
                                                oru::IObject** out) {
    return oru_test::CreateProbe(clsid, out);
}
