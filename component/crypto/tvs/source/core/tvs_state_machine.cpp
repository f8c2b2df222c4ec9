// The two verification state machines.
#include "tvs_state_machine.h"

#include "tvs/tvs_alloc.h"
#include "tvs/tvs_flags.h"
#include "tvs/tvs_oid.h"
#include "tvs/tvs_revocation.h"
#include "tvs_notify.h"

using namespace VerificationResultFlags;

namespace {

// merge(signer, merge(chain, time-stamp)) of a signer info's three words.
std::uint32_t MergeSigner(std::uint32_t chain, std::uint32_t timestamp, std::uint32_t signer) {
    return TvsMergeFlags(signer, TvsMergeFlags(chain, TvsTimestampWord(timestamp)));
}

// The lower rank wins and the comparison is strict, so on a tie the words already stored as best
// stay in place.
bool Better(std::uint32_t candidate, std::uint32_t best) {
    return TvsRankFlags(candidate) < TvsRankFlags(best);
}

// Trusted has to be in each word by itself. An OR of the words would hide a missing one: for
// {Trusted, 0, Trusted} the loop stops at index 1 and gives false.
bool AllTrusted(const std::uint32_t* words, int count) {
    for (int i = 0; i < count; ++i)
        if (!(words[i] & Trusted))
            return false;
    return true;
}

// The word of four (chain, time-stamp, signer info, SignedData) that the current state works on, or
// null outside any SignedData.
std::uint32_t* WordOfState(std::uint32_t state, std::uint32_t* chain, std::uint32_t* timestamp,
                           std::uint32_t* signer, std::uint32_t* signed_data) {
    // Returns a pointer, not a value, so that callers can OR into the word in place. The idle
    // state takes the default branch and gives null, which callers have to test for.
    switch (state) {
    case tvsStateContentChain:
        return chain;
    case tvsStateTimestampChain:
        return timestamp;
    case tvsStateSignerInfo:
        return signer;
    case tvsStateSignedData:
        return signed_data;
    default:
        return nullptr;
    }
}

// Operations both machines share.

TvsVerifier* GetVerifier(TvsStateMachine* m) {
    return m ? m->verifier : nullptr;
}

std::uint32_t GetChainMode(TvsStateMachine* m) {
    // A null machine gives 0, the same answer as a machine that is outside both chains.
    if (!m)
        return 0;
    if (m->state == tvsStateContentChain)
        return m->mode;
    return m->state == tvsStateTimestampChain ? std::uint32_t{tvsUsageTimestamp} : 0;
}

TvsResult OnSignCheckFailure(TvsStateMachine* m, const TvsCertificateRecord* certificate,
                             const TvsCertificateRecord* issuer) {
    if (!m || !certificate || !issuer)
        return tvsErrInvalidArgument;
    // Only reports the pair of certificates. No flag word changes here; the failure reaches the
    // verdict only through flags passed to other operations.
    return TvsNotify(m->callbacks, &TvsResultCallbackTable::OnCertificateSignCheckFailure, certificate,
                     issuer);
}

TvsResult OnChainComplete(TvsStateMachine* m, const TvsList* chain) {
    if (!m || !chain)
        return tvsErrInvalidArgument;
    if (m->state == tvsStateContentChain)
        return TvsNotify(m->callbacks, &TvsResultCallbackTable::OnContentChainComplete, chain);
    if (m->state == tvsStateTimestampChain)
        return TvsNotify(m->callbacks, &TvsResultCallbackTable::OnTimestampChainComplete, chain);
    return tvsErrUnknown;
}

// Serves directly as the catalog machine's operation, because a candidate's time-stamp word is
// already zero from its allocation. The embedded machine wraps it to clear its own word.
TvsResult BeginTimestampChainState(TvsStateMachine* m) {
    if (!m)
        return tvsErrInvalidArgument;
    m->state = tvsStateTimestampChain;
    return tvsOk;
}

// The embedded machine.

std::uint32_t* EmbeddedWord(TvsStateMachine* m) {
    return WordOfState(m->state, &m->chain, &m->timestamp, &m->signer, &m->signed_data);
}

TvsResult EmbeddedCheckEntryRevocation(TvsStateMachine* m, const TvsSlice* root_serial,
                                       const TvsSlice* signer_serial, std::uint32_t* flags) {
    if (!m || !root_serial || !signer_serial || !flags)
        return tvsErrInvalidArgument;
    // The embedded machine knows the content digest from its creation, so it can ask the checker
    // at once. The result goes into the caller's `flags`, not into a word of the machine.
    TvsRevocationChecker* checker = m->verifier->shared->checker;
    return checker->operations->check_entry(checker, root_serial, signer_serial, m->hash, &m->digest, flags);
}

TvsResult EmbeddedBeginContentChain(TvsStateMachine* m) {
    if (!m)
        return tvsErrInvalidArgument;
    m->state = tvsStateContentChain;
    // The machine's words are reused from signer to signer, so the chain word restarts at zero
    // here. Flags added during the chain build are ORed onto it afterwards.
    m->chain = 0;
    return tvsOk;
}

TvsResult EmbeddedCheckPurposes(TvsStateMachine* m, const TvsSlice* purposes, std::uint32_t count,
                                std::uint32_t* flags) {
    if (!m || !flags)
        return tvsErrInvalidArgument;
    // An empty requested purpose means no restriction, so even a certificate without purposes
    // passes.
    if (m->purpose.length == 0)
        return tvsOk;
    // One prefix match is enough. With null `purposes` or a count of 0 the loop does not run, and
    // a requested purpose then ends as InvalidPurpose. The mismatch is a flag in the caller's
    // word; the return value stays tvsOk.
    for (std::uint32_t i = 0; purposes && i < count; ++i)
        if (AsndBlobHasPrefix(&m->purpose, &purposes[i]))
            return tvsOk;
    *flags |= InvalidPurpose;
    return tvsOk;
}

TvsResult EmbeddedEndContentChain(TvsStateMachine* m, const TvsList*, std::uint32_t flags) {
    if (!m)
        return tvsErrInvalidArgument;
    // ORed rather than assigned, to keep what AddFlags and the chain reports put into the word
    // while the chain was being built.
    m->chain |= flags;
    m->state = tvsStateSignerInfo;
    return tvsOk;
}

TvsResult EmbeddedBeginTimestampChain(TvsStateMachine* m) {
    const TvsResult rc = BeginTimestampChainState(m);
    if (rc == tvsOk)
        m->timestamp = 0;
    return rc;
}

TvsResult EmbeddedEndTimestampChain(TvsStateMachine* m, std::uint32_t flags) {
    if (!m)
        return tvsErrInvalidArgument;
    m->state = tvsStateSignerInfo;
    // CounterSignatureUsed is set whatever the outcome: with `flags` 0 the word still gains that
    // bit, which records that a time-stamp chain was processed.
    m->timestamp |= flags | CounterSignatureUsed;
    return tvsOk;
}

// The SignedData word is left out, so this answers for the current signer info only. A null
// machine counts as not good.
int EmbeddedIsGood(TvsStateMachine* m) {
    return m && TvsFlagsGood(m->chain) && TvsFlagsGood(m->timestamp) && TvsFlagsGood(m->signer);
}

TvsResult EmbeddedSignerInfoStarted(TvsStateMachine* m, const TvsSignerInfo* signer_info) {
    if (!m || !signer_info)
        return tvsErrInvalidArgument;
    m->state = tvsStateSignerInfo;
    // Clears the previous signer's words so that they cannot mix with this one's. `best_signer` is
    // kept, since it compares the signers of the whole SignedData.
    m->chain = m->timestamp = m->signer = 0;
    return TvsNotify(m->callbacks, &TvsResultCallbackTable::OnSignerInfoStarted, signer_info);
}

TvsResult EmbeddedSignerInfoChecked(TvsStateMachine* m, const TvsSignerInfo* signer_info, std::uint64_t time,
                                    std::uint32_t flags) {
    if (!m || !signer_info)
        return tvsErrInvalidArgument;
    m->state = tvsStateSignedData;
    // Assigned, not ORed: the caller's `flags` are the complete signer word and replace what was
    // collected in it before.
    m->signer = flags;
    // The callback gets the chain word before Signed and Embedded are added below. Its result is
    // held back until the best signer is updated, so a failing callback does not skip that
    // bookkeeping.
    const TvsResult rc = TvsNotify(m->callbacks, &TvsResultCallbackTable::OnSignerInfoChecked, signer_info,
                                   time, m->chain, m->timestamp, m->signer);
    m->chain |= Signed | Embedded;
    // The three words are ranked as one merged value but stored separately, because the trust test
    // and the verdict need Trusted in each of them.
    if (Better(MergeSigner(m->chain, m->timestamp, m->signer),
               MergeSigner(m->best_signer[0], m->best_signer[1], m->best_signer[2]))) {
        m->best_signer[0] = m->chain;
        m->best_signer[1] = m->timestamp;
        m->best_signer[2] = m->signer;
    }
    return rc;
}

TvsResult EmbeddedIsNextSignerInfoRequired(TvsStateMachine* m) {
    return m ? TvsAsk(m->callbacks, &TvsResultCallbackTable::IsNextSignerInfoRequired)
             : tvsErrInvalidArgument;
}

TvsResult EmbeddedSignedDataStarted(TvsStateMachine* m, const TvsSignedData* signed_data) {
    if (!m || !signed_data)
        return tvsErrInvalidArgument;
    m->state = tvsStateSignedData;
    // `best_signed_data` is deliberately absent from this reset: it carries the best result from
    // one SignedData to the next.
    m->chain = m->timestamp = m->signer = m->signed_data = 0;
    m->best_signer[0] = m->best_signer[1] = m->best_signer[2] = 0;
    return TvsNotify(m->callbacks, &TvsResultCallbackTable::OnSignedDataStarted, signed_data);
}

TvsResult EmbeddedSignedDataChecked(TvsStateMachine* m, const TvsSignedData* signed_data, std::uint32_t b) {
    if (!m || !signed_data)
        return tvsErrInvalidArgument;
    m->state = tvsStateIdle;
    // A good SignedData word without Trusted inherits it from the best signer, provided that
    // signer's chain, time-stamp and signer words all have it. This relies on SignerInfoChecked
    // having run for the signers first.
    if (!(b & Trusted) && TvsFlagsGood(b) && AllTrusted(m->best_signer, 3))
        b |= Trusted;
    // Joins the flags that AddFlags collected in state 4, so the callback and the ranking below
    // see the complete word.
    m->signed_data |= b;
    const TvsResult rc =
        TvsNotify(m->callbacks, &TvsResultCallbackTable::OnSignedDataChecked, signed_data, m->signed_data);
    const std::uint32_t candidate =
        TvsMergeFlags(MergeSigner(m->best_signer[0], m->best_signer[1], m->best_signer[2]), m->signed_data);
    const std::uint32_t* best = m->best_signed_data;
    // Compares all four words merged. A later SignedData replaces the stored one only with a
    // strictly lower rank, and then all four words are replaced together, so the verdict does not
    // mix two SignedDatas.
    if (Better(candidate, TvsMergeFlags(MergeSigner(best[0], best[1], best[2]), best[3]))) {
        m->best_signed_data[0] = m->best_signer[0];
        m->best_signed_data[1] = m->best_signer[1];
        m->best_signed_data[2] = m->best_signer[2];
        m->best_signed_data[3] = m->signed_data;
    }
    return rc;
}

TvsResult EmbeddedIsNextSignedDataRequired(TvsStateMachine* m) {
    return m ? TvsAsk(m->callbacks, &TvsResultCallbackTable::IsNextSignedDataRequired)
             : tvsErrInvalidArgument;
}

using WordOf = std::uint32_t* (*)(TvsStateMachine*);

// ORs the flags into the machine's word of the state (-8 outside a SignedData); the catalog machine
// has nothing to add to without a current entry.
template <WordOf Word, bool PerEntry>
TvsResult AddFlags(TvsStateMachine* m, std::uint32_t flags) {
    if (!m)
        return tvsErrInvalidArgument;
    // Has to come before the word lookup: CandidateWord is also null without an entry, and that
    // would turn a harmless dropped flag into tvsErrUnknown.
    if (PerEntry && !m->current)
        return tvsOk;
    std::uint32_t* word = Word(m);
    if (!word)
        return tvsErrUnknown;
    *word |= flags;
    return tvsOk;
}

// The chain reports: the flags go into the machine's word of the chain being built (state 1 or 2).
template <WordOf Word>
TvsResult OnChainIncomplete(TvsStateMachine* m, std::uint32_t flags, const TvsList* chain) {
    if (!m || !chain)
        return tvsErrInvalidArgument;
    if (m->state != tvsStateContentChain && m->state != tvsStateTimestampChain)
        return tvsErrUnknown;
    // The state is known to be 1 or 2 here, so a null word can only mean a catalog machine without
    // a current entry. The flags are then dropped, but the callback is still told.
    if (std::uint32_t* word = Word(m))
        *word |= flags;
    return TvsNotify(m->callbacks,
                     m->state == tvsStateContentChain ? &TvsResultCallbackTable::OnContentChainIncomplete
                                                      : &TvsResultCallbackTable::OnTimestampChainIncomplete,
                     chain);
}

// Works like OnChainIncomplete, with the last two parameters in the opposite order, and hands the
// flags to the callback as well.
template <WordOf Word>
TvsResult OnChainValidated(TvsStateMachine* m, const TvsList* chain, std::uint32_t flags) {
    if (!m || !chain)
        return tvsErrInvalidArgument;
    if (m->state != tvsStateContentChain && m->state != tvsStateTimestampChain)
        return tvsErrUnknown;
    if (std::uint32_t* word = Word(m))
        *word |= flags;
    return TvsNotify(m->callbacks,
                     m->state == tvsStateContentChain ? &TvsResultCallbackTable::OnValidatedContentChain
                                                      : &TvsResultCallbackTable::OnValidatedTimestampChain,
                     chain, flags);
}

// The initialisers are positional and must follow the member order of TvsStateMachineOperations.
// Several members share a signature, such as BeginContentChain and BeginTimestampChain, so
// swapping those would still compile.
const TvsStateMachineOperations embedded_operations = {
    GetVerifier,
    GetChainMode,
    EmbeddedCheckEntryRevocation,
    AddFlags<EmbeddedWord, false>,
    OnSignCheckFailure,
    OnChainIncomplete<EmbeddedWord>,
    OnChainComplete,
    OnChainValidated<EmbeddedWord>,
    EmbeddedBeginContentChain,
    EmbeddedCheckPurposes,
    EmbeddedEndContentChain,
    EmbeddedBeginTimestampChain,
    EmbeddedEndTimestampChain,
    EmbeddedIsGood,
    EmbeddedSignerInfoStarted,
    EmbeddedSignerInfoChecked,
    EmbeddedIsNextSignerInfoRequired,
    EmbeddedSignedDataStarted,
    EmbeddedSignedDataChecked,
    EmbeddedIsNextSignedDataRequired,
};

// The catalog machine: chain and signer checks are collected per signer info into candidates; the
// purposes and the entry's revocation are checked per hash when the catalog is used.

// The current entry's word of the state; null without an entry.
std::uint32_t* CandidateWord(TvsStateMachine* m) {
    TvsCatalogCandidate* c = m->current;
    return c ? WordOfState(m->state, &c->chain, &c->timestamp, &c->signer, &c->signed_data) : nullptr;
}

// Clearing the pointer after the release matters because TvsFreeStateMachine and the next discard
// free `current` again. Callers also come here with no entry at all.
void DiscardCurrent(TvsStateMachine* m) {
    TvsFree(m->current);
    m->current = nullptr;
}

TvsResult CatalogCheckEntryRevocation(TvsStateMachine* m, const TvsSlice* root_serial,
                                      const TvsSlice* signer_serial, std::uint32_t* flags) {
    if (!m || !root_serial || !signer_serial || !flags)
        return tvsErrInvalidArgument;
    // Unlike AddFlags, which ignores a missing entry, this fails: the serials would have nowhere
    // to go.
    if (!m->current)
        return tvsErrInvalidFormat;
    // Only remembers the serials for the later check, leaving `flags` untouched. The slices refer
    // to the SignedData's bytes, which must outlive the entry.
    m->current->root_serial = *root_serial;
    m->current->signer_serial = *signer_serial;
    return tvsOk;
}

TvsResult CatalogBeginContentChain(TvsStateMachine* m) {
    if (!m)
        return tvsErrInvalidArgument;
    m->state = tvsStateContentChain;
    // Each content chain starts a new entry, so an unfinished one is released first. The zeroed
    // allocation starts all four words at 0 with no purposes; if it fails, `current` stays null.
    DiscardCurrent(m);
    m->current = static_cast<TvsCatalogCandidate*>(TvsAllocZero(sizeof(TvsCatalogCandidate)));
    return m->current ? tvsOk : tvsErrBadAlloc;
}

TvsResult CatalogCheckPurposes(TvsStateMachine* m, const TvsSlice* purposes, std::uint32_t count,
                               std::uint32_t* flags) {
    if (!m || !flags)
        return tvsErrInvalidArgument;
    if (!m->current)
        return tvsErrInvalidFormat;
    m->current->purposes = purposes;
    // A null array forces the count to 0, so a reader can loop over the count without testing the
    // pointer.
    m->current->purpose_count = purposes ? count : 0;
    return tvsOk;
}

TvsResult CatalogEndContentChain(TvsStateMachine* m, const TvsList*, std::uint32_t flags) {
    if (!m)
        return tvsErrInvalidArgument;
    // The state moves on before the entry test, so the machine leaves the chain state even when
    // there is no entry to update.
    m->state = tvsStateSignerInfo;
    if (!m->current)
        return tvsOk;
    // An entry survives only with a Trusted chain. Once it is discarded, later flags for this
    // signer are dropped and SignerInfoChecked cannot accept it.
    if (flags & Trusted)
        m->current->chain |= flags;
    else
        DiscardCurrent(m);
    return tvsOk;
}

TvsResult CatalogEndTimestampChain(TvsStateMachine* m, std::uint32_t flags) {
    if (!m)
        return tvsErrInvalidArgument;
    m->state = tvsStateSignerInfo;
    if (!m->current)
        return tvsOk;
    // An untrusted time-stamp chain drops the whole entry, content chain included. In contrast to
    // the embedded machine, CounterSignatureUsed is not added here.
    if (flags & Trusted)
        m->current->timestamp |= flags;
    else
        DiscardCurrent(m);
    return tvsOk;
}

int CatalogIsGood(TvsStateMachine* m) {
    if (!m)
        return 0;
    const TvsCatalogCandidate* c = m->current;
    // Without an entry the answer is the remembered outcome: `good` is 0 from SignerInfoStarted on
    // and becomes 1 when SignerInfoChecked accepts the entry. A signer whose chain was discarded
    // therefore reads 0, an accepted one 1.
    if (!c)
        return m->good;
    return TvsFlagsGood(c->chain) && TvsFlagsGood(c->timestamp) && TvsFlagsGood(c->signer);
}

TvsResult CatalogSignerInfoStarted(TvsStateMachine* m, const TvsSignerInfo* signer_info) {
    if (!m || !signer_info)
        return tvsErrInvalidArgument;
    m->state = tvsStateSignerInfo;
    m->good = 0;
    DiscardCurrent(m);
    return TvsNotify(m->callbacks, &TvsResultCallbackTable::OnSignerInfoStarted, signer_info);
}

TvsResult CatalogSignerInfoChecked(TvsStateMachine* m, const TvsSignerInfo* signer_info, std::uint64_t time,
                                   std::uint32_t flags) {
    if (!m || !signer_info)
        return tvsErrInvalidArgument;
    // Stays all zero when the signer is rejected, so the callback then receives three zero words,
    // whatever had been collected.
    TvsCatalogCandidate words{};
    // Acceptance needs both an entry that survived its chains and Trusted in the signer's own
    // flags.
    if (m->current && (flags & Trusted)) {
        m->current->signer |= flags;
        words = *m->current;
        if (TvsListAppend(m->accepted, m->current) != tvsOk)
            return tvsErrBadAlloc;
        // The list now owns the entry and releases it through the TvsFree given at its creation;
        // keeping the pointer here would lead to a second release.
        m->current = nullptr;
        m->good = 1;
    } else {
        DiscardCurrent(m);
    }
    m->state = tvsStateSignedData;
    return TvsNotify(m->callbacks, &TvsResultCallbackTable::OnSignerInfoChecked, signer_info, time,
                     words.chain, words.timestamp, words.signer);
}

// The catalog machine answers 1 to both "next required" questions without asking the callbacks, as
// it gathers entries from all signers rather than looking for one best result.
TvsResult Yes(TvsStateMachine* m) {
    return m ? 1 : tvsErrInvalidArgument;
}

TvsResult CatalogSignedDataStarted(TvsStateMachine* m, const TvsSignedData* signed_data) {
    if (!m || !signed_data)
        return tvsErrInvalidArgument;
    // Drops candidates left from a SignedData that did not reach SignedDataChecked. `entries` is
    // untouched, because it holds those already confirmed.
    TvsListClear(m->accepted);
    m->state = tvsStateSignedData;
    return TvsNotify(m->callbacks, &TvsResultCallbackTable::OnSignedDataStarted, signed_data);
}

TvsResult CatalogSignedDataChecked(TvsStateMachine* m, const TvsSignedData* signed_data, std::uint32_t b) {
    if (!m || !signed_data)
        return tvsErrInvalidArgument;
    m->state = tvsStateIdle;
    DiscardCurrent(m);
    if (!(b & Trusted) && TvsFlagsGood(b)) {
        for (TvsListNode* n = TvsListFirst(m->accepted); n != TvsListEnd(m->accepted); n = n->next) {
            const auto* c = static_cast<const TvsCatalogCandidate*>(n->element);
            // The AND keeps the Trusted bit only if all three words have it: with a time-stamp
            // word of 0 the result is 0 and the search goes on. One such entry is enough, where
            // the embedded machine looks at its best signer.
            if (c->chain & c->timestamp & c->signer & Trusted) {
                b |= Trusted;
                break;
            }
        }
    }
    if (b & Trusted) {
        // Every accepted entry gets the final word and moves to `entries`, not just the one that
        // supplied Trusted. Without Trusted in `b` the whole batch is released instead.
        for (TvsListNode* n = TvsListFirst(m->accepted); n != TvsListEnd(m->accepted); n = n->next)
            static_cast<TvsCatalogCandidate*>(n->element)->signed_data = b;
        TvsListMoveAll(m->entries, m->accepted);
    } else {
        TvsListClear(m->accepted);
    }
    return TvsNotify(m->callbacks, &TvsResultCallbackTable::OnSignedDataChecked, signed_data, b);
}

// Positional like the embedded table, so a new operation has to be added to both at the same
// place.
const TvsStateMachineOperations catalog_operations = {
    GetVerifier,
    GetChainMode,
    CatalogCheckEntryRevocation,
    AddFlags<CandidateWord, true>,
    OnSignCheckFailure,
    OnChainIncomplete<CandidateWord>,
    OnChainComplete,
    OnChainValidated<CandidateWord>,
    CatalogBeginContentChain,
    CatalogCheckPurposes,
    CatalogEndContentChain,
    BeginTimestampChainState,
    CatalogEndTimestampChain,
    CatalogIsGood,
    CatalogSignerInfoStarted,
    CatalogSignerInfoChecked,
    Yes,
    CatalogSignedDataStarted,
    CatalogSignedDataChecked,
    Yes,
};

TvsResult Create(const TvsStateMachineOperations* operations, TvsVerifier* verifier, std::uint32_t mode,
                 TvsResultCallbacks* callbacks, TvsStateMachine** machine) {
    if (!verifier || !callbacks || !machine)
        return tvsErrInvalidArgument;
    // The zeroed memory is relied on: it makes the state idle, the words 0, and `current` and both
    // lists null.
    auto* m = static_cast<TvsStateMachine*>(TvsAllocZero(sizeof(TvsStateMachine)));
    if (!m)
        return tvsErrBadAlloc;
    m->operations = operations;
    m->hash = verifier->shared->hash;
    // Verifier and callbacks are borrowed. TvsFreeStateMachine does not release them, so they must
    // outlive the machine.
    m->verifier = verifier;
    m->mode = mode;
    m->callbacks = callbacks;
    *machine = m;
    return tvsOk;
}

} // namespace

