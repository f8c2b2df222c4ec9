/*
 * Checks the signer infos of a SignedData record and reports the findings to a state machine.
 * TvsCheckSignerInfos digests the content once and passes on each signer info that uses the
 * machine's hash, for as long as the machine asks for more. TvsCheckSignerInfo takes the signing
 * time from the time-stamp token, builds the certificate chain for that time, verifies the
 * signature and then has TvsCheckTimeStamp check the token. Bad content becomes flags on the
 * machine, whereas a negative result stops the whole check. The machine's calls come in begin and
 * end pairs, so their order matters.
 */
#include "tvs_signer_check.h"

#include "tvs/tvs_alloc.h"
#include "tvs/tvs_asn.h"
#include "tvs/tvs_content_info.h"
#include "tvs/tvs_flags.h"
#include "tvs/tvs_gost_signature.h"
#include "tvs/tvs_hasher.h"
#include "tvs/tvs_oid.h"
#include "tvs_chain.h"

using namespace VerificationResultFlags;

namespace {

// A digest block of the core with its length, released at the end of the scope.
struct Digest {
    // The destructor frees the bytes, so a copy of this struct would free them twice, and a slice
    // taken from it must not outlive it.
    std::uint8_t* bytes = nullptr;
    std::uint32_t length = 0;
    ~Digest() { TvsFree(bytes); }
    TvsSlice Slice() const { return TvsSlice{bytes, length}; }
};

// A list owned for the scope.
struct ScopedList {
    TvsList* list = nullptr;
    ~ScopedList() { TvsListFree(list); }
};

// The one value of an attribute as an element of `tag`: its content, or false.
bool SingleValue(const TvsAttribute* attribute, std::uint32_t tag, TvsSlice* content) {
    // The count is tested first because an empty list has no first element to read.
    if (attribute->values->count != 1)
        return false;
    return AsndExpectExactly(static_cast<const TvsSlice*>(TvsListFirst(attribute->values)->element), content,
                             tag);
}

// Reads the time-stamp token of a signer info into `token` and its signer's signing time.
TvsResult ReadToken(const TvsSlice* attribute_value, TvsSignedData* token, std::uint64_t* signing_time) {
    TvsSlice type, content;
    // The token must be a content info of the signed-data type; its content is then loaded like
    // any other SignedData record.
    if (AsndReadContentInfo(attribute_value, &type, &content) != tvsParseOk ||
        !AsndSliceEqual(type, TvsOidSignedData))
        return tvsErrInvalidFormat;
    // The caller releases the token on every outcome, because a failed load can leave lists in it.
    const TvsResult rc = TvsSignedDataLoad(token, &content);
    if (rc < 0)
        return rc;
    // The signing time is taken from the signer, so there must be exactly one.
    if (token->signer_infos->count != 1)
        return tvsErrInvalidFormat;
    const auto* signer = static_cast<const TvsSignerInfo*>(TvsListFirst(token->signer_infos)->element);
    const TvsSlice* time = TvsFindSingleValueAttribute(signer->signed_attribute_list, &TvsOidSigningTime);
    if (!time)
        return tvsErrInvalidFormat;
    // Reads through a copy so that the stored attribute value is not consumed. Bytes left after
    // the time make the value invalid.
    TvsSlice cursor = *time;
    return AsndReadTime(&cursor, signing_time) && cursor.length == 0 ? tvsOk : tvsErrInvalidFormat;
}

// The chain must not be empty. The signer's certificate comes first and the issuers follow.
const TvsCertificateRecord* First(const TvsList* chain) {
    return static_cast<const TvsCertificateRecord*>(TvsListFirst(chain)->element);
}

// Checks the signature with the certificate's key and key parameters. The caller chooses the
// digest: that of the content or that of the signed attributes.
TvsResult VerifyWith(const TvsSignerInfo* signer, const TvsSlice* message_digest,
                     const TvsCertificateRecord* certificate) {
    return TvsVerifySignerSignature(&signer->signature, &signer->digest_algorithm.identifier, message_digest,
                                    &certificate->public_key, &certificate->public_key_algorithm.parameters);
}

} // namespace

