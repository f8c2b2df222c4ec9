/*
 * Keeps one open descriptor per folder text in a map; each carries an exclusive flock from Acquire
 * until the destructor closes it.
 */
#include "destination_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace updater_engine {

DestinationLocks::~DestinationLocks() {
    for (const auto& [folder, fd] : m_locked)
        ::close(fd); // releases the flock
}

bool DestinationLocks::Acquire(const std::string& folder) {
    // An flock belongs to one opening of the folder, so opening it again here would conflict with
    // the lock already held.
    if (m_locked.count(folder))
        return true;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_locked.emplace(folder, fd);
    return true;
}

} // namespace updater_engine
