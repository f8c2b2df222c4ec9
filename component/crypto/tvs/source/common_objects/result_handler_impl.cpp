/*
 * Stands between the verification core and a result collector: callbacks write their arguments to
 * the tracer and then pass them on unchanged. The constructor hands the core a table of static
 * functions, and each of them finds its object again through Of(self); if that gives null, the
 * call ends before anything is traced or forwarded. Tracing comes before forwarding, except in the
 * two IsNext questions, where the collector's answer is itself what is traced. Once the argument
 * checks pass, the return value is the collector's, whatever happened to the trace. Result reads
 * the outcome from m_status.
 */
#include "common_objects/result_handler_impl.h"

#include "common_objects/printers.h"
#include "tvs/tvs_certificate.h"
#include "tvs/tvs_cms.h"
#include "tvs/tvs_list.h"
#include "tvs/tvs_result_codes.h"
#include "tvs/tvs_revocation.h"
#include "tvs/tvs_trace.h"
#include "tvs/tvs_verifier.h"

namespace crypto::tvs::common_objects {

namespace {

// Levels for TVS_TRACE_LINE. The error level is used for failed database loads, unreadable
// database information and certificates that could not be parsed; the other callbacks trace at
// info.
constexpr std::uint32_t info = 700;
constexpr std::uint32_t error = 300;

using trace::TvsTraceLine;

// The temporary string lives only until the end of the return statement, so Text has to be done
// with its characters by then. Like the helpers below, this returns the line it was given, which
// lets callers nest it inside a chain of Text calls.
TvsTraceLine& Flags(TvsTraceLine& line, std::uint32_t flags) {
    return line.Text(PrintStatusFlags(flags).c_str());
}

// Goes around the wrapper and writes to the underlying trace line, then returns the wrapper. Text
// added before and after the call therefore keeps its place.
TvsTraceLine& Hex(TvsTraceLine& line, const std::uint8_t* bytes, std::uint32_t length) {
    PrintHexBytes(line.Line(), bytes, length);
    return line;
}

TvsTraceLine& Oid(TvsTraceLine& line, const TvsSlice& oid, int form) {
    PrintObjectId(line.Line(), oid, form);
    return line;
}

// The fixed 1 is the purpose form, so certificate purposes appear here with long names, while the
// callbacks that call Oid ask for form 0, the short one.
TvsTraceLine& Certificate(TvsTraceLine& line, const TvsCertificateRecord& certificate) {
    PrintCertificate(line.Line(), certificate, 1);
    return line;
}

TvsTraceLine& Algorithm(TvsTraceLine& line, std::uint32_t algorithm) {
    PrintHashAlgorithm(line.Line(), algorithm);
    return line;
}

} // namespace

// One constant table serves all handlers, since its functions keep no state and find their object
// through self. The initialiser is positional: an entry must stand at the place of its field in
// TvsResultCallbackTable. Two neighbours of the same type, such as the complete and incomplete
// chain callbacks, could be swapped without any complaint from the compiler. The name Reset is
// overloaded, and the field's type picks the static version.
VerificationResultHandlerImpl::VerificationResultHandlerImpl(oru::ITracer* tracer) noexcept
    : m_tracer(tracer) {
    static const TvsResultCallbackTable table = {
        OnVerifierCreated,
        OnRevocationCheckerCreated,
        OnContentProcessed,
        OnHashFound,
        OnSignerInfoStarted,
        OnCertificateSignCheckFailure,
        OnContentChainComplete,
        OnContentChainIncomplete,
        OnTimestampChainComplete,
        OnTimestampChainIncomplete,
        OnValidatedContentChain,
        OnValidatedTimestampChain,
        OnSignerInfoChecked,
        IsNextSignerInfoRequired,
        OnSignedDataStarted,
        OnSignedDataChecked,
        IsNextSignedDataRequired,
        OnEmbeddedSignatureChecked,
        OnFinalResult,
        Reset,
        OnRevocationDbLoad,
        OnFileFormat,
        OnRdbLoadFailed,
        OnCertificateParsingFailed,
        OnAdditionalContent,
        OnHashContainer,
    };
    m_callbacks.table = &table;
    // The status is initialised before Reset, because Reset already calls into the collector.
    TvsVerificationStatusInit(&m_status);
    Reset();
}

// Uses the member Reset, so the collector is reset one last time without the trace line that the
// static callback would write.
VerificationResultHandlerImpl::~VerificationResultHandlerImpl() {
    Reset();
}

// Resets through the collector only; the tracer and the callback table stay as they are, so the
// handler can be used for another verification.
void VerificationResultHandlerImpl::Reset() noexcept {
    Collector().Reset(CollectorRecord());
}

// Starts from a zeroed result, so a field that the call does not set reads as 0 and not as stack
// contents. The status itself is only read, which the const pointer enforces.
TvsVerificationResult VerificationResultHandlerImpl::Result() const noexcept {
    TvsVerificationResult result{};
    TvsVerificationStatusGetResult(&m_status, &result);
    return result;
}

// Traces one summary line and one line per trusted root, then forwards. The summary shows count as
// it was received, even if roots is null and no root lines follow.
TvsResult VerificationResultHandlerImpl::OnVerifierCreated(TvsResultCallbacks* self,
                                                           const TvsCertificateEntry* roots,
                                                           std::uint32_t count,
                                                           TvsRevocationChecker* checker) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    // The inner block ends the life of the summary line before the loop declares its own, so two
    // trace lines are not open at once.
    oru::ITracer* tracer = h->m_tracer.get();
    {
        TVS_TRACE_LINE(line, tracer, info);
        if (line)
            line.Text("Created New Verifier, RevocationCheckerObject=")
                .Address(checker)
                .Text(", TrustedRootsCount=")
                .Unsigned(count)
                .Commit();
    }
    // The null test is part of the loop condition: with roots null and count 3 the body does not
    // run, and the collector still receives both values as they came.
    for (std::uint32_t i = 0; roots && i < count; ++i) {
        TVS_TRACE_LINE(line, tracer, info);
        if (line)
            Certificate(line.Text("  Trusted Root #").Unsigned(i).Text(" "), roots[i].record).Commit();
    }
    return h->Collector().OnVerifierCreated(h->CollectorRecord(), roots, count, checker);
}

