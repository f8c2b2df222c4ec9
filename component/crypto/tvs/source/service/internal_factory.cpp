/*
 * Supplies the single InternalFactory object and the operations behind it. Each operation checks
 * its output pointer if it has one, does its work inside a try block, and turns an exception into
 * a result code through ManagedException. The three that produce an object hand it over with
 * Store, which releases what the caller's pointer held before. GetInternalFactory creates the
 * instance on first use and afterwards answers from an atomic pointer without locking.
 */
#include "service/internal_factory.h"

#include "common_objects/result_handler_impl.h"
#include "rtl/exception_to_result.h"
#include "rtl/objptr.h"
#include "rtl/service_locator.h"
#include "service/revocation_checker_factory_impl.h"
#include "service/signature_verifier_impl.h"
#include "service/utils.h"
#include "tvs/tvs_result_codes.h"
#include "tvs/tvs_verifier.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace crypto::tvs::service {

namespace {

// The step of every operation that caught an exception: its code and the "Exception managed! " line.
oru::ResultCode ManagedException(oru::ITracer* tracer) noexcept {
    // Has to be called from within a catch block, because HandleCurrentException works on the
    // exception in flight. The trace level follows from the resulting code.
    const oru::ResultCode rc = oru::HandleCurrentException(tracer, "tvs");
    TVS_TRACE_LINE(line, tracer, FailureLevel(rc));
    if (line)
        WriteReturn(line, rc).Text("Exception managed! ").Commit();
    return rc;
}

// Takes over the caller's reference to object without adding one. *out must be null or a valid
// object on entry, since an uninitialized pointer would receive a Release call.
template <class T>
void Store(T** out, T* object) noexcept {
    if (T* previous = *out)
        previous->Release();
    *out = object;
}

class InternalFactory : public IInternalFactory {
public:
    oru::ResultCode CreateSignatureVerifier(oru::ITracer* tracer, const TvsSlice* begin, const TvsSlice* end,
                                            common_objects::RevocationCheckerRef checker,
                                            ITvsSignatureVerifier** verifier) noexcept override {
        try {
            if (!verifier)
                return oru::codes::invalid_argument;
            // Counts slices, not bytes: three roots give 3. An empty range is passed on as a null
            // pointer with count 0, whatever begin was.
            const auto count = static_cast<std::uint32_t>(end - begin);
            ITvsSignatureVerifier* created = TvsSignatureVerifierObject::New(
                nullptr, tracer, count ? begin : nullptr, count, std::move(checker));
            Store(verifier, created);
            return oru::codes::no_error;
        } catch (...) {
            // If New threw before the checker was moved onward, this parameter still holds the
            // reference. It is dropped here, before the exception is traced.
            checker.reset();
            return ManagedException(tracer);
        }
    }

    oru::ResultCode GetCrlProvider(oru::ITracer* tracer, oru::IServiceLocator* locator,
                                   ITvsCrlProvider** provider) noexcept override {
        try {
            if (!provider)
                return oru::codes::invalid_argument;
            oru::objptr_t<ITvsCrlProvider> found;
            const oru::ResultCode rc = oru::GetInterface(locator, 0, found);
            if (oru::Failed(rc)) {
                TVS_TRACE_LINE(line, tracer, oru::trace::level_error);
                if (line)
                    WriteReturn(line, rc).Text("Failed to get ITvsCrlProvider service interface").Commit();
                return rc;
            }
            // detach gives up the smart pointer's reference without releasing it, so that
            // reference now belongs to *provider.
            Store(provider, found.detach());
            return oru::codes::no_error;
        } catch (...) {
            return ManagedException(tracer);
        }
    }

    oru::ResultCode CreateRevocationCheckerFactory(oru::ITracer* tracer, ITvsTrustedRootProvider* trusted,
                                                   ITvsTestRootProvider* test, const std::uint8_t* begin,
                                                   const std::uint8_t* end,
                                                   ITvsRevocationCheckerFactory** factory) noexcept override {
        try {
            if (!factory)
                return oru::codes::invalid_argument;
            ITvsRevocationCheckerFactory* created =
                TvsRevocationCheckerFactoryObject::New(nullptr, tracer, trusted, test, begin, end);
            Store(factory, created);
            return oru::codes::no_error;
        } catch (...) {
            return ManagedException(tracer);
        }
    }

    oru::ResultCode ValidateRevocationDatabase(oru::ITracer* tracer, const std::uint8_t* database_begin,
                                               const std::uint8_t* database_end,
                                               const std::uint8_t* root_begin,
                                               const std::uint8_t* root_end) noexcept override {
        try {
            // The core gets callbacks from this handler, so it has to live until the validation
            // call has returned.
            common_objects::VerificationResultHandlerImpl handler(tracer);
            const TvsResult r = TvsValidateRevocationDatabase(
                database_begin, static_cast<std::uint32_t>(database_end - database_begin), root_begin,
                static_cast<std::uint32_t>(root_end - root_begin), handler.Callbacks());
            if (r < 0) {
                const oru::ResultCode rc = TvsResultToOru(r);
                TVS_TRACE_LINE(line, tracer, oru::trace::level_error);
                if (line) {
                    WriteReturn(line, rc).Text("ValidateRevocationDatabase() failed; TvsResult=");
                    WriteTvsResult(line, r).Commit();
                }
                return rc;
            }
            handler.Reset();
            return oru::codes::no_error;
        } catch (...) {
            return ManagedException(tracer);
        }
    }
};

// Serializes creation of the instance. Calls that find factory_cached set do not take it.
std::mutex factory_mutex;
// Owns the instance; factory_cached is a plain copy of its pointer and owns nothing.
std::shared_ptr<InternalFactory> factory_instance;
std::atomic<InternalFactory*> factory_cached{nullptr};

} // namespace

IInternalFactory* GetInternalFactory() {
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees the fully built object behind it.
    if (InternalFactory* cached = factory_cached.load(std::memory_order_acquire))
        return cached;
    const std::lock_guard<std::mutex> lock(factory_mutex);
    // Checked again under the lock, because another thread may have created the instance while
    // this one waited. Relaxed order is enough here, as the mutex already orders the two threads.
    if (InternalFactory* cached = factory_cached.load(std::memory_order_relaxed))
        return cached;
    factory_instance = std::make_shared<InternalFactory>();
    // Published last. If make_shared throws, the pointer stays null and the next call tries again.
    factory_cached.store(factory_instance.get(), std::memory_order_release);
    return factory_instance.get();
}

} // namespace crypto::tvs::service