// Content type and message digest must each occur exactly once with a single value. The signing
// time is held to the same rule only when a time is given; other attributes are ignored. A wrong
// value gives tvsErrNotMatched and a missing, repeated or malformed one tvsErrInvalidFormat, which
// the callers turn into different flags.
TvsResult TvsCheckSignedAttributes(const TvsList* attributes, const TvsSlice* content_type,
                                   const TvsSlice* digest, const std::uint64_t* time) {
    if (!attributes || !content_type || !digest)
        return tvsErrInvalidArgument;
    bool type_seen = false, digest_seen = false, time_seen = false;
    for (const TvsListNode* n = TvsListFirst(attributes); n != TvsListEnd(attributes); n = n->next) {
        const auto* attribute = static_cast<const TvsAttribute*>(n->element);
        TvsSlice content;
        if (AsndSliceEqual(attribute->type, TvsOidContentType)) {
            if (type_seen || !SingleValue(attribute, tvsTagObjectIdentifier, &content))
                return tvsErrInvalidFormat;
            if (!AsndSliceEqual(content, *content_type))
                return tvsErrNotMatched;
            type_seen = true;
        } else if (AsndSliceEqual(attribute->type, TvsOidMessageDigest)) {
            if (digest_seen || !SingleValue(attribute, tvsTagOctetString, &content))
                return tvsErrInvalidFormat;
            if (!AsndSliceEqual(content, *digest))
                return tvsErrNotMatched;
            digest_seen = true;
        } else if (time && AsndSliceEqual(attribute->type, TvsOidSigningTime)) {
            std::uint64_t ticks = 0;
            if (time_seen || attribute->values->count != 1)
                return tvsErrInvalidFormat;
            TvsSlice value = *static_cast<const TvsSlice*>(TvsListFirst(attribute->values)->element);
            if (!AsndReadTime(&value, &ticks) || value.length != 0)
                return tvsErrInvalidFormat;
            if (ticks != *time)
                return tvsErrNotMatched;
            time_seen = true;
        }
    }
    // Reaching the end is not enough: an attribute that never appeared fails here, and the time
    // counts only if it was asked for.
    return type_seen && digest_seen && (!time || time_seen) ? tvsOk : tvsErrInvalidFormat;
}

TvsResult TvsCheckSignerInfos(TvsStateMachine* m, const TvsSignedData* signed_data) {
    if (!m || !signed_data)
        return tvsErrInvalidArgument;
    const TvsStateMachineOperations* ops = m->operations;
    // The machine's hash has to be among the algorithms the record declares before anything is
    // digested with it.
    if (!TvsDigestAlgorithmListed(signed_data->digest_algorithms, m->hash))
        return ops->AddFlags(m, MalformedContent);
    TvsSlice type, content;
    Digest digest;
    TvsResult rc = tvsOk;
    if (AsndReadEncapsulatedContentInfo(&signed_data->encap_content_info, &type, &content) != tvsParseOk)
        rc = tvsErrInvalidFormat;
    else
        rc = TvsDigestOfEncapsulatedContent(m->hash, &signed_data->encap_content_info, &digest.bytes,
                                            &digest.length);
    // Only a format error becomes a flag; other failures, such as a lack of memory, go back to the
    // caller as errors.
    if (rc == tvsErrInvalidFormat)
        return ops->AddFlags(m, MalformedContent);
    if (rc < 0)
        return rc;
    ScopedList chain;
    if (TvsListCreate(&chain.list, nullptr) != tvsOk)
        return tvsErrBadAlloc;
    const TvsSlice content_digest = digest.Slice();
    bool matched = false;
    const TvsList* signers = signed_data->signer_infos;
    for (const TvsListNode* n = TvsListFirst(signers); n != TvsListEnd(signers); n = n->next) {
        // Negative is an error, zero ends the loop and a positive answer asks for one more signer
        // info. The machine is asked before the hash is compared, so skipped signer infos also
        // cost a question.
        const TvsResult more = ops->IsNextSignerInfoRequired(m);
        if (more < 0)
            return more;
        if (more == 0)
            break;
        const auto* signer = static_cast<const TvsSignerInfo*>(n->element);
        if (TvsHashAlgorithmOfAlgorithmIdentifier(&signer->digest_algorithm) != m->hash)
            continue;
        matched = true;
        // The list is shared by all rounds, so certificates of an earlier signer info must be
        // cleared or they would count towards this chain.
        TvsListClear(chain.list);
        rc = TvsCheckSignerInfo(m, chain.list, signed_data->certificates, signer, &type, &content_digest);
        if (rc < 0)
            return rc;
    }
    // Also reached with an empty signer list, as no signer info with the machine's hash was
    // checked.
    if (!matched)
        return ops->AddFlags(m, MalformedContent);
    return tvsOk;
}