// Follows OnVerifierCreated, but the entries refer to their roots by pointer, so a single root may
// be absent.
TvsResult VerificationResultHandlerImpl::OnRevocationCheckerCreated(TvsResultCallbacks* self,
                                                                    const TvsRevocationCheckerEntry* entries,
                                                                    std::uint32_t count) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    oru::ITracer* tracer = h->m_tracer.get();
    {
        TVS_TRACE_LINE(line, tracer, info);
        if (line)
            line.Text("Created New Revocation Checker, trustAnchorsCount=").Unsigned(count).Commit();
    }
    for (std::uint32_t i = 0; entries && i < count; ++i) {
        TVS_TRACE_LINE(line, tracer, info);
        if (!line)
            continue;
        line.Text("  Trusted Root #").Unsigned(i);
        // An absent root keeps its number and is shown as "<nullptr>", so the numbers in the trace
        // match the indexes of the array.
        if (entries[i].root)
            Certificate(line.Text(" "), entries[i].root->record);
        else
            line.Text(" <nullptr>");
        line.Commit();
    }
    return h->Collector().OnRevocationCheckerCreated(h->CollectorRecord(), entries, count);
}

// Splits its report over two lines, sizes and purpose first, digests second. The collector gets
// the original pointers and lengths, not the adjusted ones used for printing.
TvsResult VerificationResultHandlerImpl::OnContentProcessed(
    TvsResultCallbacks* self, std::uint64_t checked_content_size, std::uint64_t container_size,
    std::uint64_t entire_size, TvsHashAlgorithm hash, std::uint32_t digest_size,
    const std::uint8_t* checked_digest, const std::uint8_t* entire_digest, const std::uint8_t* purpose,
    std::uint32_t purpose_length) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    oru::ITracer* tracer = h->m_tracer.get();
    {
        TVS_TRACE_LINE(line, tracer, info);
        if (line) {
            line.Text("checkedContentSize=")
                .Unsigned(checked_content_size)
                .Text(", signatureContainerSize=")
                .Unsigned(container_size)
                .Text(", entireContentSize=")
                .Unsigned(entire_size)
                .Text(", purpose='");
            // A null purpose is given length 0, which prints as an empty pair of quotes.
            Oid(line, TvsSlice{purpose, purpose ? purpose_length : 0}, 0).Text("'").Commit();
        }
    }
    {
        TVS_TRACE_LINE(line, tracer, info);
        if (line) {
            Algorithm(line.Text("digest="), hash).Text(", digestSize=").Unsigned(digest_size);
            // Both digests share digest_size, but either pointer may be null. With digest_size 32
            // and no entire digest, the first is printed as 64 hexadecimal digits and the second
            // as an empty pair of quotes.
            Hex(line.Text(", checkedContentDigest='"), checked_digest, checked_digest ? digest_size : 0)
                .Text("'");
            Hex(line.Text(", entireContentDigest='"), entire_digest, entire_digest ? digest_size : 0)
                .Text("'");
            line.Commit();
        }
    }
    return h->Collector().OnContentProcessed(h->CollectorRecord(), checked_content_size, container_size,
                                             entire_size, hash, digest_size, checked_digest, entire_digest,
                                             purpose, purpose_length);
}

