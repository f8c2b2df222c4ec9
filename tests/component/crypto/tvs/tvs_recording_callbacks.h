// A result callbacks table for the tests: it forwards every entry to the core's status collector, as
// the object layer's result handler does, and records which entries were called, in order, as short
// words (see Word below). One entry can be made to fail with a chosen result.
#pragma once

#include "tvs/tvs_callbacks.h"
#include "tvs/tvs_revocation.h"
#include "tvs/tvs_verifier.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvs_test {

// A test hands Callbacks() to the code it drives. Each call arrives with a pointer to the record
// in m_header, from which Self finds the recorder; Note then logs the word and decides between the
// chosen failure and forwarding to the collector in m_status. Afterwards the test reads Seen() for
// the order of calls and Result() for what the collector concluded. The object must outlive each
// use of the pointer from Callbacks().
class RecordingCallbacks {
public:
    // The words, by entry number.
    static const char* Word(int entry) {
        // The position of a word is its entry number, which is also the entry's position in the
        // table below and the number passed to Note. An entry added in the middle shifts all
        // three. The index is not checked, so it must be from 0 to 25.
        static const char* const words[] = {"created", "checker", "proc",  "hash", "si+", "link!", "cc+",
                                            "cc-",     "tc+",     "tc-",   "cv",   "tv",  "si=",   "si?",
                                            "sd+",     "sd=",     "sd?",   "emb",  "fin", "reset", "rdb",
                                            "fmt",     "rdb!",    "root!", "add",  "set"};
        return words[entry];
    }

    RecordingCallbacks() {
        // Both fields must be set before Callbacks() is used: the table leads a caller to the
        // functions here, and the owner leads those functions back to this object.
        m_header.callbacks.table = &table;
        m_header.owner = this;
        TvsVerificationStatusInit(&m_status);
    }
    // A copied header would still name the original as its owner, so calls made through the copy
    // would be recorded in the wrong object.
    RecordingCallbacks(const RecordingCallbacks&) = delete;
    RecordingCallbacks& operator=(const RecordingCallbacks&) = delete;

    TvsResultCallbacks* Callbacks() { return &m_header.callbacks; }
    // The reference is to the live collector, so it changes with later calls, unlike the snapshot
    // that Result() returns.
    TvsVerificationStatus& Status() { return m_status; }
    TvsVerificationResult Result() const {
        // Zeroed first, so that fields the collector does not fill have a definite value.
        TvsVerificationResult r{};
        TvsVerificationStatusGetResult(&m_status, &r);
        return r;
    }
    // The words seen, separated by blanks.
    std::string Seen() const {
        // With the words created, cc+3 and fin1 recorded, this gives "created cc+3 fin1"; with
        // none it gives an empty string.
        std::string out;
        for (const std::string& w : seen)
            out += (out.empty() ? "" : " ") + w;
        return out;
    }
    void Clear() {
        // Only the words and the collector's status start afresh. The reports, refused indexes,
        // digests, sizes and the chosen failure keep their values, so a test that reuses the
        // object must reset those itself.
        seen.clear();
        TvsVerificationStatusInit(&m_status);
    }

    // A word may carry a suffix: the chain length for cc+, cc-, tc+ and tc-, 0 or 1 for fin, and
    // the format number for fmt.
    std::vector<std::string> seen;
    // Reports of OnRdbLoadFailed: "message|id hex|index|result".
    std::vector<std::string> rdb_failures;
    // Indexes given to OnCertificateParsingFailed.
    std::vector<std::uint32_t> refused_roots;
    // The digests and sizes of the last OnContentProcessed.
    std::vector<std::uint8_t> digest_before_block, digest_whole;
    std::uint64_t checked_size = 0, container_size = 0, total_size = 0;
    // The entry that fails (-1: none) and its result.
    int fail_entry = -1;
    // Answered as it stands, whatever its sign, in place of forwarding. It has no effect on the
    // entries that return nothing, 19 and 22.
    TvsResult fail_result = -100;
    // Every OnRevocationDbLoad answers this.
    TvsResult rdb_answer = 0;

private:
    // The callbacks must remain the first member: Self casts a pointer to them into a pointer to
    // the whole header, which is valid only while both share one address.
    struct Header {
        TvsResultCallbacks callbacks;
        RecordingCallbacks* owner;
    };

