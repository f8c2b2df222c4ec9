/*
 * Answers the update engine's callbacks for two components. The check picks its work by component
 * name: for the configuration it stores the delivered paths and asks the manager about them, and
 * for the revocation file it opens the file, wraps it as a storage and passes it to the provider.
 * The apply step acts on the configuration only and uses the paths stored by the latest check, so
 * that check has to come first. Helpers throw on failure, and the two entry points turn this into
 * a code.
 */
#include "trpc_update_events_subscriber.h"

#include "anytag.h"
#include "trace_current_exception.h"
#include "tvs_data_storage.h"
#include "tvs_services.h"
#include "updateprocessorsteps.h"

#include "configuration/iupdatableconfigmanager.h"
#include "qplimbpointer.h"

#include "rtl/exceptions.h"
#include "rtl/object_impl.h"
#include "rtl/service_locator.h"
#include "util/qt_string.h"
#include "util/service_registration.h"

#include <QString>

#include <stdexcept>

namespace {

const oru::wstring_t configuration_component(u"TRPC");
const oru::wstring_t revocation_component(u"TVSCRL");
const oru::wstring_t catalogue_file(u"updater.xml");
const oru::wstring_t products_texts_file(u"locale_products.ini");
const oru::wstring_t revocation_file(u"tvscrl.rdb");

// The result points into `info.files` and is valid only as long as that list is. Names compare
// exactly, and the first of several equal names wins.
const updater::FileInfo* findFile(const updater::UpdateInfo& info, const oru::wstring_t& name) {
    for (const updater::FileInfo& file : info.files)
        if (file.filename == name)
            return &file;
    return nullptr;
}

// The path of the first entry named `name` when its status is not 0, the path and the name joined
// as they are; else empty.
QString deliveredPath(const updater::UpdateInfo& info, const oru::wstring_t& name) {
    const updater::FileInfo* file = findFile(info, name);
    if (!file || file->status == 0)
        return QString();
    // No separator is added, so the path has to end with one: "new/" and "updater.xml" give
    // "new/updater.xml", while "new" would give "newupdater.xml".
    return ToQString(file->path) + ToQString(file->filename);
}

// The configuration manager from the container; a registration of another class counts as none.
void requireManager(const QPlimbPointer<IUpdatableConfigManager>& manager) {
    if (manager.isNull())
        throw std::runtime_error("IUpdatableConfigManager is not registered");
}

class TrpcUpdateEventsSubsriber : public updater::IUpdateEvents {
public:
    using interfaces = oru::interface_list<updater::IUpdateEvents>;
    // The creator adds the first reference.
    static constexpr std::int32_t initial_references = 0;

    TrpcUpdateEventsSubsriber(oru::IServiceLocator* locator, QPlimbContainer* container)
        : m_locator(locator)
        , m_container(container) {}

    oru::ResultCode Reserved1() override { return oru::codes::no_error; }

    oru::ResultCode CheckInstalledComponent(const updater::UpdateInfo* info) override {
        try {
            // A null record counts as nothing to check and is answered as success, just like an
            // unknown component.
            if (!info)
                return oru::codes::no_error;
            if (info->component == configuration_component)
                return checkConfiguration(*info);
            if (info->component == revocation_component)
                return checkRevocationContainer(*info);
            return oru::codes::no_error;
        } catch (...) {
            // The code returned by the trace helper is dropped: even an exception that carries
            // access_denied is answered with unspecified_error.
            traceCurrentException(
                m_locator.get(), "`anonymous-namespace'::TrpcUpdateEventsSubsriber::CheckInstalledComponent");
            return oru::codes::unspecified_error;
        }
    }