// A null entry only suppresses the text; the collector is still called with it and decides what
// that means.
TvsResult VerificationResultHandlerImpl::OnHashFound(TvsResultCallbacks* self, const TvsCatalogEntry* entry,
                                                     std::uint32_t flags) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    TVS_TRACE_LINE(line, h->m_tracer.get(), info);
    if (line && entry) {
        Hex(line.Text("leafSerial="), entry->signer_serial.data, entry->signer_serial.length);
        Hex(line.Text(", rootSerial="), entry->root_serial.data, entry->root_serial.length);
        // The purposes come as a temporary standard string that lasts until the end of this
        // statement. They use long names, as PrintPurposeList has no short form.
        line.Text(", purposes=").Text(PrintPurposeList(entry->purposes, entry->purpose_count).c_str());
        Flags(line.Text(", contentFlags="), entry->chain_flags);
        Flags(line.Text(", timestampFlags="), entry->timestamp_flags);
        Flags(line.Text(", hashFlags="), flags).Commit();
    }
    return h->Collector().OnHashFound(h->CollectorRecord(), entry, flags);
}

// Names both algorithms in the short form. As in OnHashFound, a null signer_info is not traced but
// is still forwarded.
TvsResult VerificationResultHandlerImpl::OnSignerInfoStarted(TvsResultCallbacks* self,
                                                             const TvsSignerInfo* signer_info) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    TVS_TRACE_LINE(line, h->m_tracer.get(), info);
    if (line && signer_info) {
        Oid(line.Text("digestAlgorithm="), signer_info->digest_algorithm.identifier, 0);
        Oid(line.Text(", signatureAlgorithm="), signer_info->signature_algorithm.identifier, 0).Commit();
    }
    return h->Collector().OnSignerInfoStarted(h->CollectorRecord(), signer_info);
}

// Stricter than the callbacks above: a null child or parent is refused here, before the trace and
// without calling the collector.
TvsResult VerificationResultHandlerImpl::OnCertificateSignCheckFailure(TvsResultCallbacks* self,
                                                                       const TvsCertificateRecord* child,
                                                                       const TvsCertificateRecord* parent) {
    auto* h = Of(self);
    if (!h || !child || !parent)
        return tvsErrInvalidArgument;
    TVS_TRACE_LINE(line, h->m_tracer.get(), info);
    // The inner call runs first and writes the child; the line it returns then takes the parent's
    // label and the parent. Reversing the nesting would put the certificates under the wrong
    // labels.
    if (line)
        Certificate(Certificate(line.Text("child="), *child).Text(", parentCandidate="), *parent).Commit();
    return h->Collector().OnCertificateSignCheckFailure(h->CollectorRecord(), child, parent);
}

