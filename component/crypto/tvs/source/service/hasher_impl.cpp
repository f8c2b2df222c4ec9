/*
 * Wraps one core hasher in a reference-counted framework object and turns the core's TvsResult
 * values and C++ exceptions into oru result codes. The operations share a pattern: trace a BEGIN
 * line, call the core on m_core, then trace either an END line or a failure line. Both finalize
 * operations end in DigestWritten on success, and the one with additional content first passes
 * through this layer's own checks. The core hasher is created in the constructor and given back in
 * the destructor, so m_core stays the same for the object's whole life.
 */
#include "service/hasher_impl.h"

#include "common_objects/core_library_hasher.h"
#include "rtl/exception_to_result.h"
#include "service/utils.h"
#include "tvs/tvs_library.h"
#include "tvs/tvs_result_codes.h"

namespace crypto::tvs::service {

namespace {

constexpr std::uint32_t info = oru::trace::level_info;
constexpr std::uint32_t detail = oru::trace::level_detail;
constexpr const char* context = "tvs";

// The failure line of a core operation ("RETURN: " code ". ; hasher=" core "; " operation " failed;
// TvsResult=" name) and its framework code.
oru::ResultCode CoreFailure(oru::ITracer* tracer, const char* function, const TvsHasher* core,
                            const char* operation, TvsResult rc) noexcept {
    // Mapped before the line is opened because FailureLevel picks the trace level from the
    // framework code. The caller returns this same code, so the trace and the result agree.
    const oru::ResultCode code = TvsResultToOru(rc);
    trace::TvsTraceLine line(tracer, FailureLevel(code), __FILE__, __LINE__, function);
    if (line)
        WriteReturn(line, code)
            .Text("; hasher=")
            .Address(core)
            .Text("; ")
            .Text(operation)
            .Text(" failed; TvsResult=")
            .Tvs(rc)
            .Commit();
    return code;
}

// The success lines of both finalize operations: "Digest: " and the digest text, then "END: ".
oru::ResultCode DigestWritten(oru::ITracer* tracer, const char* function, const std::uint8_t* digest,
                              std::size_t size) noexcept {
    {
        // The block closes the digest line before the END line is opened.
        trace::TvsTraceLine line(tracer, info, __FILE__, __LINE__, function);
        if (line)
            WriteDigestText(line.Text("Digest: "), digest, size).Commit();
    }
    trace::TvsTraceLine line(tracer, info, __FILE__, __LINE__, function);
    if (line)
        WriteEnd(line, oru::codes::no_error).Commit();
    return oru::codes::no_error;
}

// The exception line of the two queries (level 300 only): "result=" code ", message=Exception
// managed!hasher=" core.
void QueryException(oru::ITracer* tracer, const char* function, const TvsHasher* core) noexcept {
    // Must run inside a catch block, since it handles the exception in flight. The code goes to
    // the trace alone: the two queries have no result code to return and answer 0 instead.
    const oru::ResultCode code = oru::HandleCurrentException(tracer, context);
    trace::TvsTraceLine line(tracer, oru::trace::level_error, __FILE__, __LINE__, function);
    if (line)
        line.Text("result=").Result(code).Text(", message=Exception managed!hasher=").Address(core).Commit();
}

} // namespace

// The bases are built before m_core, so the CoreLibraryObjectBase part is in place when the core
// hasher is created. If CreateCoreHasher throws, the destructor does not run and there is no core
// hasher to free.
TvsHasherImpl::TvsHasherImpl(oru::ITracer* tracer, TvsHashAlgorithm algorithm)
    : TracerHolder(tracer)
    , CoreLibraryObjectBase(tracer)
    , m_core(common_objects::CreateCoreHasher(tracer, algorithm)) {
    TVS_TRACE_LINE(line, Tracer(), info);
    if (line)
        line.Text("Created hasher=").Address(m_core).Commit();
}

TvsHasherImpl::~TvsHasherImpl() {
    {
        TVS_TRACE_LINE(line, Tracer(), info);
        if (line)
            line.Text("Destroyed hasher=").Address(m_core).Commit();
    }
    // The body of a destructor runs before the bases are destroyed, so the CoreLibraryObjectBase
    // part still exists here. With a library count of zero, TvsFreeHasher is not called.
    if (TvsLibraryInitializationCount() > 0)
        TvsFreeHasher(m_core);
}

oru::ResultCode TvsHasherImpl::Reset() noexcept {
    try {
        {
            TVS_TRACE_LINE(line, Tracer(), info);
            if (line)
                line.Text("BEGIN hasher=").Address(m_core).Commit();
        }
        const TvsResult rc = TvsResetHasher(m_core);
        // Core results are signed: a value below zero is a failure, and zero or above counts as
        // success. The other operations test them the same way.
        if (rc < 0)
            return CoreFailure(Tracer(), __PRETTY_FUNCTION__, m_core, "TvsResetHasher", rc);
        TVS_TRACE_LINE(line, Tracer(), info);
        if (line)
            WriteEnd(line, oru::codes::no_error).Commit();
        return oru::codes::no_error;
    } catch (...) {
        return ManagedException(Tracer(), __PRETTY_FUNCTION__, "hasher=", m_core);
    }
}

// Neither the range nor the hasher's state is checked in this layer; the core's result decides.
// BEGIN and END are traced at the detail level here, while Reset and the finalize operations use
// info.
oru::ResultCode TvsHasherImpl::Update(TvsByteRange data) noexcept {
    try {
        const std::size_t size = data.size();
        {
            TVS_TRACE_LINE(line, Tracer(), detail);
            if (line)
                line.Text("BEGIN hasher=")
                    .Address(m_core)
                    .Text(", data=")
                    .Address(data.first)
                    .Text(", size=")
                    .Unsigned(size)
                    .Commit();
        }
        const TvsResult rc = TvsUpdateHasher(m_core, data.first, size);
        if (rc < 0)
            return CoreFailure(Tracer(), __PRETTY_FUNCTION__, m_core, "TvsUpdateHasher", rc);
        TVS_TRACE_LINE(line, Tracer(), detail);
        if (line)
            WriteEnd(line, oru::codes::no_error).Commit();
        return oru::codes::no_error;
    } catch (...) {
        return ManagedException(Tracer(), __PRETTY_FUNCTION__, "hasher=", m_core);
    }
}

std::uint32_t TvsHasherImpl::GetDigestLength() noexcept {
    try {
        {
            TVS_TRACE_LINE(line, Tracer(), detail);
            if (line)
                line.Text("BEGIN hasher=").Address(m_core).Commit();
        }
        // A length of 0 is the failure answer. It is traced as unexpected but reaches the caller
        // as a plain 0, so callers have to test for it before sizing a buffer.
        const std::uint32_t length = TvsGetHasherDigestLength(m_core);
        TVS_TRACE_LINE(line, Tracer(), detail);
        if (line)
            WriteEnd(line, length ? oru::codes::no_error : oru::codes::unexpected).Commit();
        return length;
    } catch (...) {
        QueryException(Tracer(), __PRETTY_FUNCTION__, m_core);
        return 0;
    }
}

TvsHashAlgorithm TvsHasherImpl::GetDigestAlgorithmType() noexcept {
    try {
        {
            TVS_TRACE_LINE(line, Tracer(), detail);
            if (line)
                line.Text("BEGIN hasher=").Address(m_core).Commit();
        }
        // Algorithm 0 means failure, as the constructor accepts 1 and 2 and nothing else.
        const TvsHashAlgorithm algorithm = TvsGetHasherAlgorithm(m_core);
        TVS_TRACE_LINE(line, Tracer(), detail);
        if (line)
            WriteEnd(line, algorithm ? oru::codes::no_error : oru::codes::unexpected).Commit();
        return algorithm;
    } catch (...) {
        QueryException(Tracer(), __PRETTY_FUNCTION__, m_core);
        return 0;
    }
}

oru::ResultCode TvsHasherImpl::FinalizeDigest(TvsOutputRange digest) noexcept {
    try {
        const std::size_t size = digest.size();
        {
            TVS_TRACE_LINE(line, Tracer(), info);
            if (line)
                line.Text("BEGIN hasher=").Address(m_core).Text(", digestSize=").Unsigned(size).Commit();
        }
        // A buffer past 32 bits can never be a digest's length.
        const auto length = static_cast<std::uint32_t>(size > 0xFFFFFFFFu ? 0 : size);
        // An oversized buffer arrives here as length 0. With a plain cast, a size of 0x100000020
        // would turn into 0x20, and the core would take it for a 32-byte buffer.
        const TvsResult rc = TvsFinalizeHasher(m_core, digest.first, length);
        if (rc < 0)
            return CoreFailure(Tracer(), __PRETTY_FUNCTION__, m_core, "TvsFinalizeHasher", rc);
        return DigestWritten(Tracer(), __PRETTY_FUNCTION__, digest.first, size);
    } catch (...) {
        return ManagedException(Tracer(), __PRETTY_FUNCTION__, "hasher=", m_core);
    }
}

oru::ResultCode TvsHasherImpl::FinalizeDigestWithAdditionalContent(TvsByteRange additional_content,
                                                                   TvsOutputRange digest) noexcept {
    try {
        const std::size_t size = digest.size();
        const std::size_t content_size =
            static_cast<std::size_t>(additional_content.last - additional_content.first);
        {
            TVS_TRACE_LINE(line, Tracer(), info);
            if (line) {
                // WriteDigestText appends to the line already begun, so the size can follow it and
                // one Commit ends the whole line.
                WriteDigestText(line.Text("BEGIN hasher=").Address(m_core).Text(", additionalContent="),
                                additional_content.first, content_size);
                line.Text(", digestSize=").Unsigned(size).Commit();
            }
        }
        // Both sizes are passed at full width, so the range checks in the helper see the real
        // values and not their low 32 bits.
        const TvsResult rc =
            FinalizeWithAdditionalContent(additional_content.first, content_size, digest.first, size);
        if (rc < 0)
            return CoreFailure(Tracer(), __PRETTY_FUNCTION__, m_core,
                               "TvsFinalizeHasherWithAdditionalContent", rc);
        return DigestWritten(Tracer(), __PRETTY_FUNCTION__, digest.first, size);
    } catch (...) {
        return ManagedException(Tracer(), __PRETTY_FUNCTION__, "hasher=", m_core);
    }
}

// The checks of this layer in their order (a hasher not started is -2 before a wrong buffer size is
// -3), then the core's steps, which leave the hasher started when one fails. The core takes 32-bit
// lengths: a longer content or buffer is refused, never cut short.
TvsResult TvsHasherImpl::FinalizeWithAdditionalContent(const std::uint8_t* content, std::size_t content_size,
                                                       std::uint8_t* digest, std::size_t size) noexcept {
    if (!TvsLibraryInitialized())
        return tvsErrNotInitialized;
    // A null content pointer is accepted as long as its size is 0, which makes empty additional
    // content valid. The digest buffer may not be null.
    if (!m_core || (!content && content_size) || !digest)
        return tvsErrInvalidArgument;
    // Asked before the length check below, so a caller with both a stopped hasher and a wrong
    // buffer size learns about the state first.
    if (!TvsIsHasherStarted(m_core))
        return tvsErrInvalidState;
    // The comparison is made in size_t, so a buffer of 0x100000020 bytes does not equal a digest
    // length of 32. Once past this test both values fit in 32 bits, and the casts below lose
    // nothing.
    if (content_size > 0xFFFFFFFFu || size != TvsGetHasherDigestLength(m_core))
        return tvsErrInvalidArgument;
    return TvsFinishWithAdditionalContent(m_core, content, static_cast<std::uint32_t>(content_size), digest,
                                          static_cast<std::uint32_t>(size));
}

oru::ResultCode TvsCreateHasher(oru::ITracer* tracer, TvsHashAlgorithm algorithm,
                                ITvsHasher** hasher) noexcept {
    if (!tracer)
        return oru::codes::invalid_argument;
    try {
        {
            // Traced before the null check on hasher, so a call with a null output pointer still
            // leaves a BEGIN line ahead of its failure line.
            TVS_TRACE_LINE(line, tracer, info);
            if (line)
                line.Text("BEGIN ").Commit();
        }
        if (!hasher)
            return InvalidArgument(tracer, __PRETTY_FUNCTION__);
        // Created before the old object is released: if New throws, *hasher still holds a live
        // object. *hasher has to be null or a valid object on entry, because a non-null value gets
        // a Release call.
        ITvsHasher* created = TvsHasherObject::New(nullptr, tracer, algorithm);
        if (ITvsHasher* old = *hasher)
            old->Release();
        *hasher = created;
        TVS_TRACE_LINE(line, tracer, info);
        if (line)
            WriteEnd(line, oru::codes::no_error).Commit();
        return oru::codes::no_error;
    } catch (...) {
        // No hasher address is passed, because the exception may have come from creating the
        // hasher.
        return ManagedException(tracer, __PRETTY_FUNCTION__, nullptr, nullptr);
    }
}

} // namespace crypto::tvs::service
