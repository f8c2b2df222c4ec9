// TEMPORARY stand-in declarations until the agreements and Orv declarations land.
#pragma once

#include "rtl/object.h"
#include "rtl/service_locator.h"
#include "rtl/string.h"
#include "rtl/vector.h"

#include <QObject>

#include <cstdint>

namespace licensing::agreements {
// The name tells the facts apart; the processor uses "Eula" and "Orv". The time and the answer
// decide whether a fact counts as registered, while the text takes no part in that.
struct AcceptanceFact {
    oru::string_t name;
    std::uint64_t time = 0;
    bool accepted = false;
    oru::string_t text;
};
// Virtual methods take their table slots in declaration order, so removing or moving R1 to R3
// would shift the calls below them for a separately built implementation.
struct IAgreementsManager : oru::IObject {
    static constexpr oru::iid_t IID = 0x6fb48615;
    virtual oru::ResultCode R1() = 0;
    virtual oru::ResultCode R2() = 0;
    virtual oru::ResultCode R3() = 0;
    // The range is half-open: last points one past the final fact.
    virtual oru::ResultCode RegisterFacts(const AcceptanceFact* first, const AcceptanceFact* last) = 0;
    virtual oru::ResultCode GetFact(const AcceptanceFact* fact, AcceptanceFact* out) = 0;
};
} // namespace licensing::agreements

namespace orv {
struct IOrvFlushCompletionCallback : oru::IObject {
    static constexpr oru::iid_t IID = 0x0b358b7d;
    virtual oru::ResultCode OnFlushCompleted(oru::ResultCode) = 0;
};
struct IOrvStatistics : oru::IObject {
    static constexpr oru::iid_t IID = 0xef02c40d;
    // A success code does not yet mean that the flush is done: the processor then waits for
    // OnFlushCompleted, up to its own time limit.
    virtual oru::ResultCode FlushStatistics(const oru::types::vector_t<oru::string_t>*, std::uint32_t,
                                            std::uint32_t, IOrvFlushCompletionCallback*) = 0;
};
// The processor overwrites every member except word2, which goes out with the default given here.
struct DiscoverySettings {
    std::uint32_t orv_agreement = 0;
    std::uint32_t word2 = 300;
    std::uint32_t product_type = 0;
    oru::string_t product_version;
    oru::string_t endpoint;
    std::uint32_t flags = 1;
};
constexpr const char* discovery_endpoint = "https://discovery.replivo.invalid:443/global";
// Adds no methods of its own: the processor gets this interface from the locator and then queries
// the same object for IDiscoverySettings.
struct IDiscovery : oru::IObject {
    static constexpr oru::iid_t IID = 0x4fb6db3f;
};
struct IDiscoverySettings : oru::IObject {
    static constexpr oru::iid_t IID = 0xc6a83766;
    virtual oru::ResultCode SetSettings(const DiscoverySettings*) = 0;
};
} // namespace orv

namespace licensing_init {
class IAgreementsProcessor : public QObject {
    Q_OBJECT
signals:
    void AgreementInfoWasSent();

public:
    virtual void SendAgreementInfo(oru::IServiceLocator* locator) = 0;
};
void SetUpAgreementsManager(oru::IServiceLocator* locator, const oru::wstring_t& directory);
} // namespace licensing_init

void SetUpOrv(oru::IServiceLocator* locator, oru::ITracer* tracer);
