/*
 * Runs signature checks and catalog loads on one core verifier, with the data coming from a
 * caller's stream. Both public checks go through Verify, which wraps the stream in a
 * TvsCoreIoReader, lets a handler collect what the core reports, and turns the outcome into a
 * result object and a framework code. Catalog loading uses the same reader and handler but returns
 * only a code. The operations share m_core, which a constructor creates or clones and the
 * destructor frees. Exceptions become result codes before they can leave an operation.
 */
#include "service/signature_verifier_impl.h"

#include "common_objects/core_library_verifier.h"
#include "common_objects/printers.h"
#include "rtl/exception_to_result.h"
#include "rtl/objptr.h"
#include "service/utils.h"
#include "service/verification_result_impl.h"
#include "tvs/iio_name.h"
#include "tvs/tvs_library.h"
#include "tvs/tvs_result_codes.h"

// A trace line of the operation named by `function` (the caller's __PRETTY_FUNCTION__).
#define TVS_OPERATION_LINE(name, tracer, level)                                                              \
    ::crypto::tvs::trace::TvsTraceLine name((tracer), (level), __FILE__, __LINE__, function)

namespace crypto::tvs::service {

namespace {

constexpr std::uint32_t info = oru::trace::level_info;
constexpr std::uint32_t error = oru::trace::level_error;

// The context the core's read callback gets: the verifier's tracer and the caller's stream.
struct TvsCoreIoReader {
    oru::objptr_t<oru::ITracer> tracer;
    oru::objptr_t<oru::IIO> stream;

    // Seeks from the start to `offset`, then reads; a framework failure reaches the core as its
    // TvsResult (tvsErrUnknown for codes without their own). A stream that reports more bytes than
    // were asked for has failed (0x80000071 "Invalid result"): the count is never handed on.
    static TvsResult Read(void* context, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t size,
                          std::uint32_t* read) {
        // The context is the reader that Verify or LoadExternalSignaturesCatalog keeps on its
        // stack, so it is valid only until that core call returns.
        auto* self = static_cast<TvsCoreIoReader*>(context);
        const oru::ResultCode rc = self->DoRead(offset, buffer, size, read);
        if (!oru::Failed(rc))
            return tvsOk;
        // A failure leaves two trace lines: DoRead has already written the framework code at the
        // level FailureLevel picks, and this one records the translated code at error level. The
        // cast below serves the printing only; the core gets the TvsResult itself.
        const TvsResult result = OruToTvsResult(rc);
        TVS_TRACE_LINE(line, self->tracer.get(), error);
        if (line)
            WriteReturn(line, static_cast<oru::ResultCode>(result)).Commit();
        return result;
    }