// Writes a heading with the count, then one line per certificate in list order. The label starts
// the heading, for example "Complete content chain has 3 certificates:". A null chain is reported
// as 0 certificates and has no further lines.
void VerificationResultHandlerImpl::LogCertificateChain(oru::ITracer* tracer, const TvsList* chain,
                                                        const char* label) {
    {
        TVS_TRACE_LINE(line, tracer, info);
        if (line)
            line.Text(label)
                .Text(" chain has ")
                .Unsigned(chain ? chain->count : 0)
                .Text(" certificates:")
                .Commit();
    }
    if (!chain)
        return;
    std::uint32_t i = 0;
    // The end is compared with TvsListEnd, not with null. The number advances in the loop header,
    // so a node without an element is skipped but still uses up its number: if the second of three
    // is empty, the trace shows #0 and #2.
    for (const TvsListNode* n = TvsListFirst(chain); n != TvsListEnd(chain); n = n->next, ++i) {
        TVS_TRACE_LINE(line, tracer, info);
        if (line && n->element)
            Certificate(line.Text("#").Unsigned(i).Text(" "),
                        *static_cast<const TvsCertificateRecord*>(n->element))
                .Commit();
    }
}

// Shared body of the four chain callbacks. The entry parameter is a pointer to a member of the
// callback table, so it selects which of the collector's functions is called; only fields taking a
// record and a chain fit its type.
TvsResult VerificationResultHandlerImpl::ForwardChain(TvsResultCallbacks* self, const TvsList* chain,
                                                      const char* label, ChainEntry entry) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    LogCertificateChain(h->m_tracer.get(), chain, label);
    return (h->Collector().*entry)(h->CollectorRecord(), chain);
}

// The label and the table field have to be changed together: the label decides what the trace
// says, the field what the collector is told, and nothing checks that they agree.
TvsResult VerificationResultHandlerImpl::OnContentChainComplete(TvsResultCallbacks* self,
                                                                const TvsList* chain) {
    return ForwardChain(self, chain, "Complete content", &TvsResultCallbackTable::OnContentChainComplete);
}

TvsResult VerificationResultHandlerImpl::OnContentChainIncomplete(TvsResultCallbacks* self,
                                                                  const TvsList* chain) {
    return ForwardChain(self, chain, "Incomplete content", &TvsResultCallbackTable::OnContentChainIncomplete);
}

TvsResult VerificationResultHandlerImpl::OnTimestampChainComplete(TvsResultCallbacks* self,
                                                                  const TvsList* chain) {
    return ForwardChain(self, chain, "Complete timestamp", &TvsResultCallbackTable::OnTimestampChainComplete);
}

// An incomplete chain goes the same way as a complete one and is not treated as an error here, so
// its certificates are listed at the info level too.
TvsResult VerificationResultHandlerImpl::OnTimestampChainIncomplete(TvsResultCallbacks* self,
                                                                    const TvsList* chain) {
    return ForwardChain(self, chain, "Incomplete timestamp",
                        &TvsResultCallbackTable::OnTimestampChainIncomplete);
}

// Only the flags are traced. The certificates are not listed again, though the chain itself is
// passed to the collector.
TvsResult VerificationResultHandlerImpl::OnValidatedContentChain(TvsResultCallbacks* self,
                                                                 const TvsList* chain, std::uint32_t flags) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    TVS_TRACE_LINE(line, h->m_tracer.get(), info);
    if (line)
        Flags(line.Text("Content chain validated with flags="), flags).Commit();
    return h->Collector().OnValidatedContentChain(h->CollectorRecord(), chain, flags);
}

// Same steps as for the content chain, with a separate collector entry, so the flags of the two
// chains are reported apart.
TvsResult VerificationResultHandlerImpl::OnValidatedTimestampChain(TvsResultCallbacks* self,
                                                                   const TvsList* chain,
                                                                   std::uint32_t flags) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    TVS_TRACE_LINE(line, h->m_tracer.get(), info);
    if (line)
        Flags(line.Text("Timestamp chain validated with flags="), flags).Commit();
    return h->Collector().OnValidatedTimestampChain(h->CollectorRecord(), chain, flags);
}

