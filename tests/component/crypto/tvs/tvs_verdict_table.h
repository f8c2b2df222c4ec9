// The verdict table: for each generated object and verifier set-up (tvs_verdict_setup.h), the core's
// result, the final flags the status collector gives, and the callbacks a recording table saw.
#pragma once

#include "tvs/tvs_flags.h"
#include "tvs/tvs_result.h"

#include <cstdint>

namespace tvs_test {

// One object checked under one set-up. The key is the pair, not the fixture: "leaf-revoked" is
// refused with Revoked under "default" and "unsorted-rdb", yet accepted under "no-rdb", where the
// checker has no container to read.
struct VerdictRow {
    const char* fixture; // cms/<fixture>.bin
    // Read by Setup, which starts from the good revocation container, no catalogs and no purpose,
    // and changes what the name asks for. A name it does not know fails an expectation, so a new
    // set-up has to be added there before a row can use it.
    const char* setup;
    // Either tvsOk or tvsErrUntrusted in these rows. VerifyFixture answers -1000 when it has no
    // verifier to check with, a value that no row spells.
    TvsResult result;
    // Agrees with the result: Trusted is set in every row that expects tvsOk and in none that
    // expects tvsErrUntrusted. The value 0 is expected where the callbacks show neither an
    // embedded signature (emb) nor a catalog hash (hash), as for "unsigned".
    std::uint32_t flags;
    // Order is part of the expectation, and the last word repeats the verdict: fin1 stands in each
    // tvsOk row and fin0 in each other one.
    const char* callbacks; // RecordingCallbacks::Seen
};

// A revocation database's own signature checked against a root (usage mode 4).
struct DatabaseVerdictRow {
    // The name is a .db file here, not the .rdb container that a VerdictSetup names.
    const char* database; // revocation/<database>.db
    // A single root, where VerifyFixture trusts the whole list. So "db-good" is accepted against
    // "root", but against "root512" its chain stops at cc-1 with IncompleteChain.
    const char* root;     // pki/<root>.der
    TvsResult result;
    std::uint32_t flags;
    // Each begins with "created", which no VerdictRow has: VerifyFixture passes its recorder only
    // to the check, after MakeVerifier has built the verifier with a recorder of its own.
    const char* callbacks;
};

// The callbacks are written as RecordingCallbacks::Word gives them; the number after a chain word is
// the chain's length, after "fmt" the file format and after "fin" whether the result was trusted.

// Flag words used below.
namespace verdict {
using namespace VerificationResultFlags;
// The full mark of an accepted embedded signature. The status collector's tests also write it as
// the literal 0x27, so a change to a flag's value has to be carried there too.
constexpr std::uint32_t good = Signed | Trusted | Embedded | CounterSignatureUsed;   // 0x27
// Differs from good by 0x10 alone. A skipped revocation check does not cost the trust: "root512"
// is accepted with this word.
constexpr std::uint32_t skipped = good | RevocationCheckSkipped;                     // 0x37
// Against good, 0x04 (Embedded) gives way to 0x08 (Catalog): 0x27 - 0x04 + 0x08 = 0x2b. Refused
// catalog hits are built from it by clearing Trusted, which leaves 0x29, and adding the reason,
// such as Revoked.
constexpr std::uint32_t catalog = Signed | Trusted | Catalog | CounterSignatureUsed; // 0x2b
// Base for refused embedded signatures, to which the rows add their reasons. It leaves out
// CounterSignatureUsed, so rows that expect that flag, such as "tsa-no-eku", add it themselves.
constexpr std::uint32_t embedded = Signed | Embedded;
} // namespace verdict

// Writes the number of rows through count, which must not be null, and returns the first of them.
// The array is a static local of an inline function, so all translation units share one copy and
// the pointer stays valid until the program ends.
inline const VerdictRow* VerdictRows(std::size_t* count) {
    using namespace verdict;
    // How far the words run shows where a check stopped. "signer512" ends at sd+ sd= without
    // reaching a signer; "leaf-revoked" gets a complete chain, cc+3, but no tc word; "tsa-no-eku"
    // also reaches tc+2 tv and still ends in fin0. A cc- word always comes with IncompleteChain.
    // The limit on chain length lies between two rows: "chain10" passes with cc+11, while
    // "chain11" is given up at cc-10. Some rows work as pairs: "additional" passes under its own
    // set-up and fails with SignatureValueNotMatched under "default", and "good" does the reverse.
    static const VerdictRow rows[] = {
        {"good", "default", tvsOk, good, "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin1"},
        {"good", "no-rdb", tvsOk, skipped, "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin1"},
        {"good", "unsorted-rdb", tvsOk, good, "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin1"},
        {"good", "purpose-code-sign", tvsOk, good,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin1"},
        {"good", "purpose-public", tvsOk, good, "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin1"},
        {"good", "purpose-other", tvsErrUntrusted, embedded | InvalidPurpose,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"good", "catalog", tvsOk, good, "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin1"},
        {"root512", "default", tvsOk, skipped, "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin1"},
        {"tsa512", "default", tvsOk, good, "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin1"},
        {"signer512", "default", tvsErrUntrusted, embedded | MalformedContent,
         "fmt0 proc sd? sd+ sd= emb fin0"},
        {"null-parameters", "default", tvsErrUntrusted, embedded | MalformedContent,
         "fmt0 proc sd? sd+ sd= emb fin0"},
        {"issuer-serial", "default", tvsErrUntrusted, embedded | IncompleteChain,
         "fmt0 proc sd? sd+ si? si+ cc-0 si= sd= emb fin0"},
        {"carried-root", "default", tvsErrUntrusted, embedded | IncompleteChain,
         "fmt0 proc sd? sd+ si? si+ cc-3 si= sd= emb fin0"},
        {"no-token", "default", tvsErrUntrusted, embedded | MalformedContent,
         "fmt0 proc sd? sd+ si? si+ si= sd= emb fin0"},
        {"two-signer-token", "default", tvsErrUntrusted, embedded | MalformedContent | CounterSignatureUsed,
         "fmt0 proc sd? sd+ si? si+ si= sd= emb fin0"},
        {"wrong-imprint", "default", tvsErrUntrusted,
         embedded | SignatureValueNotMatched | CounterSignatureUsed,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"two-message-digests", "default", tvsErrUntrusted, embedded | MalformedContent,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"wrong-message-digest", "default", tvsErrUntrusted, embedded | SignatureValueNotMatched,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"no-content-type", "default", tvsErrUntrusted, embedded | MalformedContent,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"bad-signature", "default", tvsErrUntrusted, embedded | SignatureValueNotMatched,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"wrong-digest", "default", tvsErrUntrusted, embedded | SignatureValueNotMatched,
         "fmt0 proc sd? sd+ sd= emb fin0"},
        {"bad-link", "default", tvsErrUntrusted, embedded | IncompleteChain | InvalidCertificateSign,
         "fmt0 proc sd? sd+ si? si+ link! cc-2 si= sd= emb fin0"},
        {"chain10", "default", tvsOk, good, "fmt0 proc sd? sd+ si? si+ cc+11 cv tc+2 tv si= sd= emb fin1"},
        {"chain11", "default", tvsErrUntrusted, embedded | IncompleteChain,
         "fmt0 proc sd? sd+ si? si+ cc-10 si= sd= emb fin0"},
        {"leaf-revoked", "default", tvsErrUntrusted, embedded | Revoked,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"leaf-revoked", "unsorted-rdb", tvsErrUntrusted, embedded | Revoked,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"leaf-revoked", "no-rdb", tvsOk, skipped,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin1"},
        {"leaf-revoked-later", "default", tvsOk, good,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin1"},
        {"revoked-signature", "default", tvsErrUntrusted, embedded | Revoked,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"revoked-signature", "unsorted-rdb", tvsErrUntrusted, embedded | Revoked,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"leaf-expired", "default", tvsErrUntrusted, embedded | Expired,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"leaf-not-yet-valid", "default", tvsErrUntrusted, embedded | Expired,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"leaf-no-key-usage", "default", tvsErrUntrusted, embedded | InvalidUsage,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"leaf-no-digital-signature", "default", tvsErrUntrusted, embedded | InvalidUsage,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"leaf-no-eku", "default", tvsErrUntrusted, embedded | InvalidUsage,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"leaf-eku-server-auth", "default", tvsErrUntrusted, embedded | InvalidUsage,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"leaf-eku-any", "default", tvsOk, good,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin1"},
        {"leaf-no-purposes", "default", tvsErrUntrusted, embedded | InvalidPurpose,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"leaf-purpose-outside", "default", tvsErrUntrusted, embedded | InvalidPurpose,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"leaf-cert-sign-no-bc", "default", tvsErrUntrusted, embedded | InvalidBasicContraints,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"leaf-critical-unknown", "default", tvsErrUntrusted, embedded | UnconsumedCriticalExtension,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"leaf-issuer-name", "default", tvsErrUntrusted, embedded | InvalidIssuer,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"inter-no-key-usage", "default", tvsErrUntrusted, embedded | InvalidUsage,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"inter-no-cert-sign", "default", tvsErrUntrusted, embedded | InvalidUsage,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"inter-eku-stamp", "default", tvsErrUntrusted, embedded | InvalidUsage,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"inter-no-purposes", "default", tvsErrUntrusted, embedded | InvalidPurpose,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"inter-not-ca", "default", tvsErrUntrusted, embedded | InvalidBasicContraints,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"inter-under-eku-stamp", "default", tvsErrUntrusted,
         embedded | InvalidUsage | RevocationCheckSkipped,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"inter-under-path0", "default", tvsErrUntrusted,
         embedded | InvalidBasicContraints | RevocationCheckSkipped,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"tsa-no-eku", "default", tvsErrUntrusted, embedded | CounterSignatureUsed | InvalidUsage,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin0"},
        {"tsa-eku-code", "default", tvsErrUntrusted, embedded | CounterSignatureUsed | InvalidUsage,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin0"},
        {"tsa-inter-no-eku", "default", tvsErrUntrusted, embedded | CounterSignatureUsed | InvalidUsage,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+3 tv si= sd= emb fin0"},
        {"tsa-root-eku", "default", tvsErrUntrusted,
         embedded | CounterSignatureUsed | InvalidUsage | RevocationCheckSkipped,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin0"},
        {"tsa-inter-no-purposes", "default", tvsErrUntrusted,
         embedded | CounterSignatureUsed | InvalidPurpose | RevocationCheckSkipped,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+3 tv si= sd= emb fin0"},
        {"two-signed-datas", "default", tvsOk, good,
         "fmt0 proc sd? sd+ sd= sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin1"},
        {"two-signers", "default", tvsOk, good,
         "fmt0 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= si? sd= emb fin1"},
        {"additional", "additional", tvsOk, good,
         "fmt0 add proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin1"},
        {"additional", "default", tvsErrUntrusted, embedded | SignatureValueNotMatched,
         "fmt0 proc sd? sd+ sd= emb fin0"},
        {"good", "additional", tvsErrUntrusted, embedded | SignatureValueNotMatched,
         "fmt0 add proc sd? sd+ sd= emb fin0"},
        {"pe32", "default", tvsOk, good, "fmt1 proc sd? sd+ si? si+ cc+3 cv tc+2 tv si= sd= emb fin1"},
        {"unsigned", "default", tvsErrUntrusted, 0, "fmt0 proc fin0"},
        {"unsigned", "catalog", tvsErrUntrusted, 0, "fmt0 proc fin0"},
        {"catalog-only", "catalog", tvsOk, catalog, "fmt0 proc hash fin1"},
        {"catalog-only", "default", tvsErrUntrusted, 0, "fmt0 proc fin0"},
        {"catalog-only", "catalog-purpose-other", tvsErrUntrusted, (catalog & ~Trusted) | InvalidPurpose,
         "fmt0 proc hash fin0"},
        {"catalog-only", "catalog-untrusted", tvsErrUntrusted, 0, "fmt0 proc fin0"},
        {"catalog-only", "clone-before-catalog", tvsErrUntrusted, 0, "fmt0 proc fin0"},
        {"catalog-revoked", "catalog", tvsErrUntrusted, (catalog & ~Trusted) | Revoked,
         "fmt0 proc hash fin0"},
        {"catalog-null-set", "catalog", tvsErrUntrusted, 0, "fmt0 proc fin0"},
        {"damaged-block", "catalog", tvsOk, catalog, "fmt0 proc emb hash fin1"},
        {"damaged-block", "default", tvsErrUntrusted, embedded | MalformedContent, "fmt0 proc emb fin0"},
    };
    *count = sizeof(rows) / sizeof(rows[0]);
    // The count is taken from the array itself, so a row can be added or removed without touching
    // a number. The division works only here, where rows is still an array and not the pointer
    // that is returned.
    return rows;
}

// Same contract as VerdictRows: count must not be null, and the rows live as long as the program.
inline const DatabaseVerdictRow* DatabaseVerdictRows(std::size_t* count) {
    using namespace verdict;
    // Even the accepted databases carry RevocationCheckSkipped. Of the refused ones, the three
    // "no-crl" rows have a complete chain, cc+2 or cc+3, and fail on InvalidUsage before any tc
    // word, while the last row has no complete chain and expects neither of those two flags.
    static const DatabaseVerdictRow rows[] = {
        {"db-good", "root", tvsOk, skipped,
         "created fmt0 proc sd? sd+ si? si+ cc+2 cv tc+2 tv si= sd= emb fin1"},
        {"db-unsorted", "root", tvsOk, skipped,
         "created fmt0 proc sd? sd+ si? si+ cc+2 cv tc+2 tv si= sd= emb fin1"},
        {"db-signer-no-crl", "root", tvsErrUntrusted, embedded | RevocationCheckSkipped | InvalidUsage,
         "created fmt0 proc sd? sd+ si? si+ cc+2 cv si= sd= emb fin0"},
        {"db-inter-no-crl", "root", tvsErrUntrusted, embedded | RevocationCheckSkipped | InvalidUsage,
         "created fmt0 proc sd? sd+ si? si+ cc+3 cv si= sd= emb fin0"},
        {"db-root-no-crl", "root-no-crl", tvsErrUntrusted, embedded | RevocationCheckSkipped | InvalidUsage,
         "created fmt0 proc sd? sd+ si? si+ cc+2 cv si= sd= emb fin0"},
        {"db-good", "root512", tvsErrUntrusted, embedded | IncompleteChain,
         "created fmt0 proc sd? sd+ si? si+ cc-1 si= sd= emb fin0"},
    };
    *count = sizeof(rows) / sizeof(rows[0]);
    return rows;
}

} // namespace tvs_test
