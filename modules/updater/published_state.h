// What the engine published from one index into one destination, kept between runs (state_store.h):
// the index's publication time and digest and, per file, its size, identity (device, inode), times
// (mtime, ctime) and digest. A file whose identity, size and times still equal the record is known to
// hold the recorded digest without reading it again; only a mismatch is hashed anew.
//
// The record is a little-endian binary layout (see published_state.cpp); bytes that do not decode
// count as no record. Earlier engines kept it in the bridge's key-value storage under
// "replivo.engine.published" LF destination LF index path (StateKey), from where it is moved.
#pragma once

#include "content_check.h"
#include "destination_folder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace updater_engine {

struct FileStamp {
    std::uint64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t mtime_ns = 0;
    std::int64_t ctime_ns = 0;

    friend bool operator==(const FileStamp& a, const FileStamp& b) {
        return a.size == b.size && a.device == b.device && a.inode == b.inode && a.mtime_ns == b.mtime_ns &&
               a.ctime_ns == b.ctime_ns;
    }
};

FileStamp StampOf(const struct stat& st);
// The stamp of the regular file at the path below the folder (no link followed); nothing for anything
// else.
std::optional<FileStamp> StampOf(const DestinationFolder& folder, const std::string& relative);

struct PublishedFile {
    FileStamp stamp;
    Digest digest{};

    friend bool operator==(const PublishedFile& a, const PublishedFile& b) {
        return a.stamp == b.stamp && a.digest == b.digest;
    }
};

struct PublishedState {
    // The publication time of the index (seconds since 1970, UTC) and its digest; no time in a record
    // of an engine that did not keep it.
    std::optional<std::int64_t> published;
    Digest index_digest{};
    std::unordered_map<std::string, PublishedFile> files; // by path relative to the destination

    friend bool operator==(const PublishedState& a, const PublishedState& b) {
        return a.published == b.published && a.index_digest == b.index_digest && a.files == b.files;
    }
};

std::vector<std::uint8_t> EncodeState(const PublishedState& state);
// Appends the record to `out`; with `drain`, hands `out` over whenever it holds 1 MiB or more (the
// drain writes and clears it), so that a large record is never whole in memory. False when a drain
// failed.
using StateDrain = std::function<bool(std::vector<std::uint8_t>& bytes)>;
bool AppendState(const PublishedState& state, std::vector<std::uint8_t>* out, const StateDrain& drain = {});
std::optional<PublishedState> DecodeState(const std::uint8_t* data, std::size_t size);

// The key of an earlier engine's record in the key-value storage.
std::string StateKey(const std::string& destination, const std::string& index_path);

// Whether the file at `relative` below the folder holds `digest` with `size` bytes: by its record when
// its stamp still equals the record's, else by hashing it with a hasher of `hashers`. `*stamp` receives
// the file's stamp when it matches; `*lookup` what the walk to it found (a blocked walk, a folder or
// anything but a regular file holds nothing).
bool HoldsContent(ITvsHasherFactory& hashers, const DestinationFolder& folder, const std::string& relative,
                  const PublishedFile* record, std::uint64_t size, const Digest& digest, FileStamp* stamp,
                  Lookup* lookup);

// The recorded digest of the file at `relative` when its stamp still equals the record's and it holds
// exactly `content`, compared byte for byte (cheaper than hashing it); nothing otherwise.
std::optional<Digest> RecordedDigest(const DestinationFolder& folder, const std::string& relative,
                                     const PublishedFile* record, const std::string& content);

// Whether an index of that publication time and digest would take the destination back to an older
// update: it is older than the index the record was published from, or of the same time with other
// bytes. A record without a time, or none of whose files the folder still holds (an emptied
// destination), takes nothing back.
bool TakesBack(const PublishedState& previous, const DestinationFolder& folder, std::int64_t published,
               const Digest& index_digest);

} // namespace updater_engine
