/*
 * Turns the record of published files into bytes and back, and uses it to tell whether files in
 * the destination are still what was put there. AppendState and DecodeState have to agree on the
 * order and width of the fields, since no field carries a tag. The two content checks,
 * HoldsContent and RecordedDigest, rest on FileStamp: a record speaks for a file only while the
 * stamps are equal, and a file that had to be read is stamped again afterwards, so that a change
 * during the read counts as a mismatch. TakesBack uses the decoded record to compare a new index
 * with the one published before.
 */
#include "published_state.h"

#include "read_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace updater_engine {

namespace {

// Record layout: "RPS2", u8 1 when a publication time follows (else 0), i64 publication time, 32 bytes
// of the index's digest, u32 count, then per file: u32 path length, path bytes, u64 size, u64 device,
// u64 inode, i64 mtime ns, i64 ctime ns, 32 digest bytes. "RPS1" records (an earlier engine's) have
// no time and index digest: the count follows the magic at once.
constexpr char magic[4] = {'R', 'P', 'S', '2'};
constexpr char magic_without_time[4] = {'R', 'P', 'S', '1'};

// Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Walks forward through bytes it does not own, which must outlive it. U32 and U64 go through
// Bytes, so its one length check guards them all; a read that asks for more than is left fails and
// consumes nothing.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size)
        : m_p(data)
        , m_left(size) {}
    bool Bytes(void* out, std::size_t n) {
        if (m_left < n)
            return false;
        std::memcpy(out, m_p, n);
        m_p += n;
        m_left -= n;
        return true;
    }
    bool U32(std::uint32_t* v) {
        std::uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        *v = 0;
        // The last byte is the highest and is folded in first: 04 03 02 01 becomes 0x01020304
        // again, on any machine.
        for (int i = 3; i >= 0; --i)
            *v = (*v << 8) | b[i];
        return true;
    }
    bool U64(std::uint64_t* v) {
        std::uint8_t b[8];
        if (!Bytes(b, 8))
            return false;
        *v = 0;
        for (int i = 7; i >= 0; --i)
            *v = (*v << 8) | b[i];
        return true;
    }
    std::size_t Left() const { return m_left; }

private:
    const std::uint8_t* m_p;
    std::size_t m_left;
};

// The seconds are widened before the multiplication, which would overflow a 32-bit time_t. A time
// of 2 s and 5 ns gives 2000000005.
std::int64_t Nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

FileStamp StampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.mtime_ns = Nanoseconds(st.st_mtim);
    stamp.ctime_ns = Nanoseconds(st.st_ctim);
    return stamp;
}

std::optional<FileStamp> StampOf(const DestinationFolder& folder, const std::string& relative) {
    struct stat st;
    if (folder.Find(relative, &st).found != Lookup::Found::file)
        return std::nullopt;
    return StampOf(st);
}

std::vector<std::uint8_t> EncodeState(const PublishedState& state) {
    std::vector<std::uint8_t> out;
    AppendState(state, &out);
    return out;
}

bool AppendState(const PublishedState& state, std::vector<std::uint8_t>* to, const StateDrain& drain) {
    std::vector<std::uint8_t>& out = *to;
    constexpr std::size_t drain_at = 1 << 20;
    // Without a drain the exact size is reserved once: 49 bytes of head, then 76 bytes and the
    // path per file, so one file with a 7-byte path takes 132. With a drain the buffer is meant to
    // stay small, so nothing is reserved. A field added to the layout has to be added to this sum
    // too.
    if (!drain) {
        std::size_t size = out.size() + 4 + 1 + 8 + 32 + 4;
        for (const auto& [path, file] : state.files)
            size += 4 + path.size() + 5 * 8 + 32;
        out.reserve(size);
    }
    out.insert(out.end(), magic, magic + 4);
    out.push_back(state.published ? 1 : 0);
    // The time is written as 0 even when there is none, so that the fields after it keep their
    // place; the flag byte before it tells the two cases apart.
    PutU64(out, static_cast<std::uint64_t>(state.published.value_or(0)));
    out.insert(out.end(), state.index_digest.begin(), state.index_digest.end());
    PutU32(out, static_cast<std::uint32_t>(state.files.size()));
    for (const auto& [path, file] : state.files) {
        PutU32(out, static_cast<std::uint32_t>(path.size()));
        out.insert(out.end(), path.begin(), path.end());
        PutU64(out, file.stamp.size);
        PutU64(out, file.stamp.device);
        PutU64(out, file.stamp.inode);
        PutU64(out, static_cast<std::uint64_t>(file.stamp.mtime_ns));
        PutU64(out, static_cast<std::uint64_t>(file.stamp.ctime_ns));
        out.insert(out.end(), file.digest.begin(), file.digest.end());
        // Checked only after a whole file entry, so the buffer passes 1 MiB by less than one
        // entry. What gathers after the last drain stays in the buffer, and the caller has to
        // write it.
        if (drain && out.size() >= drain_at && !drain(out))
            return false;
    }
    return true;
}

