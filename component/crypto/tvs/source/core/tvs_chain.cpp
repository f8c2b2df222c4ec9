/*
 * Climbs from the signer's certificate to a trusted root, then judges the finished path from the
 * root down. TvsBuildChain looks up issuers by key identifier, first among the carried
 * certificates and then among the verifier's roots, and checks each link's signature before it
 * adds the issuer. Once a root closes the chain, TvsValidateChain walks it backwards with one
 * Validation that carries limits from issuer to subject. Rule breaches gather as flag bits and do
 * not stop the walk, while a negative result from the checker does.
 */
#include "tvs_chain.h"

#include "tvs/tvs_asn.h"
#include "tvs/tvs_flags.h"
#include "tvs/tvs_gost_signature.h"
#include "tvs/tvs_oid.h"
#include "tvs_verifier_internal.h"

using namespace VerificationResultFlags;

namespace {

enum : std::uint32_t {
    keyUsageDigitalSignature = 0,
    keyUsageKeyCertSign = 5,
    keyUsageCrlSign = 6,
};

bool HasKeyId(const TvsCertificateRecord* c, const TvsSlice* key_id) {
    return c->subject_key_identifier.present &&
           AsndSliceEqual(c->subject_key_identifier.key_identifier, *key_id);
}

// Bit n of the keyUsage BIT STRING (bit 0 is the high bit of the first octet).
bool KeyUsageBit(const TvsCertificateRecord* c, std::uint32_t bit) {
    // The length test runs before the octet is read, so a bit beyond the string counts as clear,
    // as does an absent extension. For example, an octet 0x06 answers true for bit 5 (mask 0x80 >>
    // 5 = 0x04) and bit 6 (mask 0x02), but false for bit 0 (mask 0x80).
    const TvsSlice& bits = c->key_usage.bits;
    return c->key_usage.present && bit / 8 < bits.length && (bits.data[bit / 8] & (0x80 >> (bit % 8)));
}

bool CodeSigning(const TvsCertificateRecord* c) {
    return c->extended_key_usage.code_signing || c->extended_key_usage.any;
}

bool TimeStamping(const TvsCertificateRecord* c) {
    return c->extended_key_usage.time_stamping || c->extended_key_usage.any;
}

bool SelfIssued(const TvsCertificateRecord* c) {
    return AsndSliceEqual(c->issuer, c->subject);
}

// State handed down the path: remaining, expected_issuer and allowed describe what the
// certificates above demand of the next one. allowed points at purposes held by a record of the
// chain and is null while no certificate above has named any.
struct Validation {
    TvsRevocationChecker* checker;
    std::uint32_t mode;
    std::uint64_t time;
    std::uint64_t remaining;
    std::uint32_t flags;
    TvsSlice expected_issuer;
    const TvsSlice* allowed;
    std::uint32_t allowed_count;
    TvsSlice root_serial;
};

bool ModeKnown(std::uint32_t mode) {
    return mode >= 1 && mode <= 4;
}

void CheckValidity(Validation& v, const TvsCertificateRecord* c) {
    // Both ends are inclusive: a time equal to not_before or not_after raises nothing.
    if (v.time < c->not_before || v.time > c->not_after)
        v.flags |= Expired;
}

void TakePurposes(Validation& v, const TvsCertificateRecord* c) {
    if (c->custom_purposes.present) {
        v.allowed = c->custom_purposes.purposes;
        v.allowed_count = c->custom_purposes.count;
    }
}

void RootRule(Validation& v, const TvsCertificateRecord* root) {
    CheckValidity(v, root);
    if (!ModeKnown(v.mode) || (v.mode == tvsUsageRevocationDatabase && root->key_usage.present &&
                               !KeyUsageBit(root, keyUsageCrlSign)))
        v.flags |= InvalidUsage;
    if (root->extended_key_usage.present && ((v.mode == tvsUsageObject && !CodeSigning(root)) ||
                                             (v.mode == tvsUsageTimestamp && !TimeStamping(root))))
        v.flags |= InvalidUsage;
    // The all-ones value means no limit; remaining then keeps its start value of chain length
    // minus one, which is more than the intermediates can use up.
    if (root->basic_constraints.present && root->basic_constraints.path_length != ~std::uint64_t{0})
        v.remaining = root->basic_constraints.path_length;
    if (root->unrecognised_critical_extensions)
        v.flags |= UnconsumedCriticalExtension;
    TakePurposes(v, root);
    v.expected_issuer = root->subject;
    v.root_serial = root->serial_number;
}

bool PurposesAllowed(const Validation& v, const TvsCertificateRecord* c) {
    if (!v.allowed)
        return true;
    if (!c->custom_purposes.present || c->custom_purposes.count == 0)
        return false;
    // A single purpose that matches no allowed entry by prefix fails the whole certificate.
    for (std::uint32_t i = 0; i < c->custom_purposes.count; ++i) {
        bool under = false;
        for (std::uint32_t j = 0; j < v.allowed_count && !under; ++j)
            under = AsndBlobHasPrefix(&v.allowed[j], &c->custom_purposes.purposes[i]) != 0;
        if (!under)
            return false;
    }
    return true;
}

TvsResult CommonRule(Validation& v, const TvsCertificateRecord* c, bool leaf) {
    CheckValidity(v, c);
    const TvsResult rc =
        v.checker->operations->check_serial(v.checker, &v.root_serial, &c->serial_number, v.time, &v.flags);
    if (rc < 0)
        return rc;
    if (!AsndSliceEqual(c->issuer, v.expected_issuer))
        v.flags |= InvalidIssuer;
    // For objects every certificate below the root needs keyUsage, but only the leaf needs
    // digitalSignature. For the revocation database each of them needs the CRL signing bit, so an
    // absent keyUsage fails here, whereas RootRule lets a root without the extension pass.
    if (!ModeKnown(v.mode) ||
        (v.mode == tvsUsageObject &&
         (!c->key_usage.present || (leaf && !KeyUsageBit(c, keyUsageDigitalSignature)))) ||
        (v.mode == tvsUsageRevocationDatabase && !KeyUsageBit(c, keyUsageCrlSign)))
        v.flags |= InvalidUsage;
    if (v.mode == tvsUsageObject) {
        if ((leaf && !c->extended_key_usage.present) || (c->extended_key_usage.present && !CodeSigning(c)))
            v.flags |= InvalidUsage;
    } else if (v.mode == tvsUsageTimestamp) {
        if (!c->extended_key_usage.present || !TimeStamping(c))
            v.flags |= InvalidUsage;
    }
    if (v.mode == tvsUsageObject && !c->custom_purposes.present)
        v.flags |= InvalidPurpose;
    else if (!PurposesAllowed(v, c))
        v.flags |= InvalidPurpose;
    return tvsOk;
}

void IntermediateRule(Validation& v, const TvsCertificateRecord* c) {
    v.expected_issuer = c->subject;
    if (!c->basic_constraints.present || !c->basic_constraints.ca)
        v.flags |= InvalidBasicContraints;
    // A self-issued certificate uses up none of the path length. With a root limit of 1, the first
    // other intermediate lowers remaining to 0 and a second one raises the flag; the count stays
    // at 0 instead of wrapping around.
    if (!SelfIssued(c)) {
        if (v.remaining == 0)
            v.flags |= InvalidBasicContraints;
        else
            --v.remaining;
    }
    if (c->basic_constraints.path_length < v.remaining)
        v.remaining = c->basic_constraints.path_length;
    if (!c->key_usage.present || c->key_usage.bits.length == 0 || !KeyUsageBit(c, keyUsageKeyCertSign))
        v.flags |= InvalidUsage;
    if (c->unrecognised_critical_extensions)
        v.flags |= UnconsumedCriticalExtension;
    TakePurposes(v, c);
}

void LeafRule(Validation& v, const TvsCertificateRecord* c) {
    if (c->unrecognised_critical_extensions)
        v.flags |= UnconsumedCriticalExtension;
    // A leaf need not be a CA, but once it shows a sign of being one the signs must agree.
    // keyCertSign or a path length without the ca flag is flagged, and so is ca with a keyUsage
    // that lacks keyCertSign; ca without any keyUsage passes.
    const bool looks_ca =
        (c->basic_constraints.present &&
         (c->basic_constraints.ca || c->basic_constraints.path_length != ~std::uint64_t{0})) ||
        KeyUsageBit(c, keyUsageKeyCertSign);
    if (looks_ca && (!c->basic_constraints.present || !c->basic_constraints.ca ||
                     (c->key_usage.present && !KeyUsageBit(c, keyUsageKeyCertSign))))
        v.flags |= InvalidBasicContraints;
}

} // namespace

