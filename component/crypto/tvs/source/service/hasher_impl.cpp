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

// The failure line's tail after "RETURN: " code ". ".
void WriteCoreFailure(trace::TvsTraceLine& line, const TvsHasher* core, const char* operation, TvsResult rc) {
    line.Text("; hasher=").Address(core).Text("; ").Text(operation).Text(" failed; TvsResult=").Tvs(rc);
}

} // namespace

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
        if (rc < 0) {
            const oru::ResultCode code = TvsResultToOru(rc);
            TVS_TRACE_LINE(line, Tracer(), FailureLevel(code));
            if (line) {
                WriteCoreFailure(WriteReturn(line, code), m_core, "TvsResetHasher", rc);
                line.Commit();
            }
            return code;
        }
        TVS_TRACE_LINE(line, Tracer(), info);
        if (line)
            WriteEnd(line, oru::codes::no_error).Commit();
        return oru::codes::no_error;
    } catch (...) {
        const oru::ResultCode code = oru::HandleCurrentException(Tracer(), context);
        TVS_TRACE_LINE(line, Tracer(), FailureLevel(code));
        if (line)
            WriteReturn(line, code).Text("Exception managed! hasher=").Address(m_core).Commit();
        return code;
    }
}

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
        if (rc < 0) {
            const oru::ResultCode code = TvsResultToOru(rc);
            TVS_TRACE_LINE(line, Tracer(), FailureLevel(code));
            if (line) {
                WriteCoreFailure(WriteReturn(line, code), m_core, "TvsUpdateHasher", rc);
                line.Commit();
            }
            return code;
        }
        TVS_TRACE_LINE(line, Tracer(), detail);
        if (line)
            WriteEnd(line, oru::codes::no_error).Commit();
        return oru::codes::no_error;
    } catch (...) {
        const oru::ResultCode code = oru::HandleCurrentException(Tracer(), context);
        TVS_TRACE_LINE(line, Tracer(), FailureLevel(code));
        if (line)
            WriteReturn(line, code).Text("Exception managed! hasher=").Address(m_core).Commit();
        return code;
    }
}

