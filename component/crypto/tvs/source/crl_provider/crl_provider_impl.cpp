#include "crl_provider/crl_provider_impl.h"

#include "common_objects/parsed_root.h"
#include "common_objects/result_handler_impl.h"
#include "rtl/exception_to_result.h"
#include "rtl/exceptions.h"
#include "rtl/service_locator.h"
#include "service/utils.h"
#include "tvs/tvs_result_codes.h"
#include "tvs/tvs_revocation.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace crypto::tvs::crl_provider {

namespace {

using service::FailureLevel;
using service::WriteEnd;
using service::WriteReturn;

constexpr const char* source_path = "component/crypto/tvs/source/crl_provider/crl_provider_impl";

using HierarchyId = std::vector<std::uint8_t>;
using IssueTimes = std::map<HierarchyId, std::uint64_t>;

// The issue time of every hierarchy's database in a container that verified; false when the bytes
// cannot be read as one (they are then not compared).
bool ReadIssueTimes(const RootCertificate& bytes, IssueTimes* times) noexcept {
    try {
        TvsRevocationContainer* loaded = nullptr;
        if (TvsRevocationLoadContainer(bytes.data(), bytes.size(), &loaded) < 0)
            return false;
        const std::unique_ptr<TvsRevocationContainer, void (*)(TvsRevocationContainer*)> container(
            loaded, TvsRevocationFreeContainer);
        std::uint32_t count = 0;
        if (TvsRevocationGetDatabaseCount(container.get(), &count) < 0)
            return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* db = nullptr;
            std::uint32_t size = 0;
            TvsRevocationDb* database = nullptr;
            if (TvsRevocationGetDatabase(container.get(), i, &db, &size) < 0 ||
                TvsRevocationLoadDb(db, size, &database) < 0) {
                if (database)
                    TvsRevocationFreeDb(database);
                return false;
            }
            (*times)[HierarchyId(database->hierarchy_id,
                                 database->hierarchy_id + database->hierarchy_id_length)] =
                database->issue_time;
            TvsRevocationFreeDb(database);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// The hierarchy ids of the roots the services trust now: the serial numbers of the trusted roots and
// of the test roots (both of class 0, as a container is verified against them).
oru::ResultCode TrustedHierarchies(ITvsTrustedRootProvider* trusted, ITvsTestRootProvider* test,
                                   std::set<HierarchyId>* ids) {
    RootCertificates roots;
    oru::ResultCode rc =
        trusted ? trusted->GetTrustedRootCertificates(0, &roots) : oru::codes::invalid_argument;
    if (oru::Failed(rc))
        return rc;
    if (test) {
        RootCertificates test_roots;
        std::uint32_t policy = 0;
        rc = test->GetTestRootCertificates(0, &test_roots, &policy);
        if (oru::Failed(rc))
            return rc;
        for (const RootCertificate& root : test_roots)
            roots.push_back(root);
    }
    for (const RootCertificate& root : roots) {
        const common_objects::ParsedRoot parsed(root);
        if (parsed.ok())
            ids->insert(parsed.Serial());
    }
    return oru::codes::no_error;
}

// Why a verified container must not replace the current one, or null. Its database of a hierarchy is
// older than the current one's, or it leaves out the database of a hierarchy that the current one has
// and whose root is still trusted: a replayed older container could otherwise undo revocations, also by
// dropping an optional hierarchy's database. Equal, newer and new hierarchies pass.
const char* ReplacementRefusal(const IssueTimes& current, const IssueTimes& replacement,
                               const std::set<HierarchyId>& trusted) {
    for (const auto& [id, issued] : replacement) {
        const auto old = current.find(id);
        if (old != current.end() && issued < old->second)
            return "revocation container is older than the current one";
    }
    for (const auto& entry : current)
        if (replacement.count(entry.first) == 0 && trusted.count(entry.first) != 0)
            return "revocation container drops the database of a trusted hierarchy";
    return nullptr;
}

bool NamesContainer(const StorageUpdateInfo* info) noexcept {
    if (!info)
        return false;
    const std::u16string_view wanted = crl_item_name;
    for (const StorageUpdateItem& item : info->items) {
        if (item.name.size() != wanted.size())
            continue;
        bool equal = true;
        for (std::size_t i = 0; i < wanted.size() && equal; ++i) {
            char16_t c = item.name.data()[i];
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
            equal = c == wanted[i];
        }
        if (equal)
            return true;
    }
    return false;
}

std::vector<TvsSlice> Slices(const RootCertificates& roots) {
    std::vector<TvsSlice> slices;
    slices.reserve(roots.size());
    for (const RootCertificate& root : roots)
        slices.push_back(TvsSlice{root.data(), root.size()});
    return slices;
}

} // namespace

#define TVS_CRL_FAIL(tracer, rc, ...) TVS_FAILURE_LINE(tracer, rc, __VA_ARGS__)

// "BEGIN crl-provider=" and the provider's address, in the trace function of the operation.
#define TVS_CRL_BEGIN(level)                                                                                 \
    do {                                                                                                     \
        TVS_TRACE_LINE(begin_line, Tracer(), level);                                                         \
        if (begin_line)                                                                                      \
            begin_line.Text("BEGIN ")                                                                        \
                .Text("crl-provider=")                                                                       \
                .Address(static_cast<ITvsCrlProvider*>(this))                                                \
                .Commit();                                                                                   \
    } while (0)

oru::ResultCode CrlContainerImpl::GetData(const std::uint8_t** begin, const std::uint8_t** end) noexcept {
    if (begin)
        *begin = m_bytes.data();
    if (end)
        *end = m_bytes.data() + m_bytes.size();
    return oru::codes::no_error;
}

CrlProviderImpl::CrlProviderImpl(oru::ITracer* tracer, storage::IDataStorage* storage,
                                 ITvsTrustedRootProvider* trusted, ITvsTestRootProvider* test)
    : TracerHolder(tracer)
    , CoreLibraryObjectBase(tracer)
    , m_trusted(trusted)
    , m_test(test) {
    m_current = LoadContainer(storage);
    TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
    if (line) {
        line.Text("Created crl-provider=").Address(static_cast<ITvsCrlProvider*>(this));
        line.Text(", container=").Address(m_current.get()).Commit();
    }
}

CrlProviderImpl::~CrlProviderImpl() {
    {
        TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
        if (line) {
            line.Text("Destroyed crl-provider=").Address(static_cast<ITvsCrlProvider*>(this));
            line.Text(", container=").Address(m_current.get()).Commit();
        }
    }
    m_pending.reset();
    m_current.reset();
}

oru::ResultCode CrlProviderImpl::LoadRawCrlContainer(oru::ITracer* tracer, storage::IDataStorage* storage,
                                                     RootCertificate* bytes) {
    if (!storage) {
        TVS_CRL_FAIL(tracer, oru::codes::invalid_argument, fail_line.Text("storage is null"));
        return oru::codes::invalid_argument;
    }
    oru::IIO* raw_stream = nullptr;
    oru::ResultCode rc = storage->OpenStream(crl_item_name, 0, &raw_stream);
    const auto stream = oru::objptr_t<oru::IIO>::Attach(raw_stream);
    if (oru::Failed(rc) || !stream) {
        if (!oru::Failed(rc))
            rc = oru::codes::unexpected;
        TVS_CRL_FAIL(tracer, rc,
                     fail_line.Text("Failed to open '").Text("tvscrl.rdb").Text("' item from storage."));
        return rc;
    }
    std::uint64_t size = 0;
    rc = stream->GetSize(&size);
    if (oru::Failed(rc)) {
        TVS_CRL_FAIL(tracer, rc, (void)0);
        return rc;
    }
    // An empty stored container is refused: read as no revocation data it would let verifiers that
    // require a database run without any.
    if (size >= (std::uint64_t{1} << 32) || size == 0) {
        TVS_CRL_FAIL(tracer, oru::codes::invalid_size, (void)0);
        return oru::codes::invalid_size;
    }
    RootCertificate read_bytes;
    rc = read_bytes.resize(static_cast<std::size_t>(size));
    if (oru::Failed(rc))
        return rc;
    std::uint32_t got = 0;
    rc = stream->Read(read_bytes.data(), static_cast<std::uint32_t>(size), &got);
    if (oru::Failed(rc)) {
        TVS_CRL_FAIL(tracer, rc, (void)0);
        return rc;
    }
    if (got != size) {
        TVS_CRL_FAIL(tracer, oru::codes::invalid_size, (void)0);
        return oru::codes::invalid_size;
    }
    *bytes = std::move(read_bytes);
    return oru::codes::no_error;
}

oru::ResultCode CrlProviderImpl::VerifyRawCrlContainer(oru::ITracer* tracer, ITvsTrustedRootProvider* trusted,
                                                       ITvsTestRootProvider* test,
                                                       const RootCertificate& bytes) {
    try {
        {
            TVS_TRACE_LINE(line, tracer, oru::trace::level_info);
            if (line)
                line.Text("BEGIN ").Commit();
        }
        if (!trusted) {
            TVS_CRL_FAIL(tracer, oru::codes::invalid_argument, fail_line.Text("root provider is null"));
            return oru::codes::invalid_argument;
        }
        RootCertificates roots;
        oru::ResultCode rc = trusted->GetTrustedRootCertificates(0, &roots);
        if (oru::Failed(rc)) {
            TVS_CRL_FAIL(tracer, rc, fail_line.Text("failed to get all trusted roots"));
            return rc;
        }
        if (roots.empty()) {
            TVS_CRL_FAIL(tracer, oru::codes::unexpected, fail_line.Text("no trusted roots"));
            return oru::codes::unexpected;
        }
        RootCertificates test_roots;
        std::uint32_t policy = 0;
        if (test) {
            rc = test->GetTestRootCertificates(0, &test_roots, &policy);
            if (oru::Failed(rc)) {
                TVS_CRL_FAIL(tracer, rc, fail_line.Text("failed to get all test roots"));
                return rc;
            }
            TVS_TRACE_LINE(line, tracer, oru::trace::level_detail);
            if (line)
                service::WriteTestRootPolicy(line.Text("TestRootHandlingPolicyFlags: "), policy).Commit();
        }
        const std::vector<TvsSlice> required = Slices(roots);
        const std::vector<TvsSlice> optional = Slices(test_roots);
        common_objects::VerificationResultHandlerImpl handler(tracer);
        TvsRevocationChecker* checker = nullptr;
        const TvsResult r = TvsCreateRevocationChecker(
            required.data(), static_cast<std::uint32_t>(required.size()), optional.data(),
            static_cast<std::uint32_t>(optional.size()), (policy & CrlMustExist) ? 1 : 0, bytes.data(),
            bytes.size(), handler.Callbacks(), &checker);
        if (r < 0) {
            rc = TvsResultToOru(r);
            TVS_CRL_FAIL(tracer, rc,
                         service::WriteTvsResult(
                             fail_line.Text("TvsCreateRevocationChecker() failed; TvsResult="), r));
            return rc;
        }
        if (checker)
            checker->operations->release(checker);
        TVS_TRACE_LINE(line, tracer, oru::trace::level_info);
        if (line)
            WriteEnd(line, oru::codes::no_error).Commit();
        return oru::codes::no_error;
    } catch (...) {
        const oru::ResultCode rc = oru::HandleCurrentException(tracer, "tvs");
        TVS_CRL_FAIL(tracer, rc, fail_line.Text("Exception managed! "));
        return rc;
    }
}

oru::objptr_t<ITvsCrlContainer> CrlProviderImpl::LoadContainer(storage::IDataStorage* storage) {
    RootCertificate bytes;
    oru::ResultCode rc = LoadRawCrlContainer(Tracer(), storage, &bytes);
    if (oru::Failed(rc)) {
        TVS_CRL_FAIL(Tracer(), rc, fail_line.Text("failed to load crl container from storage"));
        throw oru::CheckResultFailedException(source_path, __LINE__, rc);
    }
    rc = VerifyRawCrlContainer(Tracer(), m_trusted.get(), m_test.get(), bytes);
    if (oru::Failed(rc)) {
        TVS_CRL_FAIL(Tracer(), rc, fail_line.Text("failed to verify crl container"));
        throw oru::CheckResultFailedException(source_path, __LINE__, rc);
    }
    return oru::objptr_t<ITvsCrlContainer>::Attach(CrlContainerObject::New(nullptr, std::move(bytes)));
}

oru::ResultCode CrlProviderImpl::GetCrlContainer(ITvsCrlContainer** container) noexcept {
    try {
        TVS_CRL_BEGIN(oru::trace::level_detail);
        if (!container)
            return oru::codes::invalid_argument;
        ITvsCrlContainer* current = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_container_lock);
            current = m_current.get();
            current->AddRef();
        }
        if (ITvsCrlContainer* previous = std::exchange(*container, current))
            previous->Release();
        TVS_TRACE_LINE(line, Tracer(), oru::trace::level_detail);
        if (line)
            WriteEnd(line, oru::codes::no_error).Text("container=").Address(current).Commit();
        return oru::codes::no_error;
    } catch (...) {
        const oru::ResultCode rc = oru::HandleCurrentException(Tracer(), "tvs");
        TVS_CRL_FAIL(Tracer(), rc,
                     fail_line.Text("Exception managed! ")
                         .Text("crl-provider=")
                         .Address(static_cast<ITvsCrlProvider*>(this)));
        return rc;
    }
}

