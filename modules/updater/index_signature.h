// Whether an update index may be used: it must end in an embedded signature block that the signature
// service's verifier for trust class 1 (the update trust class, revocation container required) finds
// trusted for the purpose product-update-index signing. Only then is its signed part, and nothing
// after it, read as an index.
#pragma once

#include <cstddef>
#include <string>

struct ITvsService;

namespace updater_engine {

struct IndexVerdict {
    bool trusted = false;
    std::size_t signed_size = 0; // the bytes the signature covers (the index text) when trusted
    std::string reason;          // why it is refused
};

// The verdict on a whole index file as fetched. A verifier is only trusted with code 0, a result that
// is Signed and Trusted with no failure bit and no skipped revocation check, and a signature block
// that ends the file: a verifier checks up to the last valid block, so bytes after it would
// otherwise pass unchecked. `service` null refuses.
IndexVerdict VerifyIndexSignature(ITvsService* service, const std::string& content);

} // namespace updater_engine
