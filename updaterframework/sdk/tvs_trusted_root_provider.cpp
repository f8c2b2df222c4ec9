/*
 * Serves trusted and test root certificates to signature checks through the locator. Registration
 * at the bottom creates one provider that knows only its Data path; the disk is first touched when
 * GetTrustedRootCertificates finds no main root in memory. LoadMainRoot then goes down through
 * Data, TVSROOT and the certificate with OpenStep, one held descriptor at a time, and the bytes
 * stay in m_mainRoot for later requests. AddTrustedRoots extends what those requests return, while
 * SetTestRoots and GetTestRootCertificates share a separate list under their own lock, so reading
 * test roots does not wait for a file load.
 */
#include "tvs_trusted_root_provider.h"

#include "rtl/exception_to_result.h"
#include "rtl/exceptions.h"
#include "system/filesystem.h"
#include "util/locator_tracer.h"
#include "util/qt_string.h"
#include "util/service_registration.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace product_platform {

namespace {

constexpr const char* source_unit = "tvs_trusted_root_provider";

// A descriptor closed with its scope.
class Descriptor {
public:
    // Takes ownership of `fd`. A negative value is accepted and means there is nothing to close,
    // which OpenStep relies on when openat failed with a refusal to report.
    explicit Descriptor(int fd) noexcept
        : m_fd(fd) {}
    // Two holders of one number would close it twice, and the second close could hit a descriptor
    // opened in between.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const noexcept { return m_fd; }

private:
    int m_fd;
};

// Opens one step of the root's path below `at` without following a symbolic link and checks what it
// found: 0 and the descriptor, or the code (a refusal is traced at level 300).
oru::ResultCode OpenStep(oru::ITracer* tracer, int at, const std::string& name, const std::string& shown,
                         bool folder, int* out) {
    // O_NONBLOCK keeps the open from hanging on a FIFO put in the certificate's place, which is
    // then refused below as not a regular file.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (folder ? O_DIRECTORY : 0);
    // TVSROOT and the certificate are resolved against the folder already held in `at`, so
    // renaming or replacing a parent after its check cannot redirect the later steps.
    const int fd = ::openat(at, name.c_str(), flags);
    const char* refusal = nullptr;
    if (fd < 0) {
        // A missing entry is reported without a trace; the code tells whether a folder or the
        // certificate was missing.
        if (errno == ENOENT)
            return folder ? oru::codes::path_not_found : oru::codes::file_not_found;
        // Something is there but of the wrong kind. These cases go on to the common trace below
        // with `fd` still negative, and the set refusal skips fstat.
        if (errno == ELOOP || errno == ENOTDIR)
            refusal = errno == ELOOP ? "is a symbolic link" : "is not a folder";
        else if (errno == EACCES || errno == EPERM)
            return oru::codes::access_denied;
        else
            return oru::codes::unspecified_error;
    }
    Descriptor held(fd);
    struct stat status {};
    // fstat looks at the opened object and not at the path, so what is checked is what will be
    // read.
    if (!refusal && ::fstat(fd, &status) != 0)
        return oru::codes::unspecified_error;
    // The first match wins, so one reason is traced. Mode 0755 passes; 0775 carries the group
    // write bit and is refused even when root is the owner.
    if (!refusal && !folder && !S_ISREG(status.st_mode))
        refusal = "is not a regular file";
    else if (!refusal && status.st_uid != ::geteuid() && status.st_uid != 0)
        refusal = "is owned by another user";
    else if (!refusal && (status.st_mode & (S_IWGRP | S_IWOTH)))
        refusal = "is writable by group or others";
    if (refusal) {
        oru_helpers::TraceText(tracer, oru::trace::level_error,
                               ("Rpvo\tRefused root certificate path: '" + shown + "' " + refusal).c_str());
        return oru::codes::access_denied;
    }
    *out = ::dup(fd);
    // The holder closes the original on return; the duplicate belongs to the caller, who must
    // close it.
    return *out < 0 ? oru::codes::unspecified_error : oru::codes::no_error;
}

// The bytes of the root file at data/TVSROOT/3520p1.cer, checked step by step.
oru::ResultCode ReadRoot(oru::ITracer* tracer, const std::string& data, crypto::tvs::RootCertificate& out) {
    int dataFd = -1;
    oru::ResultCode rc = OpenStep(tracer, AT_FDCWD, data, data, true, &dataFd);
    if (oru::Failed(rc))
        return rc;
    // A holder is made only after its step succeeded, so an early return closes just the folders
    // opened so far.
    const Descriptor dataHeld(dataFd);
    int rootFd = -1;
    rc = OpenStep(tracer, dataFd, "TVSROOT", data + "/TVSROOT", true, &rootFd);
    if (oru::Failed(rc))
        return rc;
    const Descriptor rootHeld(rootFd);
    int fileFd = -1;
    rc = OpenStep(tracer, rootFd, "3520p1.cer", data + "/TVSROOT/3520p1.cer", false, &fileFd);
    if (oru::Failed(rc))
        return rc;
    const Descriptor fileHeld(fileFd);
    // The bytes gather in a local, so a read error halfway leaves m_mainRoot empty and the next
    // request loads again.
    crypto::tvs::RootCertificate bytes;
    std::uint8_t buffer[4096];
    for (;;) {
        // A read may return less than asked. A 5000-byte file takes, for example, reads of 4096
        // and 904 bytes and a last one of 0 that ends the loop.
        const ssize_t n = ::read(fileFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return oru::codes::unspecified_error;
        if (n == 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            bytes.push_back(buffer[i]);
    }
    out = bytes;
    return oru::codes::no_error;
}

} // namespace

TvsTrustedRootProvider::TvsTrustedRootProvider(oru::IServiceLocator* locator,
                                               const oru::wstring_t& dataFolder)
    : CompositeServiceStrategyHelper(locator)
    , m_dataFolder(dataFolder) {}

TvsTrustedRootProvider::~TvsTrustedRootProvider() = default;

void TvsTrustedRootProvider::LoadMainRoot() {
    // The joined path serves the trace only; ReadRoot gets the bare data folder and goes down from
    // it itself.
    oru::wstring_t path = m_dataFolder;
    oru::filesystem::AppendPath(path, u"TVSROOT/3520p1.cer");
    oru_helpers::TraceText(Tracer(), oru::trace::level_info,
                           ("Rpvo\tLoading root certificate: '" + ToUtf8String(path) + "'").c_str());
    const oru::ResultCode rc = ReadRoot(Tracer(), ToUtf8String(m_dataFolder), m_mainRoot);
    if (oru::Failed(rc))
        throw oru::CheckResultFailedException(source_unit, __LINE__, rc);
}

oru::ResultCode TvsTrustedRootProvider::GetTrustedRootCertificates(std::uint32_t trustClass,
                                                                   crypto::tvs::RootCertificates* roots) {
    if (!roots)
        return oru::codes::invalid_argument;
    try {
        // Held through the file load, so simultaneous first requests do not read the file side by
        // side: the later ones wait and find the root loaded.
        const std::lock_guard<std::mutex> lock(m_lockA);
        if (m_mainRoot.empty())
            LoadMainRoot();
        // With main root M, root A under id 5 and root B under id 9, class 0 appends M, A, B;
        // class 5 appends A; class 7 appends nothing and still returns no_error.
        if (trustClass == 0) {
            roots->push_back(m_mainRoot);
            for (const auto& entry : m_additionalRoots)
                for (const crypto::tvs::RootCertificate& root : entry.second)
                    roots->push_back(root);
        } else if (trustClass == 1 || trustClass == 0xd6e715de) {
            roots->push_back(m_mainRoot);
        } else {
            // find is used because operator[] would add an empty entry for each unknown class
            // asked for.
            const auto found = m_additionalRoots.find(trustClass);
            if (found != m_additionalRoots.end())
                for (const crypto::tvs::RootCertificate& root : found->second)
                    roots->push_back(root);
        }
        return oru::codes::no_error;
    } catch (...) {
        // The exception of LoadMainRoot becomes its code here, before anything was appended.
        return oru::HandleCurrentException(Locator(), nullptr);
    }
}

oru::ResultCode TvsTrustedRootProvider::GetTestRootCertificates(std::uint32_t,
                                                                crypto::tvs::RootCertificates* roots,
                                                                std::uint32_t* policy) {
    try {
        const std::lock_guard<std::mutex> lock(m_lockB);
        // Having no test roots is also answered with no_error, so a caller must preset its outputs
        // to tell the cases apart. Either output may be null.
        if (!m_testRoots.empty()) {
            if (roots)
                *roots = m_testRoots;
            if (policy)
                *policy = crypto::tvs::TestRootHandlingPolicyNone;
        }
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode TvsTrustedRootProvider::SetTestRoots(const crypto::tvs::RootCertificates& roots) {
    // An empty list changes nothing, so it cannot clear test roots set earlier.
    if (roots.empty())
        return oru::codes::no_error;
    try {
        crypto::tvs::RootCertificates copy = roots;
        const std::lock_guard<std::mutex> lock(m_lockB);
        // Replaces the earlier test roots, while AddTrustedRoots appends to its list.
        m_testRoots = copy;
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode TvsTrustedRootProvider::AddTrustedRoots(std::uint32_t id,
                                                        const crypto::tvs::RootCertificates& roots) {
    if (roots.empty())
        return oru::codes::no_error;
    try {
        const std::lock_guard<std::mutex> lock(m_lockA);
        // The first use of an id creates its list. Duplicates are kept and served twice. Roots
        // under id 1 or 0xd6e715de come back only for class 0, as those two classes get the main
        // root alone.
        crypto::tvs::RootCertificates& kept = m_additionalRoots[id];
        for (const crypto::tvs::RootCertificate& root : roots)
            kept.push_back(root);
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

} // namespace product_platform

void RegisterTvsTrustedRootProvider(oru::IServiceLocator* locator, const oru::wstring_t& startDirectory) {
    using product_platform::TvsTrustedRootProvider;
    oru::wstring_t data = startDirectory;
    oru::filesystem::AppendPath(data, u"Data");
    auto* created = oru::Object<TvsTrustedRootProvider>::New(locator, locator, data);
    // The object starts with no references; this pointer adds the first and must stay in scope
    // until the registration has run.
    const oru::objptr_t<ITvsTrustedRootProvider> provider(static_cast<ITvsTrustedRootProvider*>(created));
    // ITvsAdditionalRootsLoader is left out of the ids, so this registration does not offer it for
    // lookup.
    const oru::ResultCode rc = oru_helpers::AddServices(
        locator, TvsTrustedRootProvider::clsid,
        oru_helpers::IdList({ITvsTrustedRootProvider::IID, ITvsTestRootProvider::IID}), provider.get());
    oru::CheckSystemResult(product_platform::source_unit, __LINE__, rc,
                           u"TvsTrustedRootProvider registration failed");
}