oru::ResultCode CrlProviderImpl::VerifyUpdate(storage::IDataStorage* storage,
                                              const StorageUpdateInfo* info) noexcept {
    try {
        TVS_CRL_BEGIN(oru::trace::level_info);
        if (!NamesContainer(info)) {
            TVS_CRL_FAIL(Tracer(), oru::codes::no_error,
                         fail_line.Text("revocation container is not updated"));
            return oru::codes::no_error;
        }
        oru::objptr_t<ITvsCrlContainer> loaded = LoadContainer(storage);
        {
            oru::objptr_t<ITvsCrlContainer> current;
            {
                const std::lock_guard<std::mutex> lock(m_container_lock);
                current = m_current;
            }
            const std::uint8_t* begin = nullptr;
            const std::uint8_t* end = nullptr;
            current->GetData(&begin, &end);
            RootCertificate current_bytes;
            current_bytes.assign(begin, end);
            loaded->GetData(&begin, &end);
            RootCertificate new_bytes;
            new_bytes.assign(begin, end);
            IssueTimes before;
            IssueTimes after;
            if (ReadIssueTimes(current_bytes, &before) && ReadIssueTimes(new_bytes, &after)) {
                std::set<HierarchyId> trusted;
                const oru::ResultCode rc = TrustedHierarchies(m_trusted.get(), m_test.get(), &trusted);
                if (oru::Failed(rc)) {
                    TVS_CRL_FAIL(Tracer(), rc, fail_line.Text("failed to get all trusted roots"));
                    return rc;
                }
                if (const char* refusal = ReplacementRefusal(before, after, trusted)) {
                    TVS_CRL_FAIL(Tracer(), oru::codes::invalid_version, fail_line.Text(refusal));
                    return oru::codes::invalid_version;
                }
            }
        }
        {
            const std::lock_guard<std::mutex> lock(m_update_lock);
            if (m_pending) {
                TVS_CRL_FAIL(Tracer(), oru::codes::invalid_state, fail_line.Text("update is in progress"));
                return oru::codes::invalid_state;
            }
            m_pending = std::move(loaded);
        }
        TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
        if (line)
            WriteEnd(line, oru::codes::no_error).Commit();
        return oru::codes::no_error;
    } catch (...) {
        const oru::ResultCode rc = oru::HandleCurrentException(Tracer(), "tvs");
        TVS_CRL_FAIL(Tracer(), rc,
                     fail_line.Text("Exception managed! ")
                         .Text("crl-provider=")
                         .Address(static_cast<ITvsCrlProvider*>(this)));
        return rc;
    }
}

