// Where the engine keeps what it published into each destination between runs: one small file per
// destination and index in the folder "replivo-state" of the program's data folder ("%Data%"), read
// only for the destination being mirrored. The file's name is the Streebog-256 digest of its key
// (destination LF index path) in lower-case hexadecimal and ".state"; the file holds the key itself and
// the record (format in README.md). It is written whole or not at all: a temporary file beside it,
// synced, renamed over it, the folder synced. The folder is reached from its parent's descriptor
// without following a link, and so is every file in it.
//
// Earlier engines kept these records in the bridge's key-value storage; such a record is read once,
// written to its file and then removed from the storage (flushed at Finish).
#pragma once

#include "published_state.h"
#include "unique_fd.h"

#include <optional>
#include <string>

namespace app_core::component {
struct IKeyValueStorage;
}

namespace updater_engine {

class StateStore {
public:
    // No state is kept.
    StateStore() = default;
    // The store in `data_folder` (its folder "replivo-state" made when missing). Nothing is kept when
    // there is no data folder or no hasher factory. `storage` (may be null) holds older records.
    StateStore(const std::optional<std::string>& data_folder, ITvsHasherFactory* hashers,
               app_core::component::IKeyValueStorage* storage);
    StateStore(StateStore&&) = default;
    StateStore& operator=(StateStore&&) = default;

    bool Keeps() const { return m_folder.Valid(); }

    // The state published from `index` (its path, for the product's components with LF and the
    // component) into `destination`; an empty state when none was kept or the file does not read.
    PublishedState Load(const std::string& destination, const std::string& index);
    // Writes the state durably; false when it cannot be written (the previous file then stays whole).
    bool Save(const std::string& destination, const std::string& index, const PublishedState& state);
    // Writes the key-value storage when records were moved out of it during the run.
    void Finish();

private:
    std::optional<std::string> FileName(const std::string& key) const;

    UniqueFd m_folder;
    ITvsHasherFactory* m_hashers = nullptr;
    app_core::component::IKeyValueStorage* m_storage = nullptr;
    bool m_moved = false;
};

// The contents of a state file for the key, and back (nothing when the bytes are not a state file of
// that key).
std::vector<std::uint8_t> EncodeStateFile(const std::string& key, const PublishedState& state);
std::optional<PublishedState> DecodeStateFile(const std::string& key, const std::vector<std::uint8_t>& bytes);

} // namespace updater_engine
