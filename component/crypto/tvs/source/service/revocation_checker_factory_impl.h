// TvsRevocationCheckerFactoryImpl: revocation checkers over the databases of one revocation
// container. A database is accepted once its signature verifies under the root whose serial number is
// its hierarchy id; until some request offers that root it waits.
#pragma once

#include "common_objects/core_library_object_base.h"
#include "common_objects/tracer_holder.h"
#include "rtl/object_impl.h"
#include "tvs/itvs_revocation_checker_factory.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace crypto::tvs::service {

using Bytes = std::vector<std::uint8_t>;
using DatabaseRef = std::shared_ptr<TvsRevocationDb>;

class TvsRevocationCheckerFactoryImpl : public common_objects::TracerHolder,
                                        public common_objects::CoreLibraryObjectBase,
                                        public ITvsRevocationCheckerFactory {
public:
    using interfaces = oru::interface_list<ITvsRevocationCheckerFactory>;

    // Loads the container [begin, end) (empty: no revocation data) and validates every database whose
    // root the providers give for class 0; a failure throws oru::CheckResultFailedException.
    TvsRevocationCheckerFactoryImpl(oru::ITracer* tracer, ITvsTrustedRootProvider* trusted,
                                    ITvsTestRootProvider* test, const std::uint8_t* begin,
                                    const std::uint8_t* end);
    // Members go in the reverse order of their declaration: the current checker, the maps, the lock,
    // the databases; then the library count and the tracer (the bases).
    ~TvsRevocationCheckerFactoryImpl();

    oru::ResultCode CreateRevocationChecker(const RootCertificates& required_roots,
                                            const RootCertificates& optional_roots,
                                            TvsRevocationChecker** checker) noexcept override;

private:
    struct Verified {
        std::size_t index;
        Bytes root;
    };
    struct Unverified {
        std::size_t index;
        Bytes raw;
    };
    // Keys compare as unsigned bytes; a prefix sorts first.
    using Map = std::map<Bytes, Verified>;
    using WaitingMap = std::map<Bytes, Unverified>;

    oru::ResultCode LoadDatabasesFromContainer(const std::uint8_t* begin, const std::uint8_t* end,
                                               std::vector<DatabaseRef>* databases, std::vector<Bytes>* raw);
    oru::ResultCode Setup(ITvsTrustedRootProvider* trusted, ITvsTestRootProvider* test,
                          std::vector<DatabaseRef> databases, std::vector<Bytes> raw);
    oru::ResultCode BuildUnverifiedDatabaseMap(std::vector<Bytes> raw);
    oru::ResultCode ValidateRoots(const RootCertificates& required, const RootCertificates& optional,
                                  bool* validated);
    // 0 validated now, 1 no waiting database for the root's serial, or a failure.
    oru::ResultCode ValidateWithRoot(const RootCertificate& root);
    oru::ResultCode CheckAllRequiredRootsArePresent(const RootCertificates& required);
    oru::ResultCode UpdateRevocationChecker();

    bool m_empty_container = false;
    std::vector<DatabaseRef> m_databases;
    std::mutex m_lock;
    Map m_verified;
    WaitingMap m_unverified;
    TvsRevocationChecker* m_current = nullptr;
};

using TvsRevocationCheckerFactoryObject = oru::Object<TvsRevocationCheckerFactoryImpl, oru::abi_v2_allocator>;

} // namespace crypto::tvs::service
