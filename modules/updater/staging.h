// Where a run puts fetched files until they are checked: a staging folder on the destination's file
// system, so that a checked file is renamed into place. It is the temporary folder's
// "replivo-<device>-<inode>" folder (the destination folder's ids) when the temporary folder is on the
// destination's file system, else the hidden folder ".replivo-staging" in the destination, which no
// index may list. It is made only when a run has something to fetch or publish (a run that finds
// everything up to date writes nothing), and removed at the end, also after a stop; what an earlier
// run left at either place is first handed to the caller (a publication it was in the middle of,
// publication.h), then removed unless the caller needs it kept. In the destination a link or file at
// the folder's place is removed itself, never what it points to. The temporary folder may be shared
// with other users: there only a real folder of the effective user that neither group nor others may
// write to is taken as an earlier run's (its journal then read only from regular files of its owner);
// anything else at the place is left alone, neither read nor removed, and the folder is made in the
// destination instead. A folder made there is made 0700 and checked the same way once it is open.
#pragma once

#include "unique_fd.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace updater_engine {

class DestinationFolder;

class Staging {
public:
    // Receives each staging folder an earlier run of the destination left, before it is cleared;
    // false keeps it (it holds what cannot be settled now), and then it is not used.
    using Leftover = std::function<bool(int staging_fd)>;

    // The staging of the destination, once what earlier runs left is settled; nothing when that cannot
    // be done (a leftover is kept). The folder itself is made by Make.
    static std::optional<Staging> Open(const DestinationFolder& destination, const std::string& temp_folder,
                                       const Leftover& leftover);

    Staging(Staging&& other) noexcept = default; // the moved-from one removes nothing
    Staging& operator=(Staging&&) = delete;
    Staging(const Staging&) = delete;
    ~Staging(); // removes the folder and what is left in it

    // Makes the empty folder (once); false when it cannot be made at either place.
    bool Make();
    // Whether the folder went to the destination because the temporary folder's place held something
    // not the engine's own (another user's name, or a folder others may write to).
    bool TempPlaceTaken() const { return m_temp_taken; }
    // The temporary folder's place, for a report.
    const std::string& TempPlaceName() const { return m_in_temp; }
    // A new name in the folder for a staged file (one thread at a time).
    std::string NewFileName() { return std::to_string(m_next++); }
    int Fd() const { return m_fd.Get(); } // once made
    // Leaves the folder for the next run (it holds what a publication could not put back).
    void Keep() { m_keep = true; }

private:
    Staging(UniqueFd temp, std::string in_temp, UniqueFd destination)
        : m_temp(std::move(temp))
        , m_in_temp(std::move(in_temp))
        , m_destination(std::move(destination)) {}

    UniqueFd m_temp; // the temporary folder, when it is on the destination's file system
    std::string m_in_temp;
    UniqueFd m_destination;
    int m_parent = -1; // the one of them that holds the folder, once made
    std::string m_name;
    UniqueFd m_fd;
    std::uint64_t m_next = 0;
    bool m_keep = false;
    bool m_temp_taken = false;
};

// Removes `name` in the folder `parent_fd` with everything below it, never following symbolic links
// (a link is removed itself); true when it is gone.
bool RemoveTree(int parent_fd, const std::string& name);

} // namespace updater_engine
