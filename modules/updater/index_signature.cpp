/*
 * Turns the signature service's answer about an index into a verdict that is either trusted with a
 * signed size or refused with a reason. The content is copied into a memory stream, a verifier
 * made for the update trust class checks that stream, and its result is read as a word of flags
 * and two sizes. Each step that fails ends in a refusal, so trust is set only after the last check
 * has passed.
 */
#include "index_signature.h"

#include "tvs/itvs_service.h"
#include "tvs/tvs_flags.h"
#include "tvs/tvs_oid.h"

#include "rtl/memory_io.h"
#include "rtl/objptr.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace updater_engine {

namespace {

namespace flags = VerificationResultFlags;

constexpr std::uint32_t update_trust_class = 1;
constexpr oru::ResultCode not_trusted = static_cast<oru::ResultCode>(0x80000106);

std::string Hex(oru::ResultCode rc) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(rc));
    return text;
}

IndexVerdict Refused(std::string reason) {
    IndexVerdict verdict;
    verdict.reason = std::move(reason);
    return verdict;
}

// The most telling reason a verdict word gives for not trusting a signature.
std::string ReasonOf(std::uint32_t word) {
    // The first match wins, so the order ranks the reasons: a word with both Revoked and Expired
    // set reports the revocation. The last line covers a signed word with none of these bits.
    if (!(word & flags::Signed))
        return "it carries no signature";
    if (word & flags::SignatureValueNotMatched)
        return "its signature does not match its content";
    if (word & flags::MalformedContent)
        return "its signature is malformed";
    if (word & flags::Revoked)
        return "its signer's certificate is revoked";
    if (word & flags::Expired)
        return "its signer's certificate has expired";
    if (word & flags::InvalidPurpose)
        return "its signer may not sign update indexes";
    if (word & flags::RevocationCheckSkipped)
        return "its signer could not be checked against the revocation container";
    return "its signer is not trusted";
}

// A stream over a copy of the content.
oru::objptr_t<oru::IIO> StreamOf(const std::string& content) {
    oru::objptr_t<oru::IIO> stream;
    if (oru::Failed(oru::CreateMemoryIO(nullptr, stream.put())))
        return {};
    for (std::size_t done = 0; done < content.size();) {
        // Write counts in 32 bits, so the content goes in pieces of at most 1 GiB, and a short
        // write counts as failure.
        const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(content.size() - done, 1u << 30));
        std::uint32_t written = 0;
        if (oru::Failed(stream->Write(content.data() + done, count, &written)) || written != count)
            return {};
        done += count;
    }
    // Writing leaves the position at the end; the verifier must start at the first byte.
    std::uint64_t position = 0;
    if (oru::Failed(stream->Seek(oru::seek_begin, 0, &position)))
        return {};
    return stream;
}

} // namespace

IndexVerdict VerifyIndexSignature(ITvsService* service, const std::string& content) {
    if (!service)
        return Refused("no signature service is available to verify it");
    oru::objptr_t<ITvsSignatureVerifier> verifier;
    const oru::ResultCode created =
        service->CreateVerifier(update_trust_class, RevocationDatabaseIsRequired, verifier.put());
    if (oru::Failed(created) || !verifier)
        return Refused("the signature service makes no verifier (" + Hex(created) + ")");
    oru::objptr_t<oru::IIO> stream = StreamOf(content);
    if (!stream)
        return Refused("it cannot be held in memory for the check");

    const TvsSlice purpose = TvsCertificatePurposeProductUpdateIndexSign;
    ITvsVerificationResult* raw = nullptr;
    const oru::ResultCode rc =
        verifier->VerifyObject(stream.get(), {purpose.data, purpose.data + purpose.length}, &raw);
    // Wrapped before rc is examined, so the early returns below need no release of their own.
    const auto result = oru::objptr_t<ITvsVerificationResult>::Attach(raw);
    // not_trusted passes through here because the result's flags can then tell why; any other
    // nonzero code, even a success code, is refused.
    if (rc != 0 && rc != not_trusted)
        return Refused("its signature cannot be checked (" + Hex(rc) + ")");
    if (!result)
        return Refused("the verifier gave no result");
    // Starting from zero refuses by default: a word left unset lacks Signed.
    std::uint32_t word = 0;
    std::uint64_t checked = 0, block = 0;
    result->VerificationResultFlags(&word);
    result->CheckedContentSize(&checked);
    result->EmbeddedSignatureContainerSize(&block);
    const bool good = rc == 0 && (word & flags::Signed) && (word & flags::Trusted) && TvsFlagsGood(word) &&
                      !(word & flags::RevocationCheckSkipped);
    if (!good)
        return Refused(ReasonOf(word));
    // The first comparison keeps the subtraction from wrapping. For 1000 bytes with 800 checked,
    // the block must be exactly 200; a block of 150 would leave 50 bytes that no signature covers.
    if (checked > content.size() || block != content.size() - checked)
        return Refused("it holds bytes after its signature");
    IndexVerdict verdict;
    verdict.trusted = true;
    verdict.signed_size = static_cast<std::size_t>(checked);
    return verdict;
}

} // namespace updater_engine