oru::ResultCode CrlProviderImpl::HandleUpdate(storage::IDataStorage*, const StorageUpdateInfo*) noexcept {
    TVS_CRL_BEGIN(oru::trace::level_info);
    oru::objptr_t<ITvsCrlContainer> previous;
    ITvsCrlContainer* installed = nullptr;
    {
        const std::lock_guard<std::mutex> update(m_update_lock);
        if (m_pending) {
            const std::lock_guard<std::mutex> container(m_container_lock);
            previous = std::move(m_current);
            m_current = std::move(m_pending);
            installed = m_current.get();
        }
    }
    previous.reset();
    if (installed) {
        TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
        if (line)
            WriteEnd(line, oru::codes::no_error).Text("container=").Address(installed).Commit();
    } else {
        TVS_CRL_FAIL(Tracer(), oru::codes::no_error, fail_line.Text("update is not in progress"));
    }
    return oru::codes::no_error;
}

oru::ResultCode CrlProviderImpl::RollbackUpdate(storage::IDataStorage*, const StorageUpdateInfo*) noexcept {
    TVS_CRL_BEGIN(oru::trace::level_info);
    oru::objptr_t<ITvsCrlContainer> dropped;
    {
        const std::lock_guard<std::mutex> update(m_update_lock);
        dropped = std::move(m_pending);
    }
    if (dropped) {
        dropped.reset();
        TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
        if (line)
            WriteEnd(line, oru::codes::no_error).Commit();
    } else {
        TVS_CRL_FAIL(Tracer(), oru::codes::no_error, fail_line.Text("update is not in progress"));
    }
    return oru::codes::no_error;
}