    // Decision: a failure of the container's resolve is caught here too and answered 0x8000004b,
    // since no exception may leave an operation that the engine calls.
    oru::ResultCode ApplyInstalledComponent(const updater::UpdateInfo* info) override {
        try {
            if (!info || info->component != configuration_component)
                return oru::codes::no_error;
            QPlimbPointer<IUpdatableConfigManager> manager(m_container, anyTag());
            requireManager(manager);
            // A refused apply is only traced and still answered with no_error, so the engine does
            // not see it as a failure. Only an exception, such as a missing manager, gives an
            // error code.
            if (!manager->apply(m_updaterXmlPath, m_localeProductsPath)) {
                update_processor::traceLine(
                    m_locator.get(), oru::trace::level_error,
                    "Rpvo\tReplivo system error occured while applying new config files");
                update_processor::traceLine(m_locator.get(), oru::trace::level_error,
                                            "Rpvo\tReplivo will work with default config files");
            }
            return oru::codes::no_error;
        } catch (...) {
            traceCurrentException(
                m_locator.get(), "`anonymous-namespace'::TrpcUpdateEventsSubsriber::ApplyInstalledComponent");
            return oru::codes::unspecified_error;
        }
    }

protected:
    ~TrpcUpdateEventsSubsriber() = default;

private:
    oru::ResultCode checkConfiguration(const updater::UpdateInfo& info) {
        // Both paths are replaced on each check. A file that is not in the list, or has status 0,
        // leaves an empty path, which also overwrites the one from an earlier check and is passed
        // to the manager as it is.
        m_updaterXmlPath = deliveredPath(info, catalogue_file);
        m_localeProductsPath = deliveredPath(info, products_texts_file);
        QPlimbPointer<IUpdatableConfigManager> manager(m_container, anyTag());
        requireManager(manager);
        // A refused pair gives the error code without an exception, so this class writes no trace
        // line for it.
        return manager->check(m_updaterXmlPath, m_localeProductsPath) ? oru::codes::no_error
                                                                      : oru::codes::unspecified_error;
    }

    // The revocation provider verifies the delivered container and takes it into use; HandleUpdate
    // never follows a failed VerifyUpdate, and nothing is rolled back.
    oru::ResultCode checkRevocationContainer(const updater::UpdateInfo& info) {
        const updater::FileInfo* file = findFile(info, revocation_file);
        if (!file)
            return oru::codes::no_error;
        oru::objptr_t<oru::IIO> stream;
        // `file->path` is used as a folder here: OpenTvsCrlFile appends the item name itself. It
        // reports failure as false, which is turned into an exception so that the entry point
        // traces it.
        if (!OpenTvsCrlFile(m_locator.get(), file->path, stream.put()))
            ThrowFailedToOpenTvsCrl();
        const oru::objptr_t<storage::IDataStorage> storage = NewTvsDataStorage(stream.get());
        // The storage holds its own reference to the stream, so the local one can go.
        stream.reset();
        // The storage is registered before the provider is requested, so a provider created by
        // that request can already find it.
        UPDATE_PROCESSOR_CHECK(oru_helpers::AddClassConstructorV2(m_locator.get(), storage.get()),
                               "Can't add storage for CLSID_CrlProvider");
        oru::objptr_t<ITvsCrlProvider> provider;
        UPDATE_PROCESSOR_CHECK(oru::GetInterface(m_locator.get(), 0, provider),
                               "Failed to get ITvsCrlProvider");
        oru::objptr_t<IStorageUpdateDelegate> delegate;
        // The null test covers a lookup that succeeds but yields no object, which would otherwise
        // be queried through a null pointer.
        UPDATE_PROCESSOR_CHECK(provider ? oru::QueryInterface(provider.get(), delegate)
                                        : oru::codes::interface_not_supported,
                               "Failed to get IStorageUpdateDelegate");
        StorageUpdateInfo changed;
        StorageUpdateItem item;
        // The name has to equal the storage's only item, since its OpenStream answers not_found
        // for any other.
        item.name = revocation_file;
        changed.items.push_back(item);
        UPDATE_PROCESSOR_CHECK(delegate->VerifyUpdate(storage.get(), &changed), "Failed to verify update");
        UPDATE_PROCESSOR_CHECK(delegate->HandleUpdate(storage.get(), &changed), "Failed to handle update");
        return oru::codes::no_error;
    }

    oru::objptr_t<oru::IServiceLocator> m_locator;
    QPlimbContainer* m_container;
    // Written by checkConfiguration and read by ApplyInstalledComponent; both are empty until the
    // first configuration check.
    QString m_updaterXmlPath;
    QString m_localeProductsPath;
};

} // namespace

oru::objptr_t<updater::IUpdateEvents> NewTrpcUpdateEventsSubscriber(oru::IServiceLocator* locator,
                                                                    QPlimbContainer* container) {
    using Subscriber = oru::Object<TrpcUpdateEventsSubsriber, oru::abi_v2_allocator>;
    // The object starts with a count of 0, so this constructor has to add the first reference.
    // Attach, which adds none, would leave the count one short.
    return oru::objptr_t<updater::IUpdateEvents>(Subscriber::New(nullptr, locator, container));
}
