// Where a run reads an update from: a folder or an http(s) address. A source hands out an index as a
// whole and streams a file into a sink, never more than the size the index lists.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace updater_engine {

struct HttpOptions;

enum class FetchStatus {
    ok,
    not_found,   // the source has no such file
    unavailable, // the source cannot be reached or does not deliver (the error names the path)
    too_large,   // more bytes than allowed: cut off
    sink_failed, // the sink refused the bytes (the destination's side)
    cancelled,
};

struct FetchResult {
    FetchStatus status = FetchStatus::ok;
    std::string error; // for the report: names the path, never a credential
};

// Receives a file's bytes as they arrive; false refuses them and ends the transfer.
class ByteSink {
public:
    virtual bool Write(const char* data, std::size_t size) = 0;

protected:
    ~ByteSink() = default;
};

class UpdateSourceReader {
public:
    virtual ~UpdateSourceReader() = default;

    // The whole file at the relative path, at most `limit` bytes (more: too_large).
    virtual FetchResult FetchIndex(const std::string& path, std::size_t limit, std::string* content) = 0;
    // The file at the relative path into the sink; more than `size` bytes is too_large, fewer is
    // ok here (the check of size and digest is the caller's). May run on several threads at once.
    virtual FetchResult FetchFile(const std::string& path, std::uint64_t size, ByteSink& sink) = 0;
};

// The reader of a source location: an "http://" or "https://" address (ASCII case ignored) or a
// folder path. Null with `error` set for a location of another scheme ("xyz://") or an address that
// carries credentials. `cancel` is read during transfers.
std::unique_ptr<UpdateSourceReader> OpenUpdateSource(const std::string& location,
                                                     std::shared_ptr<const HttpOptions> options,
                                                     const std::atomic<bool>* cancel, std::string* error);

} // namespace updater_engine
