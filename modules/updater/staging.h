// Where a run puts fetched files until they are checked: a staging folder on the destination's file
// system, so that a checked file is renamed into place. It is the temporary folder's
// "replivo-<device>-<inode>" folder (the destination folder's ids) when the temporary folder is on the
// destination's file system, else the hidden folder ".replivo-staging" in the destination, which no
// index may list. Each run clears it before use and removes it at the end, also after a stop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace updater_engine {

class Staging {
public:
    // The cleared staging folder of the destination (an existing folder); nothing when none can be
    // made there.
    static std::optional<Staging> Open(const std::string& destination, const std::string& temp_folder);

    Staging(Staging&& other) noexcept;
    Staging& operator=(Staging&&) = delete;
    Staging(const Staging&) = delete;
    ~Staging(); // removes the folder and what is left in it

    // A new name in the folder for a staged file.
    std::string NewFileName();
    const std::string& Folder() const { return m_folder; }

private:
    explicit Staging(std::string folder);
    std::string m_folder;
    std::uint64_t m_next = 0;
};

// Removes a folder with everything below it, never following symbolic links; true when it is gone.
bool RemoveTree(const std::string& folder);

} // namespace updater_engine
