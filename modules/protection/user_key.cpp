/*
 * Loads the user's key into memory, generating it with libgcrypt on first use. LoadUserKey opens
 * the folder, tries to read the key and makes one only when none is found; if another process
 * stores its key in between, it reads again. The key file is reached relative to the folder's
 * descriptor, so these steps stay in the folder that was checked even if its path changes
 * meanwhile. Failures leave as exceptions, and Descriptor closes what is open on the way out.
 */
#include "user_key.h"

#include "gcrypt_init.h"
#include "wiping_byte_vector.h"

#include "platform/errors.h"
#include "platform/file.h"
#include "rtl/exceptions.h"

#include <gcrypt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace protection_module {

namespace {

const char source_path[] = "protection/user_key";

[[noreturn]] void Fail(std::int32_t line, oru::ResultCode code) {
    throw oru::ResultCodeException(source_path, line, code);
}
[[noreturn]] void FailErrno(std::int32_t line) {
    // errno is read here, so no call that could change it may run between the failing system call
    // and this one.
    Fail(line, oru::ResultFromWin32Error(platform::error_from_errno(errno)));
}

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) noexcept
        : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const noexcept { return m_fd; }
    // Hands the descriptor to the caller; the -1 left behind keeps the destructor from closing it.
    int release() noexcept {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// A non-empty HOME wins; otherwise the account entry of the effective user decides. pw_dir points
// into the local buffer, so it has to be copied into the returned string before the buffer goes.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || !*found->pw_dir)
        Fail(__LINE__, oru::codes::path_not_found);
    return found->pw_dir;
}

// The key folder, opened without following a symbolic link, made private.
int OpenKeyFolder() {
    const std::string path = HomeFolder() + "/" + key_folder_name;
    // EEXIST passes whatever the existing entry is; the open and the fstat below decide whether it
    // can be used.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        FailErrno(__LINE__);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            Fail(__LINE__, oru::codes::access_denied);
        FailErrno(__LINE__);
    }
    // Owns fd from here on, so a throw below closes it; release() at the end passes it to the
    // caller.
    Descriptor folder(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        FailErrno(__LINE__);
    if (st.st_uid != ::geteuid())
        Fail(__LINE__, oru::codes::access_denied);
    // The mask takes in the set-id and sticky bits: 0755 and 01700 both differ from 0700 and are
    // reset, while a folder already at 0700 is left alone.
    if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        FailErrno(__LINE__);
    return folder.release();
}

// The key file's bytes, all of them or false.
bool ReadAll(int fd, std::uint8_t* out, std::uint32_t size) {
    std::uint32_t done = 0;
    return platform::file_read(fd, out, size, done) == platform::error_success && done == size;
}

bool WriteAll(int fd, const std::uint8_t* data, std::uint32_t size) {
    std::uint32_t done = 0;
    return platform::file_write(fd, data, size, done) == platform::error_success && done == size;
}

// Reads an existing key file; false when there is none.
bool ReadKey(int folder, UserKey& key) {
    const int fd = ::openat(folder, key_file_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file lets LoadUserKey go on to make a key. Other failures throw, so a key
        // that cannot be opened is not mistaken for an absent one.
        if (errno == ENOENT)
            return false;
        if (errno == ELOOP)
            Fail(__LINE__, oru::codes::access_denied);
        FailErrno(__LINE__);
    }
    Descriptor file(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        FailErrno(__LINE__);
    // Checked on the open descriptor, so the answer holds for the very file that is read below.
    // For example 0640 & 077 is 040 and is refused, while 0600 and 0400 give 0 and pass.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        Fail(__LINE__, oru::codes::access_denied);
    if (st.st_size != static_cast<off_t>(key_size))
        Fail(__LINE__, oru::codes::invalid_size);
    if (!ReadAll(fd, key.bytes, key_size))
        Fail(__LINE__, oru::codes::invalid_size);
    return true;
}

// Makes a new key and links it to the key file's name; false when another process was first.
bool CreateKey(int folder, UserKey& key) {
    gcry_randomize(key.bytes, key_size, GCRY_VERY_STRONG_RANDOM);
    std::uint8_t suffix[8];
    gcry_create_nonce(suffix, sizeof suffix);
    char temporary[64];
    std::snprintf(temporary, sizeof temporary, "%s.%02x%02x%02x%02x%02x%02x%02x%02x", key_file_name,
                  suffix[0], suffix[1], suffix[2], suffix[3], suffix[4], suffix[5], suffix[6], suffix[7]);
    // O_EXCL makes the open fail if the temporary name is already taken, so a file of another
    // process is not written to.
    const int fd = ::openat(folder, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        FailErrno(__LINE__);
    {
        Descriptor file(fd);
        // fchmod brings back owner bits that the umask may have removed at creation. The bytes are
        // synced before the link below gives the file its final name.
        if (::fchmod(fd, 0600) != 0 || !WriteAll(fd, key.bytes, key_size) || ::fsync(fd) != 0) {
            const int error = errno;
            ::unlinkat(folder, temporary, 0);
            errno = error;
            FailErrno(__LINE__);
        }
    }
    // linkat fails with EEXIST when the name is taken, where a rename would replace the stored
    // key. This lets the first process win.
    const bool linked = ::linkat(folder, temporary, folder, key_file_name, 0) == 0;
    const int error = errno;
    ::unlinkat(folder, temporary, 0);
    if (!linked) {
        // `key` still holds the losing random bytes here; LoadUserKey overwrites them with the
        // stored key.
        if (error == EEXIST)
            return false;
        errno = error;
        FailErrno(__LINE__);
    }
    ::fsync(folder);
    return true;
}

} // namespace

UserKey::~UserKey() {
    // Also runs when an exception unwinds past the object, so a partly filled key is zeroed too.
    crypto_utils::SecureZero(bytes, sizeof bytes);
}

void LoadUserKey(UserKey& key) {
    InitializeGcrypt();
    Descriptor folder(OpenKeyFolder());
    if (ReadKey(folder.get(), key))
        return;
    if (CreateKey(folder.get(), key))
        return;
    // Another process stored its key first: use that one.
    if (!ReadKey(folder.get(), key))
        Fail(__LINE__, oru::codes::file_not_found);
}

} // namespace protection_module