TvsResult TvsCheckSignerInfo(TvsStateMachine* m, TvsList* chain, const TvsList* certificates,
                             const TvsSignerInfo* signer, const TvsSlice* content_type,
                             const TvsSlice* content_digest) {
    if (!m || !chain || !signer || !content_type || !content_digest)
        return tvsErrInvalidArgument;
    const TvsStateMachineOperations* ops = m->operations;
    // Opens the signer info on the machine. Every path that ends in a verdict closes it with
    // SignerInfoChecked; only error returns leave without that call.
    TvsResult rc = ops->SignerInfoStarted(m, signer);
    if (rc < 0)
        return rc;
    std::uint64_t signing_time = 0;
    std::uint32_t result = 0;
    TvsSignedData token{};
    // Releases the token on each return below. The token starts out zeroed, so this also works
    // when it was never loaded.
    struct Release {
        TvsSignedData* token;
        ~Release() { TvsSignedDataRelease(token); }
    } release{&token};

    const TvsSlice* token_value =
        TvsFindSingleValueAttribute(signer->unsigned_attribute_list, &TvsOidTimeStampTokenAttr);
    // A time-stamp token is required, because the signing time comes from it. Without one the
    // signer info is reported with time 0.
    if (!TvsSignatureAlgorithmMatchesDigest(&signer->digest_algorithm, &signer->signature_algorithm) ||
        !token_value) {
        result = MalformedContent;
        return ops->SignerInfoChecked(m, signer, signing_time, result);
    }
    // The token is read once and kept for the time-stamp check below: reading the same bytes again
    // would give the same record.
    rc = ReadToken(token_value, &token, &signing_time);
    // A lack of memory says nothing about the signature, so it is returned as an error and not
    // recorded as malformed content.
    if (rc == tvsErrBadAlloc)
        return rc;
    if (rc < 0) {
        // ReadToken may have stored a time before it failed, for instance when bytes followed it,
        // so the value is cleared before it is reported.
        signing_time = 0;
        result = MalformedContent | CounterSignatureUsed;
        return ops->SignerInfoChecked(m, signer, signing_time, result);
    }

    rc = ops->BeginContentChain(m);
    // The chain is built for the signing time from the token, not for the present.
    if (rc >= 0)
        rc = TvsBuildChain(m, certificates, signing_time, signer, chain);
    if (rc < 0)
        return rc;
    const TvsCertificateRecord* signer_certificate = chain->count ? First(chain) : nullptr;
    std::uint32_t flags = 0;
    // Complete means the signer's certificate and at least one more above it. With a single
    // certificate the flags stay 0 and the signature is not checked.
    const bool complete = chain->count >= 2;
    if (complete && ops->IsGood(m)) {
        const TvsCertificateRecord* root = TvsChainRoot(chain);
        const auto& purposes = signer_certificate->custom_purposes;
        // A certificate without custom purposes is passed as null with a count of 0, leaving that
        // decision to the machine.
        rc = ops->CheckPurposes(m, purposes.present ? purposes.purposes : nullptr,
                                purposes.present ? purposes.count : 0, &flags);
        // Revocation is looked up only if the purposes passed. The entry is identified by the
        // serial numbers of the root and of the signer's certificate.
        if (rc >= 0 && TvsFlagsGood(flags))
            rc = ops->CheckEntryRevocation(m, &root->serial_number, &signer_certificate->serial_number,
                                           &flags);
        if (rc < 0)
            return rc;
        // Trusted is added only after both the purpose and the revocation checks left the flags
        // good.
        if (TvsFlagsGood(flags))
            flags |= Trusted;
    }
    // The chain ends in every case, so that the machine leaves the chain state.
    rc = ops->EndContentChain(m, chain, flags);
    if (rc < 0)
        return rc;

    // The machine is asked again because EndContentChain has just given it the flags. If it is not
    // good, the signer info is reported with result 0.
    if (complete && ops->IsGood(m)) {
        // Declared outside the inner block because message_digest may point into it until
        // VerifyWith returns.
        Digest attributes_digest;
        TvsSlice message_digest = *content_digest;
        // With signed attributes the signature covers their digest, and they in turn carry the
        // content digest, so both links are checked. Without them the signature covers the content
        // digest itself.
        if (signer->signed_attributes.length) {
            rc = TvsCheckSignedAttributes(signer->signed_attribute_list, content_type, content_digest,
                                          nullptr);
            const TvsHashAlgorithm hash = TvsHashAlgorithmOfAlgorithmIdentifier(&signer->digest_algorithm);
            if (rc == tvsErrNotMatched || rc < 0 || hash == tvsHashAlgorithmInvalid) {
                // A wrong value means the content does not belong to this signature; other
                // failures, including an unknown hash, mean the signer info is malformed.
                result = rc == tvsErrNotMatched ? SignatureValueNotMatched : MalformedContent;
                return ops->SignerInfoChecked(m, signer, signing_time, result);
            }
            rc = TvsDigestSignedAttributes(hash, &signer->signed_attributes, &attributes_digest.bytes,
                                           &attributes_digest.length);
            if (rc < 0)
                return rc;
            message_digest = attributes_digest.Slice();
        }
        rc = VerifyWith(signer, &message_digest, signer_certificate);
        // Running out of memory stops the check, while any other failure to verify is a verdict on
        // the signature.
        if (rc == tvsErrBadAlloc)
            return rc;
        if (rc < 0) {
            result = SignatureValueNotMatched;
            return ops->SignerInfoChecked(m, signer, signing_time, result);
        }
        // The time stamp is checked only once the signature has verified. TvsCheckTimeStamp puts
        // its findings on the machine and returns tvsOk even for a bad token, so the verdict has
        // to be read from IsGood.
        rc = ops->BeginTimestampChain(m);
        if (rc >= 0)
            rc = TvsCheckTimeStamp(signing_time, &signer->signature, m, &token);
        if (rc < 0)
            return rc;
        rc = ops->EndTimestampChain(m, ops->IsGood(m) ? Trusted : 0);
        if (rc < 0)
            return rc;
        // Asked once more, since ending the time-stamp chain may have changed the state.
        result = ops->IsGood(m) ? Trusted : 0;
    }
    return ops->SignerInfoChecked(m, signer, signing_time, result);
}

