/*
 * Turns a container of revocation databases into reference-counted checkers that answer whether a
 * serial or a signature is revoked. Loaded databases wait in m_unverified under their hierarchy id
 * and move to m_verified once a root certificate with that serial validates them.
 * UpdateRevocationChecker copies the verified set into a new checker held by m_current. The
 * constructor runs these steps with the providers' roots; CreateRevocationChecker repeats the
 * validation with the caller's roots under m_lock, builds a new checker if another database
 * passed, and hands out a reference. Checkers already handed out keep the set they were built
 * with.
 */
#include "service/revocation_checker_factory_impl.h"

#include "common_objects/parsed_root.h"
#include "common_objects/printers.h"
#include "rtl/exception_to_result.h"
#include "rtl/exceptions.h"
#include "service/internal_factory.h"
#include "service/utils.h"
#include "tvs/tvs_asn.h"
#include "tvs/tvs_flags.h"
#include "tvs/tvs_result_codes.h"

#include <atomic>
#include <stdexcept>

namespace crypto::tvs::service {

namespace {

constexpr const char* source_path = "component/crypto/tvs/source/service/revocation_checker_factory_impl";
// The largest database count whose vectors can be reserved.
constexpr std::uint32_t max_database_count = 0x1FFFFFFF;

using trace::TvsTraceLine;

// Returns the line it was given so calls can be chained, and prints nothing when the line is not
// active.
TvsTraceLine& Hex(TvsTraceLine& line, const std::uint8_t* bytes, std::size_t length) noexcept {
    if (line)
        common_objects::PrintHexBytes(line.Line(), bytes, static_cast<std::uint32_t>(length));
    return line;
}

TvsTraceLine& Time(TvsTraceLine& line, std::uint64_t ticks) noexcept {
    if (line)
        common_objects::PrintTime(line.Line(), ticks);
    return line;
}

// The checker record handed to the core: its operations table first.
struct CheckerEntry {
    // The serial of the root certificate the database was validated with; FindEntry compares it
    // with the root serial passed to a check.
    Bytes hierarchy;
    // A shared reference, so the database outlives the factory for as long as some checker still
    // lists it.
    DatabaseRef database;
};

// The core sees a pointer to base, and Self casts it back to the whole object. That works because
// base is the first member; a member placed before it would break every callback.
struct FactoryChecker {
    TvsRevocationChecker base;
    oru::objptr_t<oru::ITracer> tracer;
    // Starts at 1 for the reference that m_current takes. Handing the checker out makes it 2,
    // replacing it in the factory brings it back to 1, and the holder's release then deletes it.
    std::atomic<std::uint32_t> count{1};
    // Filled before the checker is published and not changed afterwards, so checks can read it
    // without a lock.
    std::vector<CheckerEntry> entries;
};

FactoryChecker* Self(TvsRevocationChecker* checker) noexcept {
    return reinterpret_cast<FactoryChecker*>(checker);
}

// A linear search by root serial. Null means that the id was null or that no verified database
// belongs to this root; both callers report that as a skipped check.
const CheckerEntry* FindEntry(TvsRevocationChecker* checker, const TvsSlice* id) noexcept {
    if (!id)
        return nullptr;
    for (const CheckerEntry& entry : Self(checker)->entries) {
        if (AsndBlobEqual(id, entry.hierarchy.data(), static_cast<std::uint32_t>(entry.hierarchy.size())))
            return &entry;
    }
    return nullptr;
}

TvsRevocationChecker* AddReference(TvsRevocationChecker* checker) {
    // Relaxed order is enough, because the caller already holds a reference that keeps the object
    // alive.
    Self(checker)->count.fetch_add(1, std::memory_order_relaxed);
    return checker;
}

void Release(TvsRevocationChecker* checker) {
    // fetch_sub returns the value before the subtraction, so 1 marks the last reference. The
    // acquire-release order makes the other threads' use of the checker visible before it is
    // deleted.
    if (Self(checker)->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete Self(checker);
}

// A root without an entry is no failure: the check is reported skipped.
TvsResult CheckSerial(TvsRevocationChecker* checker, const TvsSlice* root_serial, const TvsSlice* serial,
                      std::uint64_t time, std::uint32_t* flags) {
    const CheckerEntry* entry = FindEntry(checker, root_serial);
    if (!entry) {
        *flags |= VerificationResultFlags::RevocationCheckSkipped;
        return tvsOk;
    }
    std::uint64_t revoked_at = 0;
    // A null serial is passed on as a null pointer with length 0, and the core decides what that
    // means.
    const TvsResult r = TvsRevocationFindSerial(entry->database.get(), serial ? serial->data : nullptr,
                                                serial ? serial->length : 0, &revoked_at);
    // Not found is the normal answer for a certificate that is not listed, so it is sorted out
    // before the general failure test and leaves the flags unchanged.
    if (r == tvsErrNotFound)
        return tvsOk;
    if (r < 0)
        return r;
    // Revocation counts from its own moment on: with revoked_at 100, a check for time 100 or 101
    // sets the flag, and one for time 99 does not.
    if (revoked_at <= time)
        *flags |= VerificationResultFlags::Revoked;
    return tvsOk;
}

// Looks for one particular signature, described by hash algorithm, digest and signer serial.
// Unlike CheckSerial it takes no time, so a listed signature is reported as revoked whenever it
// was made.
TvsResult CheckEntry(TvsRevocationChecker* checker, const TvsSlice* root_serial,
                     const TvsSlice* signer_serial, TvsHashAlgorithm hash, const TvsSlice* digest,
                     std::uint32_t* flags) {
    const CheckerEntry* entry = FindEntry(checker, root_serial);
    if (!entry) {
        *flags |= VerificationResultFlags::RevocationCheckSkipped;
        return tvsOk;
    }
    TvsRevokedSignature signature{hash, digest ? digest->data : nullptr, digest ? digest->length : 0,
                                  signer_serial ? signer_serial->data : nullptr,
                                  signer_serial ? signer_serial->length : 0};
    const TvsResult r = TvsRevocationFindSignature(entry->database.get(), &signature);
    if (r == tvsErrNotFound)
        return tvsOk;
    if (r < 0)
        return r;
    *flags |= VerificationResultFlags::Revoked;
    return tvsOk;
}

// Initialized by position, so the order must match the fields of TvsRevocationCheckerOperations.
// Checkers keep a pointer to this table, which is valid for them because it has static storage.
constexpr TvsRevocationCheckerOperations checker_operations = {AddReference, Release, CheckSerial,
                                                               CheckEntry};

using common_objects::ParsedRoot;

} // namespace

// The arguments after rc are statements that write to fail_line, which is why some uses hold
// several separated by semicolons, and (void)0 stands for no extra text. It needs a Tracer() in
// scope, so it is for the factory's methods.
#define TVS_FAIL(rc, ...) TVS_FAILURE_LINE(Tracer(), rc, __VA_ARGS__)

// An empty container, where begin equals end, skips loading but still goes through Setup, which
// then yields a checker without entries. Failed result codes from loading or setup are thrown as
// CheckResultFailedException, since a constructor cannot return them.
TvsRevocationCheckerFactoryImpl::TvsRevocationCheckerFactoryImpl(oru::ITracer* tracer,
                                                                 ITvsTrustedRootProvider* trusted,
                                                                 ITvsTestRootProvider* test,
                                                                 const std::uint8_t* begin,
                                                                 const std::uint8_t* end)
    : TracerHolder(tracer)
    , CoreLibraryObjectBase(tracer)
    , m_empty_container(begin == end) {
    std::vector<DatabaseRef> databases;
    std::vector<Bytes> raw;
    oru::ResultCode rc = oru::codes::no_error;
    if (!m_empty_container) {
        rc = LoadDatabasesFromContainer(begin, end, &databases, &raw);
        if (oru::Failed(rc))
            throw oru::CheckResultFailedException(source_path, __LINE__, rc);
    }
    {
        TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
        if (line)
            line.Unsigned(databases.size()).Text(" database(s) loaded").Commit();
    }
    rc = Setup(trusted, test, std::move(databases), std::move(raw));
    if (oru::Failed(rc)) {
        if (m_current)
            std::exchange(m_current, nullptr)->operations->release(m_current);
        throw oru::CheckResultFailedException(source_path, __LINE__, rc);
    }
}

// The factory gives up its own reference to the current checker; checkers held elsewhere live on
// with their own database references. The maps go before m_databases because they hold indexes
// into it.
TvsRevocationCheckerFactoryImpl::~TvsRevocationCheckerFactoryImpl() {
    if (TvsRevocationChecker* current = std::exchange(m_current, nullptr))
        current->operations->release(current);
    m_unverified.clear();
    m_verified.clear();
    m_databases.clear();
}

oru::ResultCode TvsRevocationCheckerFactoryImpl::LoadDatabasesFromContainer(
    const std::uint8_t* begin, const std::uint8_t* end, std::vector<DatabaseRef>* databases,
    std::vector<Bytes>* raw) {
    // A non-empty container therefore cannot be loaded without a tracer.
    if (!Tracer())
        return oru::codes::invalid_argument;
    TvsRevocationContainer* loaded = nullptr;
    TvsResult r = TvsRevocationLoadContainer(begin, static_cast<std::uint32_t>(end - begin), &loaded);
    if (r < 0) {
        const oru::ResultCode rc = TvsResultToOru(r);
        TVS_FAIL(rc, WriteTvsResult(fail_line.Text("TvsRevocationLoadContainer() failed; TvsResult="), r));
        return rc;
    }
    // Frees the container on every way out, including a throw. The raw database bytes are needed
    // later for signature validation, so the loop copies them into loaded_raw.
    const std::unique_ptr<TvsRevocationContainer, void (*)(TvsRevocationContainer*)> container(
        loaded, TvsRevocationFreeContainer);
    std::uint32_t count = 0;
    r = TvsRevocationGetDatabaseCount(container.get(), &count);
    if (r < 0) {
        const oru::ResultCode rc = TvsResultToOru(r);
        TVS_FAIL(rc, WriteTvsResult(fail_line.Text("TvsRevocationGetDatabaseCount() failed; TvsResult="), r));
        return rc;
    }
    // The count is read from the container, so it is bounded before memory is reserved for it.
    // This case throws instead of returning a code, and the constructor lets the exception
    // through.
    if (count > max_database_count)
        throw std::length_error("vector::reserve");
    // Results are collected in locals and moved to the caller's vectors after the loop. If the
    // third of five databases fails, the caller's vectors are unchanged and the two already loaded
    // are freed.
    std::vector<DatabaseRef> loaded_databases;
    std::vector<Bytes> loaded_raw;
    loaded_databases.reserve(count);
    loaded_raw.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* bytes = nullptr;
        std::uint32_t size = 0;
        r = TvsRevocationGetDatabase(container.get(), i, &bytes, &size);
        if (r < 0) {
            const oru::ResultCode rc = TvsResultToOru(r);
            TVS_FAIL(rc, WriteTvsResult(fail_line.Text("TvsRevocationGetDatabase() failed; TvsResult="), r));
            return rc;
        }
        const std::uint8_t* id = nullptr;
        std::uint32_t id_length = 0;
        // Read from the raw bytes before the database is loaded, so that a load failure can still
        // name the hierarchy in its trace line.
        r = TvsRevocationGetHierarchyId(bytes, size, &id, &id_length);
        if (r < 0) {
            const oru::ResultCode rc = TvsResultToOru(r);
            TVS_FAIL(rc,
                     WriteTvsResult(fail_line.Text("TvsRevocationGetHierarchyId() failed; TvsResult="), r));
            return rc;
        }
        TvsRevocationDb* database = nullptr;
        r = TvsRevocationLoadDb(bytes, size, &database);
        if (r < 0) {
            // A failed load may still have set the pointer, and nothing owns it yet, so it is
            // freed by hand.
            if (database)
                TvsRevocationFreeDb(database);
            const oru::ResultCode rc = TvsResultToOru(r);
            TVS_FAIL(rc, Hex(fail_line.Text("TvsRevocationLoadDb(hierarchy="), id, id_length);
                     WriteTvsResult(fail_line.Text(") failed; TvsResult="), r));
            return rc;
        }
        // From here on the reference owns the database, and its deleter frees it on the failure
        // return below or when the last copy goes away.
        DatabaseRef held(database, [](TvsRevocationDb* db) { TvsRevocationFreeDb(db); });
        const std::uint8_t* info_id = nullptr;
        std::uint32_t info_id_length = 0;
        std::uint64_t issued = 0;
        r = TvsRevocationGetDbInfo(held.get(), &info_id, &info_id_length, &issued);
        if (r < 0) {
            const oru::ResultCode rc = TvsResultToOru(r);
            TVS_FAIL(rc, Hex(fail_line.Text("TvsRevocationGetDbInfo(hierarchy="), id, id_length);
                     WriteTvsResult(fail_line.Text(") failed; TvsResult="), r));
            return rc;
        }
        {
            TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
            if (line) {
                Hex(line.Text("Loaded revocation database with hierarchy="), info_id, info_id_length);
                Time(line.Text(", issuedDate="), issued);
                line.Text(", size=").Unsigned(size).Commit();
            }
        }
        // Both vectors grow together, so one index names the same database in each.
        // BuildUnverifiedDatabaseMap depends on this when it pairs them.
        loaded_databases.push_back(std::move(held));
        loaded_raw.emplace_back(bytes, bytes + size);
    }
    *databases = std::move(loaded_databases);
    *raw = std::move(loaded_raw);
    return oru::codes::no_error;
}

// Runs once, from the constructor. It does not insist that each required root has a database; that
// test is left to CreateRevocationChecker.
oru::ResultCode TvsRevocationCheckerFactoryImpl::Setup(ITvsTrustedRootProvider* trusted,
                                                       ITvsTestRootProvider* test,
                                                       std::vector<DatabaseRef> databases,
                                                       std::vector<Bytes> raw) {
    // Stored first because BuildUnverifiedDatabaseMap reads it. Both maps refer to databases by
    // their position here, so the order must not change afterwards.
    m_databases = std::move(databases);
    oru::ResultCode rc = BuildUnverifiedDatabaseMap(std::move(raw));
    if (oru::Failed(rc)) {
        TVS_FAIL(rc, fail_line.Text("BuildUnverifiedDatabaseMap() failed"));
        return rc;
    }
    RootCertificates required;
    RootCertificates optional;
    rc = utils::GetRequiredAndOptionalRoots(Tracer(), trusted, test, 0, &required, &optional);
    if (oru::Failed(rc)) {
        TVS_FAIL(rc, fail_line.Text("GetRequiredAndOptionalRoots failed"));
        return rc;
    }
    bool validated = false;
    rc = ValidateRoots(required, optional, &validated);
    if (oru::Failed(rc))
        return rc;
    // Called whether or not a database was validated, so that m_current is set once construction
    // succeeds. CreateRevocationChecker uses it without a null check.
    rc = UpdateRevocationChecker();
    if (oru::Failed(rc)) {
        TVS_FAIL(rc, (void)0);
        return rc;
    }
    return oru::codes::no_error;
}

// Files each database under its hierarchy id together with its index and raw bytes. The finished
// map replaces m_unverified in one move at the end, so a failure leaves the member as it was.
oru::ResultCode TvsRevocationCheckerFactoryImpl::BuildUnverifiedDatabaseMap(std::vector<Bytes> raw) {
    WaitingMap map;
    for (std::size_t i = 0; i < m_databases.size(); ++i) {
        const std::uint8_t* id = nullptr;
        std::uint32_t id_length = 0;
        std::uint64_t issued = 0;
        const TvsResult r = TvsRevocationGetDbInfo(m_databases[i].get(), &id, &id_length, &issued);
        if (r < 0) {
            const oru::ResultCode rc = TvsResultToOru(r);
            TVS_FAIL(rc, WriteTvsResult(fail_line.Text("TvsRevocationGetDbInfo() failed; TvsResult="), r));
            return rc;
        }
        Bytes key(id, id + id_length);
        // A hierarchy may have one database at most. With two, a root's serial would no longer
        // tell which one to validate, so the whole set is refused.
        if (map.count(key)) {
            TVS_FAIL(oru::codes::unspecified_error,
                     Hex(fail_line.Text("More than one revocation database with hierarchy="), id, id_length));
            return oru::codes::unspecified_error;
        }
        map.emplace(std::move(key), Unverified{i, i < raw.size() ? std::move(raw[i]) : Bytes()});
    }
    m_unverified = std::move(map);
    return oru::codes::no_error;
}

// Tries the required roots first, then the optional ones, and stops at the first failure.
// *validated is set to true if some database passed and is otherwise left alone, so the caller has
// to initialize it.
oru::ResultCode TvsRevocationCheckerFactoryImpl::ValidateRoots(const RootCertificates& required,
                                                               const RootCertificates& optional,
                                                               bool* validated) {
    // With nothing waiting, the roots are not even parsed, so a malformed root goes unnoticed at
    // this point.
    if (m_unverified.empty())
        return oru::codes::no_error;
    for (const RootCertificates* list : {&required, &optional}) {
        for (const RootCertificate& root : *list) {
            const oru::ResultCode rc = ValidateWithRoot(root);
            if (oru::Failed(rc)) {
                TVS_FAIL(rc, fail_line.Text("ValidateWithRoot() failed"));
                return rc;
            }
            // A result of 1 means that no database was waiting for this root, so it does not count
            // as a validation.
            if (rc == oru::codes::no_error)
                *validated = true;
        }
    }
    return oru::codes::no_error;
}

// Moves the database waiting for this root's serial from m_unverified to m_verified if the root
// validates it. On failure the entry stays where it is and the code goes back to the caller.
oru::ResultCode TvsRevocationCheckerFactoryImpl::ValidateWithRoot(const RootCertificate& root) {
    const ParsedRoot parsed(root);
    if (!parsed.ok()) {
        TVS_FAIL(oru::codes::unspecified_error,
                 fail_line.Text("AsndParseAndValidateCertificate() failed. Certificate size=")
                     .Unsigned(root.size());
                 Hex(fail_line.Text(", CertificateBody="), root.data(), root.size()));
        return oru::codes::unspecified_error;
    }
    const Bytes serial = parsed.Serial();
    const auto waiting = m_unverified.find(serial);
    // Also the normal outcome for a root whose database was validated earlier, since that entry
    // has left the map. The result is 1 rather than no_error, which keeps ValidateRoots from
    // setting *validated.
    if (waiting == m_unverified.end()) {
        TVS_FAIL(1, Hex(fail_line.Text("hierarchy="), serial.data(), serial.size()));
        return 1;
    }
    const Bytes& raw = waiting->second.raw;
    // The check needs the database as it stood in the container, which is why the raw bytes were
    // kept beside the loaded form.
    const oru::ResultCode rc = GetInternalFactory()->ValidateRevocationDatabase(
        Tracer(), raw.data(), raw.data() + raw.size(), root.data(), root.data() + root.size());
    if (oru::Failed(rc)) {
        TVS_FAIL(rc,
                 Hex(fail_line.Text("ValidateRevocationDatabase(hierarchy="), serial.data(), serial.size());
                 fail_line.Text(") failed"));
        return rc;
    }
    {
        TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
        if (line)
            Hex(line.Text("Validated revocation database with hierarchy="), serial.data(), serial.size())
                .Commit();
    }
    // The new entry is written before the old one is erased, because its key and index are read
    // through the iterator. The raw bytes go away with the erased entry, while the root is kept
    // for CheckAllRequiredRootsArePresent to compare.
    m_verified[waiting->first] = Verified{waiting->second.index, Bytes(root.begin(), root.end())};
    m_unverified.erase(waiting);
    return oru::codes::no_error;
}

// Each required root needs a verified database under its serial, and that database must have been
// validated by this very certificate. An empty list passes.
oru::ResultCode
TvsRevocationCheckerFactoryImpl::CheckAllRequiredRootsArePresent(const RootCertificates& required) {
    for (const RootCertificate& root : required) {
        const ParsedRoot parsed(root);
        if (!parsed.ok()) {
            TVS_FAIL(oru::codes::unspecified_error,
                     fail_line.Text("AsndParseAndValidateCertificate() failed"));
            return oru::codes::unspecified_error;
        }
        const Bytes serial = parsed.Serial();
        const auto found = m_verified.find(serial);
        if (found == m_verified.end()) {
            TVS_FAIL(oru::codes::not_found,
                     Hex(fail_line.Text("Required revocation database with hierarchy="), serial.data(),
                         serial.size());
                     fail_line.Text(" not found"));
            return oru::codes::not_found;
        }
        const Bytes& stored = found->second.root;
        // Serials alone do not identify a certificate: another one with the same serial but
        // different bytes ends as not_matched. The sizes are compared first so that std::equal
        // does not read past the end of root.
        if (stored.size() != root.size() || !std::equal(stored.begin(), stored.end(), root.begin())) {
            TVS_FAIL(oru::codes::not_matched,
                     Hex(fail_line.Text("Certificate for revocation database with hierarchy="), serial.data(),
                         serial.size());
                     fail_line.Text(" not matched"));
            return oru::codes::not_matched;
        }
    }
    return oru::codes::no_error;
}

// Builds a fresh checker instead of changing the current one, because others may be using that one
// without a lock. After construction, it is called with m_lock held.
oru::ResultCode TvsRevocationCheckerFactoryImpl::UpdateRevocationChecker() {
    {
        TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
        if (line)
            line.Text("Created new revocation checker:").Commit();
    }
    auto checker = std::make_unique<FactoryChecker>();
    checker->base.operations = &checker_operations;
    checker->tracer = oru::objptr_t<oru::ITracer>(Tracer());
    checker->entries.reserve(m_verified.size());
    for (const auto& [id, verified] : m_verified) {
        // at() throws on an index outside the vector, where operator[] would read past its end.
        const DatabaseRef& database = m_databases.at(verified.index);
        TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
        if (line) {
            Hex(line.Text("  Hierarchy Id (Root Serial)="), id.data(), id.size());
            Time(line.Text(", Issued="), database->issue_time).Text(".").Commit();
        }
        checker->entries.push_back(CheckerEntry{id, database});
    }
    // Ownership passes from the unique_ptr to the reference count, whose initial 1 now belongs to
    // m_current. This comes after the entries are filled, so an exception in the loop frees the
    // half-built checker and leaves m_current as it was.
    TvsRevocationChecker* created = &checker.release()->base;
    // Drops the factory's reference to the previous checker, which is deleted now if nobody else
    // holds it.
    if (TvsRevocationChecker* previous = std::exchange(m_current, created))
        previous->operations->release(previous);
    TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
    if (line)
        line.Text("  Revocation Checker Object=").Address(created).Commit();
    return oru::codes::no_error;
}

oru::ResultCode
TvsRevocationCheckerFactoryImpl::CreateRevocationChecker(const RootCertificates& required_roots,
                                                         const RootCertificates& optional_roots,
                                                         TvsRevocationChecker** checker) noexcept {
    try {
        if (!checker)
            return oru::codes::invalid_argument;
        // Guards the two maps and m_current, which the steps below read and change. It is held
        // until the reference has been taken, so another call cannot replace and release the
        // checker in between.
        const std::lock_guard<std::mutex> lock(m_lock);
        bool validated = false;
        // Comes before the presence check because a root passed by this caller may be the one that
        // validates a database still waiting.
        oru::ResultCode rc = ValidateRoots(required_roots, optional_roots, &validated);
        if (oru::Failed(rc))
            return rc;
        // Without a newly validated database the existing checker is reused, so callers can share
        // one object.
        if (validated) {
            rc = UpdateRevocationChecker();
            if (oru::Failed(rc))
                return rc;
        }
        // A factory made without revocation data does not demand databases for the required roots.
        // Its checker has no entries and reports each check as skipped.
        if (!m_empty_container) {
            rc = CheckAllRequiredRootsArePresent(required_roots);
            if (oru::Failed(rc)) {
                TVS_FAIL(rc, (void)0);
                return rc;
            }
        }
        // The caller gets a reference of its own and has to release it. If *checker already held
        // this same checker, its count goes from 2 to 3 and back to 2, so the object survives the
        // exchange.
        TvsRevocationChecker* handed = m_current->operations->add_reference(m_current);
        if (TvsRevocationChecker* previous = std::exchange(*checker, handed))
            previous->operations->release(previous);
        return oru::codes::no_error;
    } catch (...) {
        // The method is noexcept, so an exception from allocation, parsing or locking has to end
        // here as a result code.
        const oru::ResultCode rc = oru::HandleCurrentException(Tracer(), "tvs");
        TVS_FAIL(rc, fail_line.Text("Exception managed! "));
        return rc;
    }
}

} // namespace crypto::tvs::service
