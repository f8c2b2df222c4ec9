// A module with only the create-object entry.
#include "probe.h"

ORU_TEST_EXPORT oru::ResultCode oruCreateObject(oru::clsid_t clsid, oru::CreationParameters*,
                                                oru::IObject** out) {
    return oru_test::CreateProbe(clsid, out);
}
