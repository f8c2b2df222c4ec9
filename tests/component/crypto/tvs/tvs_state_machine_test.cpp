// The state machines' states and their answers outside them.
#include "tvs/tvs_flags.h"

#include "core/tvs_state_machine.h"
#include "tvs_verdict_setup.h"

namespace {

using namespace VerificationResultFlags;
using tvs_test::RecordingCallbacks;

// Owns a state machine together with the verifier and callbacks it was created with. The
// destructor body frees the machine before the members are destroyed, so both still exist at that
// point.
struct Machine {
    tvs_test::VerifierHolder holder;
    RecordingCallbacks callbacks;
    TvsStateMachine* m = nullptr;
    const TvsStateMachineOperations* ops = nullptr;
    // A member and not a local of the constructor, so the bytes the slice points to live as long
    // as the machine.
    std::uint8_t digest[32] = {};
    explicit Machine(bool catalog) {
        tvs_test::MakeVerifier(tvs_test::Setup("no-rdb"), holder);
        const TvsSlice d{digest, 32};
        const TvsSlice purpose = TvsCertificatePurposeCodeSign;
        EXPECT_EQ(catalog ? TvsCreateCatalogStateMachine(holder.verifier, callbacks.Callbacks(), &m)
                          : TvsCreateEmbeddedStateMachine(holder.verifier, &purpose, &d, 2,
                                                          callbacks.Callbacks(), &m),
                  0);
        // Both kinds of machine are driven through their operations table, so the tests call them
        // in the same way.
        ops = m->operations;
    }
    ~Machine() { TvsFreeStateMachine(m); }
};

// Each pointer holds its own address, which makes it non-null and distinct without a real object
// behind it. Operations that receive it must not read through it.
const TvsSignedData* const sd = reinterpret_cast<const TvsSignedData*>(&sd);
const TvsSignerInfo* const si = reinterpret_cast<const TvsSignerInfo*>(&si);

// Walks from idle through signed data, signer and content chain into the time-stamp chain,
// checking on the way which calls a state refuses.
TEST(TvsStateMachine, EmbeddedMachineFollowsItsStates) {
    tvs_test::LibraryScope library;
    Machine e(false);
    TvsList chain{};
    EXPECT_EQ(e.ops->AddFlags(e.m, MalformedContent), tvsErrUnknown); // idle
    EXPECT_EQ(e.ops->OnChainComplete(e.m, &chain), tvsErrUnknown);
    // The mode is 0 while no chain is open, 2 in the content chain and 3 in the time-stamp chain.
    EXPECT_EQ(e.ops->GetChainMode(e.m), 0u);
    EXPECT_EQ(e.ops->SignedDataStarted(e.m, sd), 0);
    EXPECT_EQ(e.ops->SignerInfoStarted(e.m, si), 0);
    EXPECT_EQ(e.ops->OnChainValidated(e.m, &chain, 0), tvsErrUnknown); // no chain is being built
    EXPECT_EQ(e.ops->BeginContentChain(e.m), 0);
    EXPECT_EQ(e.ops->GetChainMode(e.m), 2u);
    // The content chain has not been ended here: the time-stamp chain opens from within it.
    EXPECT_EQ(e.ops->BeginTimestampChain(e.m), 0);
    EXPECT_EQ(e.ops->GetChainMode(e.m), 3u);
    EXPECT_EQ(e.ops->AddFlags(e.m, SignatureValueNotMatched), 0);
    EXPECT_EQ(e.ops->IsGood(e.m), 0);
    EXPECT_EQ(e.ops->EndTimestampChain(e.m, 0), 0);
    // The test added just the first flag, and EndTimestampChain was given 0. The machine itself
    // contributes CounterSignatureUsed.
    EXPECT_EQ(e.m->timestamp, SignatureValueNotMatched | CounterSignatureUsed);
    EXPECT_EQ(e.ops->SignerInfoStarted(nullptr, si), tvsErrInvalidArgument);
    EXPECT_EQ(e.ops->SignedDataChecked(e.m, nullptr, 0), tvsErrInvalidArgument);
    // The requested purpose is a prefix of one of the certificate's.
    std::uint32_t flags = 0;
    const TvsSlice under[] = {TvsCertificatePurposeTlInternal, TvsCertificatePurposeCodeSign};
    EXPECT_EQ(e.ops->CheckPurposes(e.m, under, 2, &flags), 0);
    EXPECT_EQ(flags, 0u);
    // With a count of 1 the code signing entry is left out. The call still returns 0, and the
    // mismatch shows up in flags alone.
    EXPECT_EQ(e.ops->CheckPurposes(e.m, under, 1, &flags), 0);
    EXPECT_EQ(flags, InvalidPurpose);
    EXPECT_EQ(e.ops->CheckPurposes(e.m, nullptr, 0, &flags), 0);
}

TEST(TvsStateMachine, CatalogMachineKeepsTrustedSignersOnly) {
    tvs_test::LibraryScope library;
    Machine c(true);
    std::uint32_t flags = 0;
    // Used below for both slice arguments, where any filled slice will do.
    const TvsSlice serial = TvsCertificatePurposeCodeSign;
    EXPECT_EQ(c.ops->CheckEntryRevocation(c.m, &serial, &serial, &flags), tvsErrInvalidFormat); // no entry
    EXPECT_EQ(c.ops->CheckPurposes(c.m, nullptr, 0, &flags), tvsErrInvalidFormat);
    // The embedded machine answers the same early call with tvsErrUnknown.
    EXPECT_EQ(c.ops->AddFlags(c.m, MalformedContent), 0); // nothing to add to
    EXPECT_EQ(c.ops->IsNextSignerInfoRequired(c.m), 1);
    EXPECT_EQ(c.ops->IsNextSignedDataRequired(c.m), 1);
    // The untrusted pass has to come first: entries persist across passes on the same machine, so
    // the count goes from 0 to 1.
    for (std::uint32_t trusted : {0u, Trusted}) {
        EXPECT_EQ(c.ops->SignedDataStarted(c.m, sd), 0);
        EXPECT_EQ(c.ops->SignerInfoStarted(c.m, si), 0);
        EXPECT_EQ(c.ops->BeginContentChain(c.m), 0);
        EXPECT_EQ(c.ops->CheckEntryRevocation(c.m, &serial, &serial, &flags), 0);
        // The content chain is trusted in both passes, which leaves the time-stamp to decide
        // whether the entry is kept.
        EXPECT_EQ(c.ops->EndContentChain(c.m, nullptr, Trusted), 0);
        EXPECT_EQ(c.ops->BeginTimestampChain(c.m), 0);
        EXPECT_EQ(c.ops->EndTimestampChain(c.m, trusted), 0); // an untrusted time-stamp drops the entry
        EXPECT_EQ(c.ops->IsGood(c.m), trusted ? 1 : 0);
        EXPECT_EQ(c.ops->SignerInfoChecked(c.m, si, 0, trusted), 0);
        EXPECT_EQ(c.ops->SignedDataChecked(c.m, sd, 0), 0);
        EXPECT_EQ(c.m->entries->count, trusted ? 1u : 0u);
    }
    const auto* entry = static_cast<const TvsCatalogCandidate*>(TvsListFirst(c.m->entries)->element);
    EXPECT_EQ(entry->signed_data, Trusted);
    // Four events per pass. The callbacks also fire for the signer whose entry was dropped.
    EXPECT_EQ(c.callbacks.Seen(), "sd+ si+ si= sd= sd+ si+ si= sd=");
}

} // namespace