oru::ResultCode CreateCrlProvider(oru::IServiceLocator* locator, storage::IDataStorage* storage,
                                  oru::IObject** out) noexcept {
    if (!out)
        return oru::codes::invalid_argument;
    try {
        const oru::objptr_t<oru::ITracer> tracer = oru::GetTracer(locator);
        const oru::objptr_t<ITvsTrustedRootProvider> trusted =
            oru::GetInterface<ITvsTrustedRootProvider>(locator);
        oru::objptr_t<ITvsTestRootProvider> test;
        oru::GetInterface(locator, 0, test);
        ITvsCrlProvider* provider =
            CrlProviderObject::New(locator, tracer.get(), storage, trusted.get(), test.get());
        *out = provider;
        return oru::codes::no_error;
    } catch (...) {
        return oru::HandleCurrentException(locator, "oruCreateObject: ");
    }
}

oru::ResultCode CreateCrlProvider(oru::IServiceLocator* locator, oru::IObject* const (&caller_objects)[2],
                                  oru::IObject** out) noexcept {
    for (oru::IObject* object : caller_objects) {
        if (!object)
            continue;
        oru::objptr_t<storage::IDataStorage> storage;
        if (!oru::Failed(oru::QueryInterface(object, storage)) && storage)
            return CreateCrlProvider(locator, storage.get(), out);
    }
    return oru::codes::invalid_argument;
}

} // namespace crypto::tvs::crl_provider
