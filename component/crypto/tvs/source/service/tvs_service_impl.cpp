/*
 * Creates signature verifiers from the root certificates of a class and a revocation checker.
 * CreateVerifier collects required and optional roots, obtains a checker through
 * GetRevocationChecker, and passes both to the internal factory. GetRevocationCheckerFactory
 * caches one checker factory together with the container it was built from, guarded by
 * m_cache_lock, and rebuilds it when the provider hands out another container. The options decide
 * whether trouble in getting revocation data ends the call or is traced and replaced by empty
 * data.
 */
#include "service/tvs_service_impl.h"

#include "rtl/exception_to_result.h"
#include "rtl/service_locator.h"
#include "service/internal_factory.h"
#include "service/utils.h"

#include <vector>

namespace crypto::tvs::service {

namespace {

// The version text of the GOST primitives the core's adapter stands for.
constexpr const char* gost_library_version = "<crypto_pro:ver:1.0.1>";

void TraceGostLibraryVersion(oru::ITracer* tracer) noexcept {
    TVS_TRACE_LINE(line, tracer, oru::trace::level_info);
    if (line)
        line.Text("GOST library version: ").Text(gost_library_version).Commit();
}

constexpr trace::FlagName option_names[] = {
    {RevocationDatabaseIsRequired, "CreateVerifierOptions::RevocationDatabaseIsRequired"},
    {RevocationDatabaseIsOptional, "CreateVerifierOptions::RevocationDatabaseIsOptional"},
};

// A lookup that may fail: the test-root provider.
oru::objptr_t<ITvsTestRootProvider> FindTestRootProvider(oru::IServiceLocator* locator) noexcept {
    oru::objptr_t<ITvsTestRootProvider> provider;
    // The lookup's code is dropped, since this provider is optional; the later calls simply
    // receive whatever pointer m_test holds.
    oru::GetInterface(locator, 0, provider);
    return provider;
}

} // namespace

// Only traces, so the caller has to return the code itself. It works in member functions, as it
// calls Tracer(), and it evaluates rc more than once, so rc should be a plain value. A null
// message leaves just the code; callers cast it to const char* to give the Text call a typed
// argument.
#define TVS_SERVICE_FAIL(rc, message)                                                                        \
    do {                                                                                                     \
        TVS_TRACE_LINE(fail_line, Tracer(), FailureLevel(rc));                                               \
        if (fail_line) {                                                                                     \
            WriteReturn(fail_line, rc);                                                                      \
            if (message)                                                                                     \
                fail_line.Text(message);                                                                     \
            fail_line.Commit();                                                                              \
        }                                                                                                    \
    } while (0)

// With options other than 1 a failure is a warning: "result=" code ", message=" text, no "RETURN".
#define TVS_SERVICE_WARN(rc, message)                                                                        \
    do {                                                                                                     \
        TVS_TRACE_LINE(warn_line, Tracer(), oru::trace::level_error);                                        \
        if (warn_line)                                                                                       \
            warn_line.Text("result=").Result(rc).Text(", message=").Text(message).Commit();                  \
    } while (0)

TvsServiceLookups::TvsServiceLookups(oru::IServiceLocator* locator)
    : m_test(FindTestRootProvider(locator))
    , m_trusted(oru::GetInterface<ITvsTrustedRootProvider>(locator)) {}

// The tracer holder has to be built before CoreLibraryObjectBase, whose argument is read back
// through Tracer().
TvsServiceImpl::TvsServiceImpl(oru::IServiceLocator* locator)
    : TvsServiceLookups(locator)
    , TracerHolder(oru::GetTracer(locator).get())
    , CoreLibraryObjectBase(Tracer())
    , m_locator(locator) {
    {
        TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
        if (line)
            line.Text("Created service=").Address(static_cast<ITvsService*>(this)).Commit();
    }
    TraceGostLibraryVersion(Tracer());
}

TvsServiceImpl::~TvsServiceImpl() {
    TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
    if (line)
        line.Text("Destroyed service=").Address(static_cast<ITvsService*>(this)).Commit();
    // The factory goes before the container whose bytes it was built from, and both go while the
    // bases are still in place.
    m_cached_factory.reset();
    m_cached_container.reset();
}

oru::ResultCode TvsServiceImpl::CreateVerifier(std::uint32_t class_id, std::uint32_t options,
                                               ITvsSignatureVerifier** verifier) noexcept {
    try {
        {
            TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
            if (line) {
                line.Text("BEGIN ").Text("service=").Address(static_cast<ITvsService*>(this));
                line.Text(", classId=").Unsigned(class_id).Text(", creationOptions=");
                // The 2 is the number of entries in option_names and has to change with that
                // table.
                line.Flags(options, option_names, 2, "None").Commit();
            }
        }
        // The comparison is by equality, not by bit, so exactly one of the two values has to be
        // given. Any other value is refused, after the BEGIN line has shown it.
        if (options != RevocationDatabaseIsRequired && options != RevocationDatabaseIsOptional) {
            TVS_SERVICE_FAIL(oru::codes::invalid_argument, "invalid CreateVerifierOptions");
            return oru::codes::invalid_argument;
        }
        if (!verifier)
            return oru::codes::invalid_argument;
        RootCertificates required;
        RootCertificates optional;
        oru::ResultCode rc = utils::GetRequiredAndOptionalRoots(Tracer(), m_trusted.get(), m_test.get(),
                                                                class_id, &required, &optional);
        if (oru::Failed(rc)) {
            TVS_SERVICE_FAIL(rc, "GetRequiredAndOptionalRoots failed");
            return rc;
        }
        // Has to start as null, because GetRevocationChecker releases whatever it finds in this
        // place when it succeeds.
        TvsRevocationChecker* raw_checker = nullptr;
        rc = GetRevocationChecker(required, optional, options, &raw_checker);
        // Attached before rc is looked at, so the reference is given back on every path out,
        // including exceptions thrown further down.
        common_objects::RevocationCheckerRef checker =
            common_objects::RevocationCheckerRef::Attach(raw_checker);
        if (oru::Failed(rc)) {
            checker.reset();
            TVS_SERVICE_FAIL(rc, "failed to get revocation checker");
            return rc;
        }
        std::vector<TvsSlice> roots;
        // One operand is widened first so that the sum is formed as std::size_t. Two required
        // roots and one optional root reserve three slices, which the loop fills with the required
        // ones first.
        roots.reserve(std::size_t{required.size()} + optional.size());
        for (const RootCertificates* list : {&required, &optional}) {
            for (const RootCertificate& root : *list)
                roots.push_back(TvsSlice{root.data(), root.size()});
        }
        // The checker reference moves into this call, so nothing is left to release here whether
        // it succeeds or fails.
        rc = GetInternalFactory()->CreateSignatureVerifier(
            Tracer(), roots.data(), roots.data() + roots.size(), std::move(checker), verifier);
        if (oru::Failed(rc)) {
            TVS_SERVICE_FAIL(rc, static_cast<const char*>(nullptr));
            return rc;
        }
        TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
        if (line)
            WriteEnd(line, oru::codes::no_error).Commit();
        return oru::codes::no_error;
    } catch (...) {
        const oru::ResultCode rc = oru::HandleCurrentException(Tracer(), "tvs");
        TVS_SERVICE_FAIL(rc, "Exception managed! ");
        return rc;
    }
}

oru::ResultCode TvsServiceImpl::GetRevocationChecker(const RootCertificates& required,
                                                     const RootCertificates& optional, std::uint32_t options,
                                                     TvsRevocationChecker** checker) {
    {
        TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
        if (line)
            line.Text("BEGIN ").Text("service=").Address(static_cast<ITvsService*>(this)).Commit();
    }
    // Null at the start for the same reason as the checker above: the callee releases the previous
    // content of the place.
    ITvsRevocationCheckerFactory* raw_factory = nullptr;
    oru::ResultCode rc = GetRevocationCheckerFactory(options, &raw_factory);
    const auto factory = oru::objptr_t<ITvsRevocationCheckerFactory>::Attach(raw_factory);
    if (oru::Failed(rc)) {
        TVS_SERVICE_FAIL(rc, "GetRevocationCheckerFactory failed");
        return rc;
    }
    // A local place keeps *checker unchanged until creation has succeeded.
    TvsRevocationChecker* created = nullptr;
    rc = factory->CreateRevocationChecker(required, optional, &created);
    if (oru::Failed(rc)) {
        // A checker handed out together with a failure code is still a reference to give back,
        // through the checker's own operations table.
        if (created)
            created->operations->release(created);
        TVS_SERVICE_FAIL(rc, static_cast<const char*>(nullptr));
        return rc;
    }
    // The new checker is stored before the old one is released, so the caller's place never holds
    // a released pointer.
    if (TvsRevocationChecker* previous = std::exchange(*checker, created))
        previous->operations->release(previous);
    TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
    if (line)
        WriteEnd(line, oru::codes::no_error).Commit();
    return oru::codes::no_error;
}

oru::ResultCode TvsServiceImpl::GetRevocationCheckerFactory(std::uint32_t options,
                                                            ITvsRevocationCheckerFactory** factory) {
    const bool required = options == RevocationDatabaseIsRequired;
    ITvsCrlProvider* raw_provider = nullptr;
    // The provider is looked up on each call and before the lock is taken; only the container and
    // the factory are cached.
    oru::ResultCode rc = GetInternalFactory()->GetCrlProvider(Tracer(), m_locator.get(), &raw_provider);
    const auto provider = oru::objptr_t<ITvsCrlProvider>::Attach(raw_provider);
    if (oru::Failed(rc)) {
        if (required) {
            TVS_SERVICE_FAIL(rc, "IInternalFactory::GetCrlProvider failed");
            return rc;
        }
        // With optional data the call goes on without a provider. The container then stays null,
        // begin and end stay null too, and the factory is built over no revocation data.
        TVS_SERVICE_WARN(rc, "IInternalFactory::GetCrlProvider failed");
    }
    // Held from fetching the container to handing out the factory, so concurrent callers do not
    // build the same factory twice and the cached pair stays consistent. The mutex is not
    // recursive: the provider and the container must not call back into this method on the same
    // thread.
    const std::lock_guard<std::mutex> lock(m_cache_lock);
    oru::objptr_t<ITvsCrlContainer> container;
    if (provider) {
        ITvsCrlContainer* raw_container = nullptr;
        rc = provider->GetCrlContainer(&raw_container);
        container = oru::objptr_t<ITvsCrlContainer>::Attach(raw_container);
        if (oru::Failed(rc)) {
            // Drops a container that came with a failure, so that it is neither read nor cached.
            container.reset();
            if (required) {
                TVS_SERVICE_FAIL(rc, "ITvsCrlProvider::GetCrlContainer failed");
                return rc;
            }
            TVS_SERVICE_WARN(rc, "ITvsCrlProvider::GetCrlContainer failed");
        }
    }
    // Containers are compared by address, not by content: the same object again reuses the
    // factory, another object rebuilds it even if its bytes are equal. The cached reference keeps
    // the old container alive, so a new one cannot turn up at the same address. The second test
    // covers the first call without a container, when both pointers are null and would count as
    // equal.
    if (container.get() != m_cached_container.get() || !m_cached_factory) {
        const std::uint8_t* begin = nullptr;
        const std::uint8_t* end = nullptr;
        if (container) {
            rc = container->GetData(&begin, &end);
            if (oru::Failed(rc)) {
                if (required) {
                    TVS_SERVICE_FAIL(rc, "GetCrlContainer failed");
                    return rc;
                }
                TVS_SERVICE_WARN(rc, "GetCrlContainer failed");
                // Resets what a failed GetData may have written. The factory built over empty data
                // is cached with this container and serves until the provider returns a different
                // one.
                begin = end = nullptr;
            }
        }
        ITvsRevocationCheckerFactory* raw_created = nullptr;
        rc = GetInternalFactory()->CreateRevocationCheckerFactory(Tracer(), m_trusted.get(), m_test.get(),
                                                                  begin, end, &raw_created);
        auto created = oru::objptr_t<ITvsRevocationCheckerFactory>::Attach(raw_created);
        // Fails under both options, since without a factory there is no checker at all. The cache
        // has not been touched yet, so the earlier factory and container still belong together.
        if (oru::Failed(rc)) {
            TVS_SERVICE_FAIL(rc, static_cast<const char*>(nullptr));
            return rc;
        }
        // Both are replaced together under the lock; changing just one would pair a factory with a
        // container it was not built from.
        m_cached_factory = std::move(created);
        m_cached_container = std::move(container);
    }
    ITvsRevocationCheckerFactory* handed = m_cached_factory.get();
    // The caller's reference is added while the lock is held, so the factory survives if another
    // thread replaces the cached one right afterwards.
    handed->AddRef();
    if (ITvsRevocationCheckerFactory* previous = std::exchange(*factory, handed))
        previous->Release();
    return oru::codes::no_error;
}

oru::ResultCode CreateTvsService(oru::IServiceLocator* locator, oru::IObject** out) noexcept {
    if (!out)
        return oru::codes::invalid_argument;
    try {
        // The first locator goes to New itself, the second to the service's constructor. If either
        // throws, *out has not been written; on success it is overwritten without releasing its
        // old content.
        ITvsService* service = TvsServiceObject::New(locator, locator);
        *out = service;
        return oru::codes::no_error;
    } catch (...) {
        return oru::HandleCurrentException(locator, "oruCreateObject: ");
    }
}

} // namespace crypto::tvs::service