// Traces the time and three separate status words; signer_info is forwarded without being looked
// at.
TvsResult VerificationResultHandlerImpl::OnSignerInfoChecked(
    TvsResultCallbacks* self, const TvsSignerInfo* signer_info, std::uint64_t signing_time,
    std::uint32_t content_flags, std::uint32_t timestamp_flags, std::uint32_t signer_info_flags) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    TVS_TRACE_LINE(line, h->m_tracer.get(), info);
    if (line) {
        line.Text("signingTime=");
        // PrintTime writes straight into the underlying line, between two Text calls. A time with
        // no calendar date still leaves a trace, as its raw count.
        PrintTime(line.Line(), signing_time);
        Flags(line.Text(", contentFlags="), content_flags);
        Flags(line.Text(", timestampFlags="), timestamp_flags);
        Flags(line.Text(", signerInfoFlags="), signer_info_flags).Commit();
    }
    return h->Collector().OnSignerInfoChecked(h->CollectorRecord(), signer_info, signing_time, content_flags,
                                              timestamp_flags, signer_info_flags);
}

// The return value is a yes or no, so a missing handler is answered with 0, which stops the loop
// over signer infos. An error code would not do here: it is nonzero and would read as yes.
TvsResult VerificationResultHandlerImpl::IsNextSignerInfoRequired(TvsResultCallbacks* self) {
    auto* h = Of(self);
    if (!h)
        return 0;
    // The collector is asked once, before the trace line, and the stored answer is both traced and
    // returned. Asking again for the trace could give a different answer or change the collector's
    // state.
    const TvsResult answer = h->Collector().IsNextSignerInfoRequired(h->CollectorRecord());
    TVS_TRACE_LINE(line, h->m_tracer.get(), info);
    if (line)
        line.Text("Is next signer info required: ")
            .Text(answer ? "Yes" : "No (stopping SignedData verification)")
            .Commit();
    return answer;
}

// Either list may be null and then counts as 0 in the trace. A null signed_data writes no text but
// still reaches the collector.
TvsResult VerificationResultHandlerImpl::OnSignedDataStarted(TvsResultCallbacks* self,
                                                             const TvsSignedData* signed_data) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    TVS_TRACE_LINE(line, h->m_tracer.get(), info);
    if (line && signed_data)
        line.Text("certificatesCount=")
            .Unsigned(signed_data->certificates ? signed_data->certificates->count : 0)
            .Text(", signerInfosCount=")
            .Unsigned(signed_data->signer_infos ? signed_data->signer_infos->count : 0)
            .Commit();
    return h->Collector().OnSignedDataStarted(h->CollectorRecord(), signed_data);
}

// Reports the status word for the signed data as a whole; the data pointer is only passed along.
TvsResult VerificationResultHandlerImpl::OnSignedDataChecked(TvsResultCallbacks* self,
                                                             const TvsSignedData* signed_data,
                                                             std::uint32_t flags) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    TVS_TRACE_LINE(line, h->m_tracer.get(), info);
    if (line)
        Flags(line.Text("signedDataFlags="), flags).Commit();
    return h->Collector().OnSignedDataChecked(h->CollectorRecord(), signed_data, flags);
}

// Works like IsNextSignerInfoRequired one level up: a 0, also given for a missing handler, ends
// the verification of the payload and not just of one SignedData.
TvsResult VerificationResultHandlerImpl::IsNextSignedDataRequired(TvsResultCallbacks* self) {
    auto* h = Of(self);
    if (!h)
        return 0;
    const TvsResult answer = h->Collector().IsNextSignedDataRequired(h->CollectorRecord());
    TVS_TRACE_LINE(line, h->m_tracer.get(), info);
    if (line)
        line.Text("Is next signed data required: ")
            .Text(answer ? "Yes" : "No (stopping payload verification)")
            .Commit();
    return answer;
}