    oru::ResultCode DoRead(std::uint64_t offset, std::uint8_t* buffer, std::uint32_t size,
                           std::uint32_t* read) {
        // Every read seeks from the start, so the core may ask for blocks in any order and the
        // position left by an earlier read or by the caller does not matter.
        oru::ResultCode rc = stream->Seek(oru::seek_begin, static_cast<std::int64_t>(offset), nullptr);
        if (!oru::Failed(rc))
            rc = stream->Read(buffer, size, read);
        // With size 4096, a reported count of 5000 becomes 0 and the read fails, while a count of
        // 100 passes as a successful short read. The test stands before the trace below so that
        // this failure is traced as well.
        if (!oru::Failed(rc) && *read > size) {
            *read = 0;
            rc = oru::codes::invalid_result;
        }
        if (oru::Failed(rc)) {
            TVS_TRACE_LINE(line, tracer.get(), FailureLevel(rc));
            if (line)
                WriteReturn(line, rc).Commit();
        }
        return rc;
    }
};

// The stream's name after `label`, when it has IIOName.
void TraceStreamName(oru::ITracer* tracer, const char* function, oru::IIO* stream, const char* label) {
    // The name only serves the trace: a stream without IIOName is still checked or loaded, just
    // without this line.
    oru::objptr_t<IIOName> name;
    if (oru::Failed(oru::QueryInterface(stream, name)) || !name)
        return;
    TVS_OPERATION_LINE(line, tracer, info);
    if (!line)
        return;
    line.Text(label);
    oru::wstring_t text;
    // When GetName fails, the label is still committed, with no quotes after it.
    if (!oru::Failed(name->GetName(text))) {
        line.Text("'");
        oru::trace::PutUtf16(line.Line(), text.data(), text.size());
        line.Text("'");
    }
    line.Commit();
}

// A null start gives 0. A longer range is cut to its low 32 bits, 0x100000005 bytes giving 5, so
// the value is fit for trace text only; the lengths for the core are cast in Verify after its own
// size check.
std::uint32_t Length32(const TvsByteRange& range) {
    return static_cast<std::uint32_t>(range.first ? range.size() : 0);
}

} // namespace

// CoreLibraryObjectBase is built before m_core, so the library count is held by the time the core
// verifier is created. If that creation throws, the bases are undone and the destructor body does
// not run, so m_core is never freed without having been set.
TvsSignatureVerifierImpl::TvsSignatureVerifierImpl(oru::ITracer* tracer, const TvsSlice* roots,
                                                   std::uint32_t count,
                                                   common_objects::RevocationCheckerRef checker)
    : TracerHolder(tracer)
    , CoreLibraryObjectBase(tracer)
    , m_core(common_objects::CreateCoreVerifier(tracer, roots, count, std::move(checker))) {
    TVS_TRACE_LINE(line, Tracer(), info);
    if (line)
        line.Text("Created verifier=").Address(m_core).Commit();
}

// The new object owns the core verifier returned by the cloning call, so source and clone each
// free their own m_core.
TvsSignatureVerifierImpl::TvsSignatureVerifierImpl(oru::ITracer* tracer, const TvsVerifier* source)
    : TracerHolder(tracer)
    , CoreLibraryObjectBase(tracer)
    , m_core(common_objects::CloneCoreVerifier(tracer, source)) {
    TVS_TRACE_LINE(line, Tracer(), info);
    if (line)
        line.Text("Created verifier=").Address(m_core).Commit();
}

TvsSignatureVerifierImpl::~TvsSignatureVerifierImpl() {
    {
        // The inner block ends the trace line's life before the verifier is freed.
        TVS_TRACE_LINE(line, Tracer(), info);
        if (line)
            line.Text("Destroyed verifier=").Address(m_core).Commit();
    }
    // With the library count at zero the core is not called and the pointer is simply dropped.
    // This object's own share of the count sits in a base class and is therefore given up only
    // after this body.
    if (TvsLibraryInitializationCount() > 0)
        TvsFreeVerifier(m_core);
}

oru::ResultCode TvsSignatureVerifierImpl::VerifyObject(oru::IIO* stream, TvsByteRange purpose,
                                                       ITvsVerificationResult** result) noexcept {
    // __PRETTY_FUNCTION__ has to be taken here: inside Verify it would name Verify in the trace
    // instead of the public operation.
    return Verify(__PRETTY_FUNCTION__, stream, nullptr, purpose, result);
}

oru::ResultCode
TvsSignatureVerifierImpl::VerifyObjectWithAdditionalContent(oru::IIO* stream, TvsByteRange additional_content,
                                                            TvsByteRange purpose,
                                                            ITvsVerificationResult** result) noexcept {
    // The address is passed even for an empty range, so this operation uses the core call with
    // additional content in every case; only the null from VerifyObject selects the other one.
    return Verify(__PRETTY_FUNCTION__, stream, &additional_content, purpose, result);
}

// There are three outcomes. Success gives no_error and a result object; tvsErrUntrusted gives a
// failure code and still a result object; any other negative core code gives a failure code and
// leaves *result untouched. A caller therefore must not take a failure code as proof that there is
// nothing to release.
oru::ResultCode TvsSignatureVerifierImpl::Verify(const char* function, oru::IIO* stream,
                                                 const TvsByteRange* additional_content, TvsByteRange purpose,
                                                 ITvsVerificationResult** result) noexcept {
    oru::ITracer* tracer = Tracer();
    try {
        // This slice is used for the BEGIN line only, which is written before the arguments are
        // checked, so refused calls show up in the trace too.
        const TvsSlice purpose_octets{purpose.first, Length32(purpose)};
        {
            TVS_OPERATION_LINE(line, tracer, info);
            if (line) {
                line.Text("BEGIN verifier=").Address(m_core).Text(", purpose='");
                common_objects::PrintObjectId(line.Line(), purpose_octets, 0);
                line.Text("'.").Commit();
            }
        }
        if (additional_content && additional_content->first != additional_content->last) {
            TVS_OPERATION_LINE(line, tracer, info);
            if (line) {
                line.Text("additionalContent=[");
                common_objects::PrintSizedBytes(line.Line(), additional_content->first,
                                                Length32(*additional_content));
                line.Text("]").Commit();
            }
        }
        // The core takes 32-bit lengths: longer ranges are refused, never cut short.
        const bool too_long =
            purpose.size() > 0xFFFFFFFFu || (additional_content && additional_content->size() > 0xFFFFFFFFu);
        if (!stream || too_long)
            return InvalidArgument(tracer, function);
        TraceStreamName(tracer, function, stream, "File to be checked: ");

        // The core gets the addresses of both the reader and the handler's callbacks, so these
        // locals have to outlive the core call below.
        TvsCoreIoReader reader{oru::objptr_t<oru::ITracer>(tracer), oru::objptr_t<oru::IIO>(stream)};
        common_objects::VerificationResultHandlerImpl handler(tracer);
        handler.Reset();
        const auto purpose_length = static_cast<std::uint32_t>(purpose.size());
        TvsResult rc;
        // Set next to each call so that the shared failure branch can name the core function that
        // failed.
        const char* core_operation;
        if (additional_content) {
            core_operation = "TvsVerifyObjectByCallbackWithAdditionalContent_Ex failed. TvsResult=";
            rc = TvsVerifyObjectByCallbackWithAdditionalContent_Ex(
                m_core, &TvsCoreIoReader::Read, &reader, additional_content->first,
                static_cast<std::uint32_t>(additional_content->size()), purpose.first, purpose_length,
                handler.Callbacks());
        } else {
            // The two core functions order their arguments differently: here the purpose and
            // callbacks come before the reader, above the reader comes first.
            core_operation = "TvsVerifyObjectByCallback_Ex failed. TvsResult=";
            rc = TvsVerifyObjectByCallback_Ex(m_core, purpose.first, purpose_length, handler.Callbacks(),
                                              &TvsCoreIoReader::Read, &reader);
        }
        // Only negative codes are failures; a positive one continues as success. tvsErrUntrusted
        // is let through because it is a verdict on the object, for which the handler's result is
        // still wanted.
        if (rc < 0 && rc != tvsErrUntrusted) {
            const oru::ResultCode code = TvsResultToOru(rc);
            TVS_OPERATION_LINE(line, tracer, FailureLevel(code));
            if (line)
                WriteReturn(line, code).Text(core_operation).Tvs(rc).Commit();
            return code;
        }
        const oru::ResultCode code = rc == tvsErrUntrusted ? TvsResultToOru(rc) : oru::codes::no_error;
        ITvsVerificationResult* made = TvsVerificationResultObject::New(nullptr, handler.Result());
        {
            // The line prints the result object, so it has to be written before the branch below
            // may release it.
            TVS_OPERATION_LINE(line, tracer, info);
            if (line)
                WriteVerificationResult(WriteEnd(line, code).Text("verificationResult="), made).Commit();
        }
        // The place is overwritten as it is, without releasing what it held: callers pass an empty one.
        if (result)
            *result = made;
        else
            made->Release();
        return code;
    } catch (...) {
        // The method is noexcept, so an exception that got past this point would end the process.
        return ManagedException(tracer, function, "verifier=", m_core);
    }
}

oru::ResultCode TvsSignatureVerifierImpl::Clone(ITvsSignatureVerifier** clone) noexcept {
    oru::ITracer* tracer = Tracer();
    try {
        {
            TVS_TRACE_LINE(line, tracer, info);
            if (line)
                line.Text("BEGIN verifier=").Address(m_core).Commit();
        }
        if (!clone)
            return InvalidArgument(tracer, __PRETTY_FUNCTION__);
        // The copy is made before the old object is released: if New throws, *clone still holds
        // what it held. Unlike Verify, this method releases a non-null *clone, so the caller has
        // to pass null or a reference it owns there.
        ITvsSignatureVerifier* made =
            TvsSignatureVerifierObject::New(nullptr, tracer, static_cast<const TvsVerifier*>(m_core));
        if (ITvsSignatureVerifier* old = *clone)
            old->Release();
        *clone = made;
        TVS_TRACE_LINE(line, tracer, info);
        if (line)
            WriteEnd(line, oru::codes::no_error).Commit();
        return oru::codes::no_error;
    } catch (...) {
        return ManagedException(tracer, __PRETTY_FUNCTION__, "verifier=", m_core);
    }
}

oru::ResultCode TvsSignatureVerifierImpl::LoadExternalSignaturesCatalog(oru::IIO* stream) noexcept {
    oru::ITracer* tracer = Tracer();
    const char* function = __PRETTY_FUNCTION__;
    try {
        {
            TVS_TRACE_LINE(line, tracer, info);
            if (line)
                line.Text("BEGIN verifier=").Address(m_core).Commit();
        }
        if (!stream)
            return InvalidArgument(tracer, __PRETTY_FUNCTION__);
        TraceStreamName(tracer, function, stream, "Catalog to be loaded: ");
        TvsCoreIoReader reader{oru::objptr_t<oru::ITracer>(tracer), oru::objptr_t<oru::IIO>(stream)};
        // The core call needs callbacks, but what the handler collects is not read afterwards; the
        // return code alone decides.
        common_objects::VerificationResultHandlerImpl handler(tracer);
        handler.Reset();
        const TvsResult rc =
            TvsLoadSignaturesCatalogByCallback(m_core, &TvsCoreIoReader::Read, &reader, handler.Callbacks());
        // Here tvsErrUntrusted is a failure like any other negative code, with no exception as in
        // Verify.
        if (rc < 0) {
            const oru::ResultCode code = TvsResultToOru(rc);
            TVS_TRACE_LINE(line, tracer, FailureLevel(code));
            if (line)
                WriteReturn(line, code)
                    .Text("verifier=")
                    .Address(m_core)
                    .Text(", TvsLoadSignaturesCatalogByCallback failed, TvsResult=")
                    .Tvs(rc)
                    .Commit();
            return code;
        }
        TVS_TRACE_LINE(line, tracer, info);
        if (line)
            WriteEnd(line, oru::codes::no_error).Commit();
        return oru::codes::no_error;
    } catch (...) {
        return ManagedException(tracer, function, "verifier=", m_core);
    }
}

} // namespace crypto::tvs::service
