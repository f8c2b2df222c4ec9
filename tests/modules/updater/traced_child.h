// A program run under a tracer (ptrace) that kills it with SIGKILL as it enters its n-th call that
// changes a folder (creating, making, renaming, linking or removing a name), before that call happens: a kill
// -9 at an exact step of what the program does to its folders. Every thread is traced, and the calls that
// change a folder or sync are noted in the order they are entered.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine_test {

struct TracedRun {
    bool traced = false;   // false: the program could not be started under the tracer
    bool killed = false;   // killed at the n-th call
    int status = -1;       // the waitpid status when it ended by itself
    std::size_t calls = 0; // the calls it entered (up to the one it was killed at)
    // Those calls and the syncs ("create", "mkdir", "rename", "link", "unlink", "rmdir"; "fsync",
    // "fdatasync", "syncfs", "sync"), as they were entered.
    std::vector<std::string> sequence;
};

// Runs the program (stdout and stderr into `log`); `kill_at` 0 lets it end by itself and counts its
// calls. A program that runs longer than `seconds` is killed too (not `killed`, `status` -1).
TracedRun RunTraced(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& log, std::size_t kill_at, int seconds = 120);

} // namespace engine_test
