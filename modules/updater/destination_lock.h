// One run per destination: a run holds an exclusive lock on each destination folder it writes to (an
// flock on the folder itself, so the folder gets no lock file). The lock ends with the holder, and
// with the process when it dies.
#pragma once

#include <map>
#include <string>

namespace updater_engine {

class DestinationLocks {
public:
    DestinationLocks() = default;
    DestinationLocks(const DestinationLocks&) = delete;
    DestinationLocks& operator=(const DestinationLocks&) = delete;
    ~DestinationLocks();

    // Locks the folder unless this holder has it already; false when another run holds it or the
    // folder cannot be opened.
    bool Acquire(const std::string& folder);

private:
    std::map<std::string, int> m_locked; // folder -> descriptor
};

} // namespace updater_engine
