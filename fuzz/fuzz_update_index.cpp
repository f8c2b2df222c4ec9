// libFuzzer target: the engine's update index reader. Whatever it accepts holds only safe, distinct
// paths, and written back in the index format it reads the same again, its publication time included.
#include "index_path.h"
#include "published_time.h"
#include "sample_source.h"
#include "update_index.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace updater_engine;
    const IndexParseResult parsed = ParseUpdateIndex(reinterpret_cast<const char*>(data), size);
    if (parsed.status != IndexStatus::ok)
        return 0;
    std::set<std::string> paths;
    std::vector<sample_source::IndexLine> lines;
    for (const IndexEntry& entry : parsed.index.entries) {
        if (!IsSafeRelativePath(entry.path) || !paths.insert(entry.path).second)
            std::abort();
        lines.push_back({entry.path, entry.component, entry.size, DigestText(entry.digest)});
    }
    const std::string written = sample_source::IndexText(lines, PublishedTimeText(parsed.index.published));
    const IndexParseResult again = ParseUpdateIndex(written.data(), written.size());
    if (again.status != IndexStatus::ok || again.index.entries.size() != parsed.index.entries.size() ||
        again.index.published != parsed.index.published)
        std::abort();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IndexEntry& a = parsed.index.entries[i];
        const IndexEntry& b = again.index.entries[i];
        if (a.path != b.path || a.component != b.component || a.size != b.size || a.digest != b.digest)
            std::abort();
    }
    return 0;
}