// Receives nothing but a status word, so the trace line and the collector's call carry the same
// information.
TvsResult VerificationResultHandlerImpl::OnEmbeddedSignatureChecked(TvsResultCallbacks* self,
                                                                    std::uint32_t flags) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    TVS_TRACE_LINE(line, h->m_tracer.get(), info);
    if (line)
        Flags(line.Text("embeddedSignatureFlags="), flags).Commit();
    return h->Collector().OnEmbeddedSignatureChecked(h->CollectorRecord(), flags);
}

// Any nonzero value is traced as "trusted", but the collector receives the number itself, not one
// reduced to 0 or 1.
TvsResult VerificationResultHandlerImpl::OnFinalResult(TvsResultCallbacks* self, int trusted) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    TVS_TRACE_LINE(line, h->m_tracer.get(), info);
    if (line)
        line.Text("finalResult=").Text(trusted ? "trusted" : "untrusted").Commit();
    return h->Collector().OnFinalResult(h->CollectorRecord(), trusted);
}

// The table's entry for a reset. It commits a line without adding text to it, then calls the
// member Reset, which does the work; the empty argument list is what selects that overload instead
// of this function again.
void VerificationResultHandlerImpl::Reset(TvsResultCallbacks* self) {
    auto* h = Of(self);
    if (!h)
        return;
    TVS_TRACE_LINE(line, h->m_tracer.get(), info);
    if (line)
        line.Commit();
    h->Reset();
}

// Reads the database's identity only for the trace. Whether that succeeds has no effect on the
// collector, which gets the database pointer in both cases and supplies the return value.
TvsResult VerificationResultHandlerImpl::OnRevocationDbLoad(TvsResultCallbacks* self,
                                                            const TvsRevocationDb* database) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    const std::uint8_t* id = nullptr;
    std::uint32_t id_length = 0;
    std::uint64_t issued = 0;
    // The magic is compared before the library is asked, so a null pointer or some other structure
    // becomes an invalid argument without a call to TvsRevocationGetDbInfo.
    const TvsResult rc = database && database->magic == tvsRevocationDbMagic
                             ? TvsRevocationGetDbInfo(database, &id, &id_length, &issued)
                             : tvsErrInvalidArgument;
    // Codes of 0 and above count as success. Only on this branch are id, id_length and issued
    // used, as they may still hold their starting values otherwise.
    if (rc >= 0) {
        TVS_TRACE_LINE(line, h->m_tracer.get(), info);
        if (line) {
            Hex(line.Text("Loaded revocation database for hierarchy="), id, id_length).Text(", issuedDate=");
            PrintTime(line.Line(), issued);
            line.Commit();
        }
    } else {
        TVS_TRACE_LINE(line, h->m_tracer.get(), error);
        if (line) {
            line.Text("TvsRevocationGetDbInfo() failed: ");
            // Eight digits cover the 32 bits exactly. The conversion to unsigned makes the shifts
            // bring in zeros, and filling from the last place keeps leading zeros: -2 gives
            // "fffffffe" and 5 would give "00000005".
            char digits[8];
            auto value = static_cast<std::uint32_t>(rc);
            for (int i = 7; i >= 0; --i, value >>= 4)
                digits[i] = "0123456789abcdef"[value & 0xF];
            // The length is passed explicitly because the array has no terminating zero.
            line.Text(digits, 8).Commit();
        }
    }
    return h->Collector().OnRevocationDbLoad(h->CollectorRecord(), database);
}

// The format is traced by name, or as "Unexpected:" and its number for a value outside the name
// table; the collector gets the value either way.
TvsResult VerificationResultHandlerImpl::OnFileFormat(TvsResultCallbacks* self, TvsFileFormat format) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    TVS_TRACE_LINE(line, h->m_tracer.get(), info);
    if (line)
        line.Text("fileFormat=").Text(PrintFileFormat(format).c_str()).Commit();
    return h->Collector().OnFileFormat(h->CollectorRecord(), format);
}