std::uint32_t TvsHasherImpl::GetDigestLength() noexcept {
    try {
        {
            TVS_TRACE_LINE(line, Tracer(), detail);
            if (line)
                line.Text("BEGIN hasher=").Address(m_core).Commit();
        }
        const std::uint32_t length = TvsGetHasherDigestLength(m_core);
        TVS_TRACE_LINE(line, Tracer(), detail);
        if (line)
            WriteEnd(line, length ? oru::codes::no_error : oru::codes::unexpected).Commit();
        return length;
    } catch (...) {
        const oru::ResultCode code = oru::HandleCurrentException(Tracer(), context);
        TVS_TRACE_LINE(line, Tracer(), oru::trace::level_error);
        if (line)
            line.Text("result=")
                .Result(code)
                .Text(", message=Exception managed!hasher=")
                .Address(m_core)
                .Commit();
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
        const TvsHashAlgorithm algorithm = TvsLibraryInitialized() && m_core
                                               ? m_core->operations->algorithm(m_core)
                                               : tvsHashAlgorithmInvalid;
        TVS_TRACE_LINE(line, Tracer(), detail);
        if (line)
            WriteEnd(line, algorithm ? oru::codes::no_error : oru::codes::unexpected).Commit();
        return algorithm;
    } catch (...) {
        const oru::ResultCode code = oru::HandleCurrentException(Tracer(), context);
        TVS_TRACE_LINE(line, Tracer(), oru::trace::level_error);
        if (line)
            line.Text("result=")
                .Result(code)
                .Text(", message=Exception managed!hasher=")
                .Address(m_core)
                .Commit();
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
        const TvsResult rc = TvsFinalizeHasher(m_core, digest.first, length);
        if (rc < 0) {
            const oru::ResultCode code = TvsResultToOru(rc);
            TVS_TRACE_LINE(line, Tracer(), FailureLevel(code));
            if (line) {
                WriteCoreFailure(WriteReturn(line, code), m_core, "TvsFinalizeHasher", rc);
                line.Commit();
            }
            return code;
        }
        {
            TVS_TRACE_LINE(line, Tracer(), info);
            if (line)
                WriteDigestText(line.Text("Digest: "), digest.first, size).Commit();
        }
        TVS_TRACE_LINE(line, Tracer(), info);
        if (line)
            WriteEnd(line, oru::codes::no_error).Commit();
        return oru::codes::no_error;
    } catch (...) {
        const oru::ResultCode code = oru::HandleCurrentException(Tracer(), context);
        TVS_TRACE_LINE(line, Tracer(), FailureLevel(code));
        if (line)
            WriteReturn(line, code).Text("Exception managed! hasher=").Address(m_core).Commit();
        return code;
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
                WriteDigestText(line.Text("BEGIN hasher=").Address(m_core).Text(", additionalContent="),
                                additional_content.first, content_size);
                line.Text(", digestSize=").Unsigned(size).Commit();
            }
        }
        // The core takes 32-bit lengths: a longer content or buffer is refused, never cut short.
        TvsResult rc = tvsErrInvalidArgument;
        if (content_size <= 0xFFFFFFFFu && size <= 0xFFFFFFFFu)
            rc = TvsFinalizeHasherWithAdditionalContent(m_core, additional_content.first,
                                                        static_cast<std::uint32_t>(content_size),
                                                        digest.first, static_cast<std::uint32_t>(size));
        if (rc < 0) {
            const oru::ResultCode code = TvsResultToOru(rc);
            TVS_TRACE_LINE(line, Tracer(), FailureLevel(code));
            if (line) {
                WriteCoreFailure(WriteReturn(line, code), m_core, "TvsFinalizeHasherWithAdditionalContent",
                                 rc);
                line.Commit();
            }
            return code;
        }
        {
            TVS_TRACE_LINE(line, Tracer(), info);
            if (line)
                WriteDigestText(line.Text("Digest: "), digest.first, size).Commit();
        }
        TVS_TRACE_LINE(line, Tracer(), info);
        if (line)
            WriteEnd(line, oru::codes::no_error).Commit();
        return oru::codes::no_error;
    } catch (...) {
        const oru::ResultCode code = oru::HandleCurrentException(Tracer(), context);
        TVS_TRACE_LINE(line, Tracer(), FailureLevel(code));
        if (line)
            WriteReturn(line, code).Text("Exception managed! hasher=").Address(m_core).Commit();
        return code;
    }
}

oru::ResultCode TvsCreateHasher(oru::ITracer* tracer, TvsHashAlgorithm algorithm,
                                ITvsHasher** hasher) noexcept {
    if (!tracer)
        return oru::codes::invalid_argument;
    try {
        {
            TVS_TRACE_LINE(line, tracer, info);
            if (line)
                line.Text("BEGIN ").Commit();
        }
        if (!hasher) {
            TVS_TRACE_LINE(line, tracer, oru::trace::level_error);
            if (line)
                WriteReturn(line, oru::codes::invalid_argument).Commit();
            return oru::codes::invalid_argument;
        }
        ITvsHasher* created = TvsHasherObject::New(nullptr, tracer, algorithm);
        if (ITvsHasher* old = *hasher)
            old->Release();
        *hasher = created;
        TVS_TRACE_LINE(line, tracer, info);
        if (line)
            WriteEnd(line, oru::codes::no_error).Commit();
        return oru::codes::no_error;
    } catch (...) {
        const oru::ResultCode code = oru::HandleCurrentException(tracer, context);
        TVS_TRACE_LINE(line, tracer, FailureLevel(code));
        if (line)
            WriteReturn(line, code).Text("Exception managed! ").Commit();
        return code;
    }
}

} // namespace crypto::tvs::service
