// The result handler the object layer hands to the core for one operation: every callback of the
// core is traced and then passed on, with the same arguments, to the embedded status collector,
// whose answer goes back to the core. The creator reads the verdict from the collector afterwards.
#pragma once

#include "rtl/objptr.h"
#include "rtl/tracer.h"
#include "tvs/tvs_callbacks.h"

#include <type_traits>

namespace crypto::tvs::common_objects {

class VerificationResultHandlerImpl {
public:
    // Takes its own reference to the tracer (may be null: nothing is traced) and resets the collector.
    explicit VerificationResultHandlerImpl(oru::ITracer* tracer) noexcept;
    // Resets the collector, then releases the tracer.
    ~VerificationResultHandlerImpl();
    VerificationResultHandlerImpl(const VerificationResultHandlerImpl&) = delete;
    VerificationResultHandlerImpl& operator=(const VerificationResultHandlerImpl&) = delete;

    // The record the core is given.
    TvsResultCallbacks* Callbacks() noexcept { return &m_callbacks; }
    // The collector's state and its verdict.
    const TvsVerificationStatus& Status() const noexcept { return m_status; }
    TvsVerificationResult Result() const noexcept;
    // The collector's own reset (no trace line).
    void Reset() noexcept;

    // The 26 callbacks, in table order.
    static TvsResult OnVerifierCreated(TvsResultCallbacks* self, const TvsCertificateEntry* roots,
                                       std::uint32_t count, TvsRevocationChecker* checker);
    static TvsResult OnRevocationCheckerCreated(TvsResultCallbacks* self,
                                                const TvsRevocationCheckerEntry* entries,
                                                std::uint32_t count);
    static TvsResult OnContentProcessed(TvsResultCallbacks* self, std::uint64_t checked_content_size,
                                        std::uint64_t container_size, std::uint64_t entire_size,
                                        TvsHashAlgorithm hash, std::uint32_t digest_size,
                                        const std::uint8_t* checked_digest, const std::uint8_t* entire_digest,
                                        const std::uint8_t* purpose, std::uint32_t purpose_length);
    static TvsResult OnHashFound(TvsResultCallbacks* self, const TvsCatalogEntry* entry, std::uint32_t flags);
    static TvsResult OnSignerInfoStarted(TvsResultCallbacks* self, const TvsSignerInfo* signer_info);
    static TvsResult OnCertificateSignCheckFailure(TvsResultCallbacks* self,
                                                   const TvsCertificateRecord* child,
                                                   const TvsCertificateRecord* parent);
    static TvsResult OnContentChainComplete(TvsResultCallbacks* self, const TvsList* chain);
    static TvsResult OnContentChainIncomplete(TvsResultCallbacks* self, const TvsList* chain);
    static TvsResult OnTimestampChainComplete(TvsResultCallbacks* self, const TvsList* chain);
    static TvsResult OnTimestampChainIncomplete(TvsResultCallbacks* self, const TvsList* chain);
    static TvsResult OnValidatedContentChain(TvsResultCallbacks* self, const TvsList* chain,
                                             std::uint32_t flags);
    static TvsResult OnValidatedTimestampChain(TvsResultCallbacks* self, const TvsList* chain,
                                               std::uint32_t flags);
    static TvsResult OnSignerInfoChecked(TvsResultCallbacks* self, const TvsSignerInfo* signer_info,
                                         std::uint64_t signing_time, std::uint32_t content_flags,
                                         std::uint32_t timestamp_flags, std::uint32_t signer_info_flags);
    static TvsResult IsNextSignerInfoRequired(TvsResultCallbacks* self);
    static TvsResult OnSignedDataStarted(TvsResultCallbacks* self, const TvsSignedData* signed_data);
    static TvsResult OnSignedDataChecked(TvsResultCallbacks* self, const TvsSignedData* signed_data,
                                         std::uint32_t flags);
    static TvsResult IsNextSignedDataRequired(TvsResultCallbacks* self);
    static TvsResult OnEmbeddedSignatureChecked(TvsResultCallbacks* self, std::uint32_t flags);
    static TvsResult OnFinalResult(TvsResultCallbacks* self, int trusted);
    static void Reset(TvsResultCallbacks* self);
    static TvsResult OnRevocationDbLoad(TvsResultCallbacks* self, const TvsRevocationDb* database);
    static TvsResult OnFileFormat(TvsResultCallbacks* self, TvsFileFormat format);
    static void OnRdbLoadFailed(TvsResultCallbacks* self, const char* message,
                                const std::uint8_t* hierarchy_id, std::uint32_t hierarchy_id_length,
                                std::uint32_t index, TvsResult result);
    static TvsResult OnCertificateParsingFailed(TvsResultCallbacks* self, std::uint32_t index,
                                                const std::uint8_t* der, std::uint32_t size);
    static TvsResult OnAdditionalContent(TvsResultCallbacks* self, const std::uint8_t* content,
                                         std::uint32_t length, TvsHashAlgorithm hash,
                                         std::uint32_t digest_size, const std::uint8_t* checked_digest,
                                         const std::uint8_t* entire_digest);
    static TvsResult OnHashContainer(TvsResultCallbacks* self, const TvsCatalogHashSet* container);

private:
    static VerificationResultHandlerImpl* Of(TvsResultCallbacks* self) noexcept {
        return reinterpret_cast<VerificationResultHandlerImpl*>(self);
    }
    using ChainEntry = TvsResult (*TvsResultCallbackTable::*)(TvsResultCallbacks*, const TvsList*);
    // Entries 6 to 9: the chain's lines, then the collector's entry of the same number.
    static TvsResult ForwardChain(TvsResultCallbacks* self, const TvsList* chain, const char* label,
                                  ChainEntry entry);
    // "<label> chain has n certificates:" and one line per certificate.
    static void LogCertificateChain(oru::ITracer* tracer, const TvsList* chain, const char* label);
    const TvsResultCallbackTable& Collector() const noexcept { return *m_status.callbacks.table; }
    TvsResultCallbacks* CollectorRecord() noexcept { return &m_status.callbacks; }

    // The core reads the table through the handler's address: it stays the first member.
    TvsResultCallbacks m_callbacks;
    oru::objptr_t<oru::ITracer> m_tracer;
    TvsVerificationStatus m_status;
};

static_assert(std::is_standard_layout_v<VerificationResultHandlerImpl>,
              "the core reaches the handler through its first member");

} // namespace crypto::tvs::common_objects