// Returns nothing, so a missing handler simply ends the call and the failure cannot be reported
// back.
void VerificationResultHandlerImpl::OnRdbLoadFailed(TvsResultCallbacks* self, const char* message,
                                                    const std::uint8_t* hierarchy_id,
                                                    std::uint32_t hierarchy_id_length, std::uint32_t index,
                                                    TvsResult result) {
    auto* h = Of(self);
    if (!h)
        return;
    TVS_TRACE_LINE(line, h->m_tracer.get(), error);
    if (line) {
        // The message and the serial number are optional, and each brings its own separator. With
        // both absent the line starts directly at "Database Index=", with no stray space or comma.
        if (message)
            line.Text(message).Text(" ");
        if (hierarchy_id && hierarchy_id_length)
            Hex(line.Text("Root Serial Number="), hierarchy_id, hierarchy_id_length).Text(", ");
        line.Text("Database Index=")
            .Unsigned(index)
            .Text(", Operation Result=")
            .Tvs(result)
            .Text(".")
            .Commit();
    }
    h->Collector().OnRdbLoadFailed(h->CollectorRecord(), message, hierarchy_id, hierarchy_id_length, index,
                                   result);
}

// The whole encoding is written in hexadecimal, two digits per byte, without the shortening used
// for additional content. A certificate of 1000 bytes therefore asks for 2000 characters.
TvsResult VerificationResultHandlerImpl::OnCertificateParsingFailed(TvsResultCallbacks* self,
                                                                    std::uint32_t index,
                                                                    const std::uint8_t* der,
                                                                    std::uint32_t size) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    TVS_TRACE_LINE(line, h->m_tracer.get(), error);
    if (line)
        Hex(line.Text("Failed to parse certificate #")
                .Unsigned(index)
                .Text(" size=")
                .Unsigned(size)
                .Text(", Data="),
            der, size)
            .Text(".")
            .Commit();
    return h->Collector().OnCertificateParsingFailed(h->CollectorRecord(), index, der, size);
}

// Traces the extra content on one line and the two original digests on a second, then forwards
// everything in full.
TvsResult VerificationResultHandlerImpl::OnAdditionalContent(
    TvsResultCallbacks* self, const std::uint8_t* content, std::uint32_t length, TvsHashAlgorithm hash,
    std::uint32_t digest_size, const std::uint8_t* checked_digest, const std::uint8_t* entire_digest) {
    auto* h = Of(self);
    if (!h)
        return tvsErrInvalidArgument;
    oru::ITracer* tracer = h->m_tracer.get();
    {
        TVS_TRACE_LINE(line, tracer, info);
        if (line) {
            line.Text("AdditionalContent=[");
            // Long content is shortened in the trace only: of 600 bytes, the first 512 and the
            // last 16 are shown and the 72 between them are left out.
            PrintSizedBytes(line.Line(), content, length);
            line.Text("]").Commit();
        }
    }
    {
        TVS_TRACE_LINE(line, tracer, info);
        if (line) {
            Algorithm(line.Text("digest="), hash).Text(", digestSize=").Unsigned(digest_size);
            // A null digest is printed with length 0, so digest_size may be nonzero while one or
            // both digests are absent.
            Hex(line.Text(", originalCheckedContentDigest="), checked_digest,
                checked_digest ? digest_size : 0);
            Hex(line.Text(", originalEntireContentDigest="), entire_digest, entire_digest ? digest_size : 0);
            line.Text(".").Commit();
        }
    }
    return h->Collector().OnAdditionalContent(h->CollectorRecord(), content, length, hash, digest_size,
                                              checked_digest, entire_digest);
}

// The container is required, because its hash and count are read for the trace; a null one is
// refused before the collector is called. Only the number of items is traced, not the hashes
// themselves.
TvsResult VerificationResultHandlerImpl::OnHashContainer(TvsResultCallbacks* self,
                                                         const TvsCatalogHashSet* container) {
    auto* h = Of(self);
    if (!h || !container)
        return tvsErrInvalidArgument;
    TVS_TRACE_LINE(line, h->m_tracer.get(), info);
    if (line)
        Algorithm(line.Text("digestAlgorithm="), container->hash)
            .Text(", hashItemsSize=")
            .Unsigned(container->count)
            .Commit();
    return h->Collector().OnHashContainer(h->CollectorRecord(), container);
}

} // namespace crypto::tvs::common_objects
