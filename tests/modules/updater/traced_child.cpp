#include "traced_child.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine_test {

namespace {

// The name of a call that changes a folder; nothing for any other.
const char* FolderChange(std::uint64_t call, const std::uint64_t* args) {
    switch (call) {
    case SYS_open:
        return args[1] & O_CREAT ? "create" : nullptr;
    case SYS_openat:
        return args[2] & O_CREAT ? "create" : nullptr;
    case SYS_creat:
        return "create";
    case SYS_rename:
    case SYS_renameat:
    case SYS_renameat2:
        return "rename";
    case SYS_link:
    case SYS_linkat:
        return "link";
    case SYS_unlink:
    case SYS_unlinkat:
        return "unlink";
    case SYS_mkdir:
    case SYS_mkdirat:
        return "mkdir";
    case SYS_rmdir:
        return "rmdir";
    default:
        return nullptr;
    }
}

const char* Sync(std::uint64_t call) {
    switch (call) {
    case SYS_fsync:
        return "fsync";
    case SYS_fdatasync:
        return "fdatasync";
    case SYS_syncfs:
        return "syncfs";
    case SYS_sync:
        return "sync";
    default:
        return nullptr;
    }
}

// Reaps every traced thread until the process itself has ended; its status. The process leads a
// process group of its own, so that no other child of the test is reaped here.
int ReapAll(pid_t pid) {
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(-pid, &status, __WALL);
        if (done < 0 || (done == pid && (WIFEXITED(status) || WIFSIGNALED(status))))
            return status;
    }
}

} // namespace

TracedRun RunTraced(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& log, std::size_t kill_at, int seconds) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The sanitizers' leak check traces the process itself at its end, which a traced process cannot.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asan_options = std::string(asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0";

    TracedRun run;
    const pid_t pid = ::fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::setenv("ASAN_OPTIONS", asan_options.c_str(), 1);
        ::setpgid(0, 0);
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(126);
        ::raise(SIGSTOP);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        run.status = status;
        return run;
    }
    run.traced = ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                          PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL) == 0;
    if (!run.traced) {
        ::kill(pid, SIGKILL);
        ReapAll(pid);
        return run;
    }
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const pid_t thread = ::waitpid(-pid, &status, __WALL);
        if (thread < 0)
            return run;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (thread == pid) {
                run.status = status;
                return run;
            }
            continue; // a thread ended
        }
        if (!WIFSTOPPED(status))
            continue;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ReapAll(pid);
            return run;
        }
        const int signal = WSTOPSIG(status);
        int deliver = 0;
        if (signal == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, thread, sizeof info, &info) > 0 &&
                info.op == PTRACE_SYSCALL_INFO_ENTRY) {
                const char* change = FolderChange(info.entry.nr, info.entry.args);
                if (change && ++run.calls == kill_at) {
                    ::kill(pid, SIGKILL); // the call has not happened: the thread waits in its entry
                    run.killed = true;
                    ReapAll(pid);
                    return run;
                }
                if (const char* noted = change ? change : Sync(info.entry.nr))
                    run.sequence.emplace_back(noted);
            }
        } else if (signal != SIGTRAP && signal != SIGSTOP) {
            deliver = signal; // the program's own signals; the tracer's stops (new threads, exec) are not
        }
        ::ptrace(PTRACE_SYSCALL, thread, nullptr, deliver);
    }
}

} // namespace engine_test