// Checks that the token was issued for this signature, that its signer chains up at the signing
// time and that its own signature and attributes hold. Findings are added to the machine as flags,
// and a negative result means that the check could not be carried out.
TvsResult TvsCheckTimeStamp(std::uint64_t signing_time, const TvsSlice* signature, TvsStateMachine* m,
                            const TvsSignedData* token) {
    if (!signature || !m || !token)
        return tvsErrInvalidArgument;
    const TvsStateMachineOperations* ops = m->operations;
    std::uint32_t flags = 0;
    TvsSlice type, tst;
    TvsTimeStampInfo info{};
    TvsHashAlgorithm imprint_hash = tvsHashAlgorithmInvalid;
    // If any of these reads fails, the imprint hash stays invalid, and that one value stands for a
    // malformed token below.
    if (AsndReadEncapsulatedContentInfo(&token->encap_content_info, &type, &tst) == tvsParseOk &&
        AsndSliceEqual(type, TvsOidTstInfo) && AsndReadTstInfo(&tst, &info) == tvsParseOk)
        imprint_hash = TvsHashAlgorithmOfAlgorithmIdentifier(&info.imprint_algorithm);
    const TvsSignerInfo* signer =
        token->signer_infos->count == 1
            ? static_cast<const TvsSignerInfo*>(TvsListFirst(token->signer_infos)->element)
            : nullptr;
    const TvsHashAlgorithm hash =
        signer ? TvsHashAlgorithmOfAlgorithmIdentifier(&signer->digest_algorithm) : 0;
    if (imprint_hash == tvsHashAlgorithmInvalid) {
        flags = MalformedContent;
    } else {
        Digest imprint;
        // The imprint in the token must be the digest of the signature value, made with the hash
        // the token names. This ties the token to this signature.
        TvsResult rc =
            TvsDigestOf(imprint_hash, signature->data, signature->length, &imprint.bytes, &imprint.length);
        if (rc < 0)
            return rc;
        if (!AsndSliceEqual(imprint.Slice(), info.hashed_message)) {
            flags = SignatureValueNotMatched;
        } else if (hash == tvsHashAlgorithmInvalid ||
                   !TvsDigestAlgorithmListed(token->digest_algorithms, hash) ||
                   !TvsSignatureAlgorithmMatchesDigest(&signer->digest_algorithm,
                                                       &signer->signature_algorithm)) {
            flags = MalformedContent;
        } else {
            ScopedList chain;
            if (TvsListCreate(&chain.list, nullptr) != tvsOk)
                return tvsErrBadAlloc;
            rc = TvsBuildChain(m, token->certificates, signing_time, signer, chain.list);
            if (rc < 0)
                return rc;
            // The chain result is already on the machine, so nothing is added here and the token's
            // signature is not examined.
            if (!ops->IsGood(m))
                return tvsOk;
            Digest attributes_digest, content_digest;
            // The token's signature is checked over its signed attributes in every case; the
            // content-digest form that TvsCheckSignerInfo accepts does not apply here.
            rc = TvsDigestSignedAttributes(hash, &signer->signed_attributes, &attributes_digest.bytes,
                                           &attributes_digest.length);
            if (rc < 0)
                return rc;
            const TvsSlice message_digest = attributes_digest.Slice();
            rc = VerifyWith(signer, &message_digest, First(chain.list));
            if (rc == tvsErrBadAlloc)
                return rc;
            if (rc < 0) {
                flags = SignatureValueNotMatched;
            } else {
                // The signature covers only the attributes, so the token's content is digested
                // separately and compared with the message digest they carry.
                rc = TvsDigestOf(hash, tst.data, tst.length, &content_digest.bytes, &content_digest.length);
                if (rc < 0)
                    return rc;
                const TvsSlice digest = content_digest.Slice();
                // Passing the time also makes the signing-time attribute mandatory, and it must
                // equal the time the chains were built for.
                rc = TvsCheckSignedAttributes(signer->signed_attribute_list, &type, &digest, &signing_time);
                if (rc == tvsOk)
                    return tvsOk;
                flags = rc == tvsErrNotMatched ? SignatureValueNotMatched : MalformedContent;
            }
        }
    }
    // All rejected tokens meet here with their flag set. A non-negative answer from the machine is
    // reduced to tvsOk.
    const TvsResult rc = ops->AddFlags(m, flags);
    return rc < 0 ? rc : tvsOk;
}