// All or nothing: a short, overlong or unknown record yields no state, so a caller never works
// with part of the files.
std::optional<PublishedState> DecodeState(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    char head[4];
    if (!in.Bytes(head, 4))
        return std::nullopt;
    // A record with the older magic leaves the time empty and the index digest zero. TakesBack
    // then finds no time to compare and takes nothing back.
    PublishedState state;
    if (std::memcmp(head, magic, 4) == 0) {
        std::uint8_t has_time = 0;
        std::uint64_t published = 0;
        if (!in.Bytes(&has_time, 1) || has_time > 1 || !in.U64(&published) ||
            !in.Bytes(state.index_digest.data(), state.index_digest.size()))
            return std::nullopt;
        if (has_time)
            state.published = static_cast<std::int64_t>(published);
    } else if (std::memcmp(head, magic_without_time, 4) != 0) {
        return std::nullopt;
    }
    std::uint32_t count = 0;
    if (!in.U32(&count))
        return std::nullopt;
    // The count is only a claim of the bytes, so the reservation is capped by what the rest could
    // hold at 76 bytes per entry: with 760 bytes left, a count of four billion reserves room for
    // 10.
    state.files.reserve(std::min<std::size_t>(count, in.Left() / (4 + 5 * 8 + 32)));
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t length = 0;
        // Compared with what is left before the string is made, so that a damaged length cannot
        // ask for gigabytes.
        if (!in.U32(&length) || length > in.Left())
            return std::nullopt;
        std::string path(length, '\0');
        PublishedFile file;
        std::uint64_t mtime = 0, ctime = 0;
        if (!in.Bytes(path.data(), length) || !in.U64(&file.stamp.size) || !in.U64(&file.stamp.device) ||
            !in.U64(&file.stamp.inode) || !in.U64(&mtime) || !in.U64(&ctime) ||
            !in.Bytes(file.digest.data(), file.digest.size()))
            return std::nullopt;
        file.stamp.mtime_ns = static_cast<std::int64_t>(mtime);
        file.stamp.ctime_ns = static_cast<std::int64_t>(ctime);
        // If a path occurs twice, the later entry replaces the earlier one.
        state.files[std::move(path)] = file;
    }
    if (in.Left() != 0)
        return std::nullopt;
    return state;
}

std::string StateKey(const std::string& destination, const std::string& index_path) {
    return "replivo.engine.published\n" + destination + "\n" + index_path;
}

// Goes from the cheapest test to the dearest: the size, then the record, then hashing the whole
// file. The stamp is written only on the two paths that return true.
bool HoldsContent(ITvsHasherFactory& hashers, const DestinationFolder& folder, const std::string& relative,
                  const PublishedFile* record, std::uint64_t size, const Digest& digest, FileStamp* stamp,
                  Lookup* lookup) {
    struct stat st;
    *lookup = folder.Find(relative, &st);
    if (lookup->found != Lookup::Found::file)
        return false;
    const FileStamp now = StampOf(st);
    if (now.size != size)
        return false;
    if (record && record->stamp == now) {
        if (record->digest != digest)
            return false; // unchanged since it was published with another content
        *stamp = now;
        return true;
    }
    // The path is walked a second time here, so the opened file may be another than the one looked
    // at. Comparing the descriptor's stamp with the first one ties the two together.
    const UniqueFd file = folder.OpenFile(relative, lookup);
    if (!file.Valid() || ::fstat(file.Get(), &st) != 0 || !(StampOf(st) == now))
        return false; // replaced since it was looked at
    std::uint64_t read = 0;
    const std::optional<Digest> actual = DigestOfFile(hashers, file.Get(), &read);
    if (!actual || !ContentMatches(size, digest, read, *actual))
        return false;
    if (::fstat(file.Get(), &st) != 0 || !(StampOf(st) == now))
        return false; // changed while it was read
    *stamp = now;
    return true;
}

std::optional<Digest> RecordedDigest(const DestinationFolder& folder, const std::string& relative,
                                     const PublishedFile* record, const std::string& content) {
    // A size that differs rules out equal content, so the file need not be opened.
    if (!record || record->stamp.size != content.size())
        return std::nullopt;
    Lookup lookup;
    const UniqueFd file = folder.OpenFile(relative, &lookup);
    struct stat st;
    if (!file.Valid() || ::fstat(file.Get(), &st) != 0 || !(StampOf(st) == record->stamp))
        return std::nullopt;
    const ReadBuffer buffer = ThreadReadBuffer();
    std::size_t done = 0;
    for (;;) {
        const ssize_t n = ::read(file.Get(), buffer.data, buffer.size);
        if (n < 0 && errno == EINTR)
            continue;
        // The error test comes first because a negative count would turn huge in the cast. The
        // length test then keeps the comparison inside `content`: with 10 bytes expected, a read
        // of 12 fails before any byte is compared. At the end of the file n is 0, which passes
        // both and leaves the loop.
        if (n < 0 || static_cast<std::size_t>(n) > content.size() - done ||
            std::memcmp(buffer.data, content.data() + done, static_cast<std::size_t>(n)) != 0)
            return std::nullopt;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (done != content.size() || ::fstat(file.Get(), &st) != 0 || !(StampOf(st) == record->stamp))
        return std::nullopt; // shorter, or changed while it was read
    return record->digest;
}

bool TakesBack(const PublishedState& previous, const DestinationFolder& folder, std::int64_t published,
               const Digest& index_digest) {
    // With a record of time 1000, an index of 1001 is newer and one of 1000 with the same digest
    // is the same index: neither takes anything back. An index of 999, or of 1000 with another
    // digest, goes on to the files.
    if (!previous.published || published > *previous.published ||
        (published == *previous.published && index_digest == previous.index_digest))
        return false;
    // One file still there is enough, whatever it holds now; the stamps are not compared.
    for (const auto& [path, file] : previous.files)
        if (folder.Find(path).found == Lookup::Found::file)
            return true;
    return false;
}

} // namespace updater_engine