    static RecordingCallbacks* Self(TvsResultCallbacks* record) {
        // Works only for a record that lies inside a Header, such as the one Callbacks() returns.
        // The collector's own record must not be passed here.
        return reinterpret_cast<Header*>(record)->owner;
    }
    TvsResultCallbacks* Collector() { return &m_status.callbacks; }
    // Functions taken from this table must be called with Collector() as their record, so that
    // they work on m_status and not on the recorder's header.
    const TvsResultCallbackTable& Forward() const { return *m_status.callbacks.table; }

    // Records the word and answers the failure when this entry is the one to fail.
    bool Note(int entry, const std::string& suffix = "") {
        // The word is logged before the decision, so a failing entry still appears in the
        // sequence. The number is compared without the suffix: an entry fails whatever chain
        // length or format it is given.
        seen.push_back(Word(entry) + suffix);
        return entry == fail_entry;
    }

    static TvsResult OnVerifierCreated(TvsResultCallbacks* r, const TvsCertificateEntry* roots,
                                       std::uint32_t n, TvsRevocationChecker* c) {
        RecordingCallbacks* s = Self(r);
        // The pattern of most entries: when Note picks this entry, the collector is not called and
        // its status keeps no trace of the call; otherwise its answer is passed back unchanged.
        return s->Note(0) ? s->fail_result : s->Forward().OnVerifierCreated(s->Collector(), roots, n, c);
    }
    static TvsResult OnRevocationCheckerCreated(TvsResultCallbacks* r, const TvsRevocationCheckerEntry* e,
                                                std::uint32_t n) {
        RecordingCallbacks* s = Self(r);
        return s->Note(1) ? s->fail_result : s->Forward().OnRevocationCheckerCreated(s->Collector(), e, n);
    }
    static TvsResult OnContentProcessed(TvsResultCallbacks* r, std::uint64_t checked, std::uint64_t container,
                                        std::uint64_t total, TvsHashAlgorithm hash, std::uint32_t length,
                                        const std::uint8_t* before, const std::uint8_t* whole,
                                        const std::uint8_t* purpose, std::uint32_t purpose_length) {
        RecordingCallbacks* s = Self(r);
        // Everything is copied before Note, so the values are there even when this entry is made
        // to fail, and the digests stay readable after the caller's buffers are gone. Both
        // pointers must give length readable bytes.
        s->digest_before_block.assign(before, before + length);
        s->digest_whole.assign(whole, whole + length);
        s->checked_size = checked;
        s->container_size = container;
        s->total_size = total;
        return s->Note(2) ? s->fail_result
                          : s->Forward().OnContentProcessed(s->Collector(), checked, container, total, hash,
                                                            length, before, whole, purpose, purpose_length);
    }
    static TvsResult OnHashFound(TvsResultCallbacks* r, const TvsCatalogEntry* e, std::uint32_t flags) {
        RecordingCallbacks* s = Self(r);
        return s->Note(3) ? s->fail_result : s->Forward().OnHashFound(s->Collector(), e, flags);
    }
    static TvsResult OnSignerInfoStarted(TvsResultCallbacks* r, const TvsSignerInfo* si) {
        RecordingCallbacks* s = Self(r);
        return s->Note(4) ? s->fail_result : s->Forward().OnSignerInfoStarted(s->Collector(), si);
    }
    static TvsResult OnCertificateSignCheckFailure(TvsResultCallbacks* r, const TvsCertificateRecord* c,
                                                   const TvsCertificateRecord* i) {
        RecordingCallbacks* s = Self(r);
        return s->Note(5) ? s->fail_result : s->Forward().OnCertificateSignCheckFailure(s->Collector(), c, i);
    }
    // One body serves the four chain entries. Member selects the field of the collector's table to
    // forward to, and Entry the word; the two are set together in the table below and must name
    // the same entry.
    template <int Entry, TvsResult (*TvsResultCallbackTable::*Member)(TvsResultCallbacks*, const TvsList*)>
    static TvsResult OnChain(TvsResultCallbacks* r, const TvsList* chain) {
        RecordingCallbacks* s = Self(r);
        // The count is read before anything is forwarded, so the chain must not be null. A chain
        // of three certificates for entry 6 is recorded as "cc+3".
        return s->Note(Entry, std::to_string(chain->count)) ? s->fail_result
                                                            : (s->Forward().*Member)(s->Collector(), chain);
    }
    // The same scheme for the two entries that also take flags. The chain is only passed on here,
    // and neither its length nor the flags enter the word.
    template <int Entry, TvsResult (*TvsResultCallbackTable::*Member)(TvsResultCallbacks*, const TvsList*,
                                                                      std::uint32_t)>
    static TvsResult OnValidated(TvsResultCallbacks* r, const TvsList* chain, std::uint32_t flags) {
        RecordingCallbacks* s = Self(r);
        return s->Note(Entry) ? s->fail_result : (s->Forward().*Member)(s->Collector(), chain, flags);
    }
    static TvsResult OnSignerInfoChecked(TvsResultCallbacks* r, const TvsSignerInfo* si, std::uint64_t t,
                                         std::uint32_t c, std::uint32_t ts, std::uint32_t f) {
        RecordingCallbacks* s = Self(r);
        return s->Note(12) ? s->fail_result
                           : s->Forward().OnSignerInfoChecked(s->Collector(), si, t, c, ts, f);
    }
    static TvsResult IsNextSignerInfoRequired(TvsResultCallbacks* r) {
        RecordingCallbacks* s = Self(r);
        return s->Note(13) ? s->fail_result : s->Forward().IsNextSignerInfoRequired(s->Collector());
    }
    static TvsResult OnSignedDataStarted(TvsResultCallbacks* r, const TvsSignedData* sd) {
        RecordingCallbacks* s = Self(r);
        return s->Note(14) ? s->fail_result : s->Forward().OnSignedDataStarted(s->Collector(), sd);
    }
    static TvsResult OnSignedDataChecked(TvsResultCallbacks* r, const TvsSignedData* sd, std::uint32_t f) {
        RecordingCallbacks* s = Self(r);
        return s->Note(15) ? s->fail_result : s->Forward().OnSignedDataChecked(s->Collector(), sd, f);
    }
    static TvsResult IsNextSignedDataRequired(TvsResultCallbacks* r) {
        RecordingCallbacks* s = Self(r);
        return s->Note(16) ? s->fail_result : s->Forward().IsNextSignedDataRequired(s->Collector());
    }
    static TvsResult OnEmbeddedSignatureChecked(TvsResultCallbacks* r, std::uint32_t f) {
        RecordingCallbacks* s = Self(r);
        return s->Note(17) ? s->fail_result : s->Forward().OnEmbeddedSignatureChecked(s->Collector(), f);
    }
    static TvsResult OnFinalResult(TvsResultCallbacks* r, int trusted) {
        RecordingCallbacks* s = Self(r);
        // Any nonzero value is recorded as "fin1", while the collector receives the original
        // number.
        return s->Note(18, trusted ? "1" : "0") ? s->fail_result
                                                : s->Forward().OnFinalResult(s->Collector(), trusted);
    }
    static void Reset(TvsResultCallbacks* r) {
        RecordingCallbacks* s = Self(r);
        // The result of Note is dropped because this entry cannot report a failure. The collector
        // is reset in any case, but the recorded words stay, so the calls before and after a reset
        // can be read in one sequence.
        s->Note(19);
        s->Forward().Reset(s->Collector());
    }
    static TvsResult OnRevocationDbLoad(TvsResultCallbacks* r, const TvsRevocationDb* db) {
        RecordingCallbacks* s = Self(r);
        if (s->Note(20))
            return s->fail_result;
        const TvsResult rc = s->Forward().OnRevocationDbLoad(s->Collector(), db);
        // A negative answer from the collector wins; any other is replaced by rdb_answer. With
        // rdb_answer at -5, a collector answer of 0 becomes -5, though the collector has already
        // seen the database.
        return rc < 0 ? rc : s->rdb_answer;
    }
    static TvsResult OnFileFormat(TvsResultCallbacks* r, TvsFileFormat format) {
        RecordingCallbacks* s = Self(r);
        return s->Note(21, std::to_string(format)) ? s->fail_result
                                                   : s->Forward().OnFileFormat(s->Collector(), format);
    }
    static void OnRdbLoadFailed(TvsResultCallbacks* r, const char* message, const std::uint8_t* id,
                                std::uint32_t n, std::uint32_t index, TvsResult result) {
        RecordingCallbacks* s = Self(r);
        // Nothing can be returned here, so choosing entry 22 to fail changes nothing: the report
        // is stored and forwarded either way.
        s->Note(22);
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        // A null id gives an empty field even when n is not zero. Each byte becomes two digits,
        // the high half first, so 0x0a is written "0a".
        for (std::uint32_t i = 0; id && i < n; ++i)
            hex += std::string{digits[id[i] >> 4], digits[id[i] & 15]};
        // The index is printed as a signed number, so 0xFFFFFFFF appears as -1. With no message,
        // the id bytes 0a ff, that index and result -8, the line is "|0aff|-1|-8".
        s->rdb_failures.push_back(
            std::string(message ? message : "") + "|" + hex + "|" +
            std::to_string(static_cast<std::int64_t>(static_cast<std::int32_t>(index))) + "|" +
            std::to_string(result));
        s->Forward().OnRdbLoadFailed(s->Collector(), message, id, n, index, result);
    }
    static TvsResult OnCertificateParsingFailed(TvsResultCallbacks* r, std::uint32_t index,
                                                const std::uint8_t* der, std::uint32_t length) {
        RecordingCallbacks* s = Self(r);
        // Stored before Note, so the index is kept even when this entry answers the chosen
        // failure.
        s->refused_roots.push_back(index);
        return s->Note(23) ? s->fail_result
                           : s->Forward().OnCertificateParsingFailed(s->Collector(), index, der, length);
    }
    static TvsResult OnAdditionalContent(TvsResultCallbacks* r, const std::uint8_t* c, std::uint32_t n,
                                         TvsHashAlgorithm h, std::uint32_t l, const std::uint8_t* b,
                                         const std::uint8_t* w) {
        RecordingCallbacks* s = Self(r);
        return s->Note(24) ? s->fail_result
                           : s->Forward().OnAdditionalContent(s->Collector(), c, n, h, l, b, w);
    }
    static TvsResult OnHashContainer(TvsResultCallbacks* r, const TvsCatalogHashSet* set) {
        RecordingCallbacks* s = Self(r);
        return s->Note(25) ? s->fail_result : s->Forward().OnHashContainer(s->Collector(), set);
    }

    // The initialisers are positional and must follow the member order of TvsResultCallbackTable.
    // Entries with the same signature, such as the four chain ones, could be swapped without a
    // compile error and would then be recorded under the wrong word.
    static constexpr TvsResultCallbackTable table = {
        OnVerifierCreated,
        OnRevocationCheckerCreated,
        OnContentProcessed,
        OnHashFound,
        OnSignerInfoStarted,
        OnCertificateSignCheckFailure,
        OnChain<6, &TvsResultCallbackTable::OnContentChainComplete>,
        OnChain<7, &TvsResultCallbackTable::OnContentChainIncomplete>,
        OnChain<8, &TvsResultCallbackTable::OnTimestampChainComplete>,
        OnChain<9, &TvsResultCallbackTable::OnTimestampChainIncomplete>,
        OnValidated<10, &TvsResultCallbackTable::OnValidatedContentChain>,
        OnValidated<11, &TvsResultCallbackTable::OnValidatedTimestampChain>,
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

    Header m_header;
    TvsVerificationStatus m_status;
};

} // namespace tvs_test
