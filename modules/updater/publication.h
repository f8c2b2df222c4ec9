// Putting a stage's checked files into a destination as one step that either happens whole or is
// undone.
//
// The staged files are renamed into place in the order given (the index last), the missing folders on
// the way made; a file that a placed file replaces is first kept aside in the staging folder (a hard
// link, or a rename where the file system has no hard links). When a placement fails, the placed files
// are taken out again, the files kept aside put back and the folders made removed: the destination is
// as it was. An applied publication is then committed (the files planned for removal are removed, what
// was kept aside goes with the staging folder) or undone the same way (a subscriber refused it).
//
// So that a run killed in the middle leaves nothing half done, the plan is written to the staging
// folder as a journal before the first change, and a commit mark after the last placement; the next
// run of the destination finishes a committed publication (its removals) and undoes any other. The
// journal's format is in README.md.
#pragma once

#include "destination_folder.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace updater_engine {

// Receives a report line: whether it tells of a failure, a text and the path it is about.
using PublicationReport = std::function<void(bool failure, const std::string& text, const std::string& path)>;

class Publication {
public:
    // Files go from the staging folder `staging_fd` into the destination; both outlive this.
    Publication(const DestinationFolder& destination, int staging_fd);
    Publication(const Publication&) = delete;
    Publication& operator=(const Publication&) = delete;
    ~Publication(); // a journal that was written and never applied is removed

    // The plan: the staged file `staged_name` goes to `path`, in the order of the calls.
    void Place(const std::string& staged_name, const std::string& path);
    // A file removed once the publication is committed.
    void RemoveWhenCommitted(const std::string& path);
    bool Empty() const { return m_entries.empty() && m_removals.empty(); }

    // Looks at the destination (which paths hold a file, which folders are missing) and writes the
    // journal. It reaches the disk with the staged files: the caller syncs the staging folder's file
    // system (SyncStaging) after this and before Apply. False, with `*failure`, when it cannot be written.
    bool Prepare(Lookup* failure);
    // Places every file of a prepared publication. False when something fails; then everything placed
    // is undone (what cannot be put back goes to `report`, and Restored says whether all was) and
    // `*failure` says what stopped it and where.
    bool Apply(Lookup* failure, const PublicationReport& report);
    // Takes an applied publication back; what cannot be put back goes to `report`. False when
    // something could not be put back.
    bool Undo(const PublicationReport& report);
    // Whether the last undo put everything back.
    bool Restored() const { return m_restored; }
    // Makes an applied publication final and removes the files planned for removal; their number (none
    // are removed when the commit mark cannot be made).
    std::size_t Commit();

private:
    struct Entry {
        std::string staged;
        std::string path;
        bool had_file = false;    // a file was at the path when the plan was written
        bool kept_aside = false;  // the file at the path is kept aside in the staging folder
        bool moved_aside = false; // kept aside by a rename: the path is empty until placed
        bool placed = false;
    };
    // The two steps of a placement: the file at the path (if any) kept aside, then the staged file
    // renamed into place.
    bool KeepAside(Entry& entry, Lookup* failure);
    bool PlaceEntry(Entry& entry, Lookup* failure);
    int FolderFd(const std::string& folder, Lookup* lookup, bool make);
    void SyncFolders();

    const DestinationFolder& m_destination;
    int m_staging;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_removals;
    std::vector<std::string> m_made;           // the folders made, parents first
    std::map<std::string, UniqueFd> m_folders; // the folders placed into, while applying or undoing
    bool m_restored = true;
    bool m_prepared = false; // the journal is written and nothing is placed yet
};

// What a run does with a staging folder an interrupted run of the destination left: a committed
// publication is finished, any other undone; a line about it goes to `report`. Its journal and commit
// mark count only as regular files of the folder's owner, and a file kept aside goes back only when it
// is neither a link nor a folder. False when the folder must be kept: its journal cannot be read (or
// is not such a file), or not every file it kept aside can be put back now.
bool FinishInterruptedPublication(const DestinationFolder& destination, int staging_fd,
                                  const PublicationReport& report);

} // namespace updater_engine
