#include "held_index.h"

#include "index_signature.h"
#include "update_index.h"

#include "platform/errors.h"
#include "platform/file.h"

#include <sys/stat.h>

namespace updater_engine {

bool HeldIndexTakesBack(ITvsService* signatures, const DestinationFolder& folder,
                        const std::string& index_path, const PublishedState& previous, std::int64_t published,
                        const std::string& content) {
    Lookup lookup;
    const UniqueFd file = folder.OpenFile(index_path, &lookup);
    struct stat st;
    if (!file.Valid() || ::fstat(file.Get(), &st) != 0 ||
        static_cast<std::uint64_t>(st.st_size) > max_index_size)
        return false;
    const auto record = previous.files.find(index_path);
    if (previous.published && record != previous.files.end() && record->second.stamp == StampOf(st))
        return false;
    std::string held(static_cast<std::size_t>(st.st_size), '\0');
    const auto size = static_cast<std::uint32_t>(held.size()); // at most max_index_size
    std::uint32_t done = 0;
    if (platform::file_read(file.Get(), held.data(), size, done) != platform::error_success || done != size)
        return false; // cut short while it was read
    if (held == content)
        return false;
    // Decision: only a held index its signature vouches for counts; a file anyone who may write the
    // destination could have put there would otherwise keep it from every update.
    const IndexVerdict verdict = VerifyIndexSignature(signatures, held);
    if (!verdict.trusted)
        return false;
    const std::optional<std::int64_t> held_time = IndexPublishedTime(held.data(), verdict.signed_size);
    return held_time && published <= *held_time; // older, or of the same time with other bytes
}

} // namespace updater_engine