TvsResult TvsCreateEmbeddedStateMachine(TvsVerifier* verifier, const TvsSlice* purpose,
                                        const TvsSlice* digest, std::uint32_t mode,
                                        TvsResultCallbacks* callbacks, TvsStateMachine** machine) {
    if (!digest)
        return tvsErrInvalidArgument;
    const TvsResult rc = Create(&embedded_operations, verifier, mode, callbacks, machine);
    if (rc == tvsOk) {
        (*machine)->purpose = purpose ? *purpose : TvsSlice{};
        (*machine)->digest = *digest;
    }
    return rc;
}

TvsResult TvsCreateCatalogStateMachine(TvsVerifier* verifier, TvsResultCallbacks* callbacks,
                                       TvsStateMachine** machine) {
    // The mode is fixed to tvsUsageObject, which GetChainMode then reports for content chains.
    TvsResult rc = Create(&catalog_operations, verifier, tvsUsageObject, callbacks, machine);
    if (rc != tvsOk)
        return rc;
    // If the first list fails, the second is not attempted and stays null. TvsFreeStateMachine
    // then takes the half-built machine apart, and the caller's pointer is reset so that it does
    // not dangle.
    if (TvsListCreate(&(*machine)->accepted, TvsFree) != tvsOk ||
        TvsListCreate(&(*machine)->entries, TvsFree) != tvsOk) {
        TvsFreeStateMachine(*machine);
        *machine = nullptr;
        return tvsErrBadAlloc;
    }
    return tvsOk;
}

void TvsFreeStateMachine(TvsStateMachine* machine) {
    if (!machine)
        return;
    // Still set when the walk stopped in the middle of a signer info. The lists are null for an
    // embedded machine, which does not create them.
    TvsFree(machine->current);
    TvsListFree(machine->accepted);
    TvsListFree(machine->entries);
    TvsFree(machine);
}

std::uint32_t TvsEmbeddedStateMachineVerdict(const TvsStateMachine* m) {
    if (!m)
        return 0;
    const std::uint32_t* w = m->best_signed_data;
    const std::uint32_t any = w[0] | w[1] | w[2] | w[3];
    // Trusted is masked out of the OR and put back only if all four words have it: {Trusted,
    // Trusted, Trusted, 0} gives 0, although the OR contains the bit. If no SignedData was stored
    // as best, the words are zero and so is the verdict.
    return (any & ~std::uint32_t{Trusted}) | (AllTrusted(w, 4) ? Trusted : 0);
}