const TvsCertificateRecord* TvsFindCertificateByKeyId(const TvsList* certificates, const TvsSlice* key_id) {
    if (!certificates || !key_id || key_id->length == 0)
        return nullptr;
    for (const TvsListNode* n = TvsListFirst(certificates); n != TvsListEnd(certificates); n = n->next) {
        const auto* c = static_cast<const TvsCertificateRecord*>(n->element);
        if (HasKeyId(c, key_id))
            return c;
    }
    return nullptr;
}

const TvsCertificateRecord* TvsFindRootByKeyId(const TvsVerifier* verifier, const TvsSlice* key_id) {
    if (!verifier || !key_id || key_id->length == 0)
        return nullptr;
    const TvsVerifierShared* shared = verifier->shared;
    for (std::uint32_t i = 0; i < shared->root_count; ++i)
        if (HasKeyId(&shared->roots[i].record, key_id))
            return &shared->roots[i].record;
    return nullptr;
}

TvsResult TvsBuildChain(TvsStateMachine* machine, const TvsList* certificates, std::uint64_t time,
                        const TvsSignerInfo* signer, TvsList* chain) {
    if (!machine || !signer || !chain || chain->count != 0)
        return tvsErrInvalidArgument;
    const TvsStateMachineOperations* ops = machine->operations;
    TvsSlice key_id = signer->subject_key_identifier;
    std::uint32_t incomplete = IncompleteChain;
    for (;;) {
        const TvsCertificateRecord* x = TvsFindCertificateByKeyId(certificates, &key_id);
        const TvsCertificateRecord* issuer = x;
        if (!x) {
            // The signer's own certificate has to be a carried one: while the chain is empty the
            // roots are not tried.
            if (chain->count == 0)
                break;
            issuer = TvsFindRootByKeyId(ops->GetVerifier(machine), &key_id);
            if (!issuer)
                break;
        } else if (!x->authority_key_identifier.present ||
                   x->authority_key_identifier.key_identifier.length == 0) {
            break;
        }
        if (chain->count) {
            const TvsCertificateRecord* last = TvsChainRoot(chain);
            const TvsResult rc = TvsVerifyCertificateSignature(issuer, last);
            // Running out of memory says nothing about the signature, so it is returned as such
            // and not reported as a failed check.
            if (rc == tvsErrBadAlloc)
                return rc;
            if (rc != tvsOk) {
                const TvsResult reported = ops->OnSignCheckFailure(machine, last, issuer);
                if (reported < 0)
                    return reported;
                incomplete |= InvalidCertificateSign;
                break;
            }
            // Without this stop the same certificate would be appended again and again up to
            // tvsChainCarriedLimit. Longer loops between carried certificates do end at that
            // limit.
            if (issuer == last) // a certificate that names itself
                break;
        }
        if (!x) {
            // The trusted root closes the chain.
            if (TvsListAppend(chain, const_cast<TvsCertificateRecord*>(issuer)) != tvsOk)
                return tvsErrBadAlloc;
            TvsResult rc = ops->OnChainComplete(machine, chain);
            if (rc < 0)
                return rc;
            std::uint32_t flags = 0;
            rc = TvsValidateChain(ops->GetVerifier(machine)->shared->checker, ops->GetChainMode(machine),
                                  time, chain, &flags);
            if (rc < 0)
                return rc;
            return ops->OnChainValidated(machine, chain, flags);
        }
        // Reached only for a carried certificate, so a root can still close a chain of ten as its
        // eleventh entry.
        if (chain->count == tvsChainCarriedLimit)
            break;
        if (TvsListAppend(chain, const_cast<TvsCertificateRecord*>(x)) != tvsOk)
            return tvsErrBadAlloc;
        key_id = x->authority_key_identifier.key_identifier;
    }
    const TvsResult rc = ops->OnChainIncomplete(machine, incomplete, chain);
    return rc < 0 ? rc : tvsOk;
}

TvsResult TvsValidateChain(TvsRevocationChecker* checker, std::uint32_t mode, std::uint64_t time,
                           const TvsList* chain, std::uint32_t* flags) {
    if (!chain || chain->count < 2 || !flags || !checker)
        return tvsErrInvalidArgument;
    Validation v{};
    v.checker = checker;
    v.mode = mode;
    v.time = time;
    v.remaining = chain->count - 1;
    // The sentinel's previous node is the root, and the walk follows previous links towards the
    // signer. At least two certificates are required, so the root never doubles as the leaf.
    const TvsListNode* node = chain->sentinel.previous;
    RootRule(v, static_cast<const TvsCertificateRecord*>(node->element));
    for (node = node->previous; node != TvsListEnd(chain); node = node->previous) {
        const auto* c = static_cast<const TvsCertificateRecord*>(node->element);
        const bool leaf = node->previous == TvsListEnd(chain);
        // CommonRule comes first because it compares issuer and purposes with the values left by
        // the certificate above, which IntermediateRule then overwrites.
        const TvsResult rc = CommonRule(v, c, leaf);
        if (rc < 0)
            return rc;
        leaf ? LeafRule(v, c) : IntermediateRule(v, c);
    }
    *flags = v.flags;
    return tvsOk;
}
