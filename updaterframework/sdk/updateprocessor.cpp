/*
 * Builds the update processor's private service locator and ties the engine's helpers to the
 * processor's life. The constructor runs a fixed sequence in which later steps look up what
 * earlier ones registered: tracing first, then modules, storages, settings, bridge and signature
 * services, agreements, and at the end the update events subscription. Later calls, such as those
 * for the last-update date and the agreements records, fetch their service from that locator each
 * time. The destructor waits for pool work before the members go.
 */
#include "updateprocessor.h"

#include "agreements_registration.h"
#include "anytag.h"
#include "bridge_services.h"
#include "iagreements_processor.h"
#include "init_licensing.h"
#include "init_orv.h"
#include "ireplivo_agreements.h"
#include "ireplivo_ext_environment.h"
#include "itrpc_last_update.h"
#include "trace_current_exception.h"
#include "trpc_update_events_subscriber.h"
#include "tvs_services.h"
#include "tvs_trusted_root_provider.h"
#include "updateprocessorsettings.h"
#include "updateprocessorsteps.h"
#include "updateprocessorthreadpooliniter.h"

#include "common/argumentexception.h"
#include "localization/ilocalizationmanager.h"
#include "reports/ireportsmanager.h"
#include "settings/additionalsettings.h"
#include "settings/iupdaterconfigurationmodel.h"

#include "rp_orv_tools/osmmisc.h"
#include "rtl/locator_controller.h"
#include "rtl/service_holder.h"
#include "services/base_service_classes.h"
#include "system/filesystem.h"
#include "updater/universal_update_settings.h"
#include "util/constructor_caller.h"
#include "util/module_factory.h"
#include "util/qt_string.h"
#include "util/service_registration.h"

#include "platform/file_time.h"

#include <QThreadPool>

#include <initializer_list>
#include <stdexcept>
#include <sys/stat.h>

namespace {

using oru_helpers::IdList;

// Called from the initialiser list, so a null container is rejected before any member is built
// from it.
QPlimbContainer* checkedContainer(QPlimbContainer* container) {
    if (!container)
        throw ArgumentException("container");
    return container;
}

// Rejects a null model early, because the constructor's body uses m_model without another test.
IUpdaterConfigurationModel* checkedModel(IUpdaterConfigurationModel* model) {
    if (!model)
        throw ArgumentException("model");
    return model;
}

// The reports manager that the end of a run and the tracer write through, from the container's thread.
IReportsManager* resolveReportsManager(QPlimbContainer* container) {
    IReportsManager* reportsManager = container->resolve<IReportsManager>(anyTag());
    if (!reportsManager)
        throw std::runtime_error("IReportsManager is not registered");
    return reportsManager;
}

// A service registered with a ready object.
oru::ResultCode addObjectService(oru::IServiceLocator* locator, oru::clsid_t clsid,
                                 const oru::types::vector_t<std::uint32_t>& iids,
                                 const oru::objptr_t<oru::IObject>& object) {
    return oru_helpers::AddServices(locator, clsid, iids, object.get());
}

} // namespace

// m_agreementsProcessor is built from m_container, so m_container must be declared before it in
// the class: members initialise in declaration order, not in the order written here. When a step
// in the body throws, the destructor does not run and only the members already built are
// destroyed.
UpdateProcessor::UpdateProcessor(IUpdaterConfigurationModel* model, QPlimbContainer* container,
                                 IReportsManager* /*reportsManager*/,
                                 ILocalizationManager* localizationManager)
    : m_container(checkedContainer(container))
    , m_model(checkedModel(model))
    , m_agreementsProcessor(m_container, anyTag()) {
    namespace ids = bridge::clsids;
    namespace iids = bridge::service_iids;
    oru::IServiceLocator* locator = GetServiceLocator();
    m_locator.addStandardServices();

    // 1. The journal of the locator's tracer and the copy of TurnTrace it reads.
    IReportsManager* reportsManager = resolveReportsManager(m_container);
    // The manager comes from the container; the constructor's own parameter for it is unused. Both
    // this pointer and the locator's journal refer to an object the processor does not own, hence
    // the handler below.
    m_reportsManager.store(reportsManager);
    m_locator.setJournal(reportsManager);
    // The direct connection runs the handler inside the manager's destruction, on the destroying
    // thread, so both pointers are cleared before the memory is released. By then only the QObject
    // part of the manager is left, so the handler must not call it.
    connect(
        reportsManager, &QObject::destroyed, this,
        [this] {
            m_locator.setJournal(nullptr);
            m_reportsManager.store(nullptr);
        },
        Qt::DirectConnection);
    BindableBool* turnTrace = m_model->additionalSettings()->TurnTrace();
    // valueChanged reports only later changes, so the current value has to be copied once by hand.
    m_locator.setTracing(turnTrace->value());
    connect(turnTrace, &BindableBool::valueChanged, this, [this](bool on) { m_locator.setTracing(on); });

    // 2., 3. The thread pool's constructor caller (answered 1 when the pool's holder has one already).
    {
        oru::objptr_t<oru_helpers::ILocatorController> controller;
        UPDATE_PROCESSOR_CHECK(oru::GetInterface(locator, 0, controller), "Can't get ILocatorController");
        oru::objptr_t<oru_helpers::IServiceHolder> holder;
        UPDATE_PROCESSOR_CHECK(controller->GetServiceHolder(oru::base_services::thread_pool, holder.put()),
                               "Can't get IServiceHolder");
        ThreadPoolIniterObject* created = nullptr;
        UPDATE_PROCESSOR_CHECK(ThreadPoolIniterObject::Create(locator, &created), "Can't add ctor caller");
        // Create hands over a reference and Attach takes it without adding another, so this scope
        // releases it exactly once.
        const oru::objptr_t<ThreadPoolIniterObject> initer =
            oru::objptr_t<ThreadPoolIniterObject>::Attach(created);
        UPDATE_PROCESSOR_CHECK(holder->SetConstructorCaller(initer.get(), false), "Can't add ctor caller");
    }

    // 4., 5. The component modules of the manifest in the start folder.
    oru::wstring_t startDirectory;
    // The manifest, the signature files, the framework variables and the agreements manager below
    // are all located from this folder, so it has to be known before any of them.
    UPDATE_PROCESSOR_CHECK(oru_helpers::GetStartDirectory(startDirectory), "Getting start directory failed");
    oru::wstring_t manifest = startDirectory;
    manifest.append(u"/config.osm");
    ParseOSM(locator, manifest.c_str());

    // 6., 7. The two storages; their results are ignored (the first service that needs one fails then).
    if (!oru::Failed(oru_helpers::AddClassFactory(locator, ids::pstorage_provider,
                                                  &updater_helpers::TestPStorageProviderFactoryCallback)))
        oru_helpers::AddServices(locator, ids::pstorage_provider, IdList(iids::pstorage_provider));
    // As with the storage above, the interface ids are registered only when the class factory was
    // accepted, so this code does not announce a service that has no factory behind it.
    if (!oru::Failed(oru_helpers::AddClassFactory(locator, ids::key_value_storage,
                                                  &update_helpers::KeyValueStorageFactoryCallback)))
        oru_helpers::AddServices(locator, ids::key_value_storage, IdList(iids::key_value_storage));

    // 8., 9. The engine's default settings.
    UPDATE_PROCESSOR_CHECK((oru_helpers::AddClassConstructorWithSettings<updater::IUpdaterConstruct>(
                               locator, updater::updater_clsid, update_processor::makeUpdaterSettings())),
                           "Set defaults for updater failed");
    UPDATE_PROCESSOR_CHECK(
        (oru_helpers::AddClassConstructorWithSettings<updater::IUniversalUpdateAITaskConstruct>(
            locator, updater::universal_update_task_clsid, updater::UniversalUpdateSettings())),
        "Set defaults for updater task failed");

    // 10. to 16. The bridge's services.
    UPDATE_PROCESSOR_CHECK(addObjectService(locator, ids::report_adapter, IdList(iids::report_adapter),
                                            bridge::NewOruReportAdapter(locator, m_container)),
                           "Event sink registration failed");
    // Like the report adapter before it and the two services after it, this one is registered with
    // an object built right now, not on first use.
    UPDATE_PROCESSOR_CHECK(addObjectService(locator, ids::categories_provider,
                                            IdList(iids::categories_provider),
                                            bridge::NewOruUpdateableCategoriesProvider()),
                           "Updateable categories provider registration failed");
    UPDATE_PROCESSOR_CHECK(addObjectService(locator, ids::client_identity_provider,
                                            IdList(iids::client_identity_provider),
                                            bridge::NewOruUpdateClientIdentityProvider(locator)),
                           "UpdateClientIdentityProvider registration failed");
    UPDATE_PROCESSOR_CHECK(addObjectService(locator, ids::ext_environment, IdList(iids::ext_environment),
                                            bridge::NewExtEnvironment(locator)),
                           "ExtEnvironment registration failed");
    // From here to the agreements, each service takes two steps: a factory for the class, then the
    // interface ids under the same class id. A failure of either step is reported with the same
    // text.
    UPDATE_PROCESSOR_CHECK(bridge::RegisterBlGlobalsFactory(locator), "BlGlobals registration failed");
    UPDATE_PROCESSOR_CHECK(oru_helpers::AddServices(locator, ids::bl_globals, IdList(iids::bl_globals)),
                           "BlGlobals registration failed");
    UPDATE_PROCESSOR_CHECK(bridge::RegisterTrpcLastUpdateFactory(locator),
                           "TrpcLastUpdate registration failed");
    UPDATE_PROCESSOR_CHECK(
        oru_helpers::AddServices(locator, ids::trpc_last_update, IdList(iids::trpc_last_update)),
        "TrpcLastUpdate registration failed");
    UPDATE_PROCESSOR_CHECK(bridge::RegisterAgreementsFactory(locator), "Agreements registration failed");
    UPDATE_PROCESSOR_CHECK(oru_helpers::AddServices(locator, ids::agreements, IdList(iids::agreements)),
                           "Agreements registration failed");

    // 17. The signature services: the file-based trusted-root provider first (so that a lookup of
    // ITvsTrustedRootProvider by interface id alone gets it), then the library's services, then the
    // optional test roots.
    RegisterTvsTrustedRootProvider(locator, startDirectory);
    SetUpTvsServices(locator, startDirectory);
    LoadTvsTestRoots(locator, startDirectory);

    // 18., 19. The framework variables and the language of the filters.
    setUpEnvironment(startDirectory);
    // Without a localization manager m_language keeps its initial value.
    if (localizationManager)
        m_language = localizationManager->language();

    // 20., 21. The agreements manager.
    licensing_init::SetUpAgreementsManager(locator, startDirectory);
    // The lookup has to follow SetUpAgreementsManager. The pointer is kept because
    // RegisterAgreementsInfo passes it on at each call.
    UPDATE_PROCESSOR_CHECK(oru::GetInterface(locator, 0, m_agreementsManager),
                           "AgreementsManager GetInterface failed");

    // 22. The hourly agreements send (armed by the first run) and the record of its end.
    licensing_init::IAgreementsProcessor* agreementsProcessor = m_agreementsProcessor.data();
    // The timer is also the context object, so the connection ends with the timer. Connecting does
    // not start it.
    m_timerConnection = connect(
        &m_agreementsTimer, &QTimer::timeout, &m_agreementsTimer, [this] { sendAgreementInfo(); },
        Qt::DirectConnection);
    // No connection type is given, so Qt picks it at each emit: a signal sent from another thread
    // is queued to the processor's own thread, and the slot may therefore run some time after the
    // send ended.
    if (agreementsProcessor)
        m_agreementsConnection = connect(agreementsProcessor, SIGNAL(AgreementInfoWasSent()), this,
                                         SLOT(setAgreementManagerTaskStopTime()));
    // The connection by SIGNAL and SLOT strings is matched only at run time; a misspelt or changed
    // signature compiles and gives an invalid connection, which this test turns into an exception.
    // A missing agreements processor ends here too.
    if (!agreementsProcessor || !m_timerConnection || !m_agreementsConnection)
        throw std::runtime_error("Failed to init timer");

    // 23. The Orv client.
    SetUpOrv(locator, oru::GetTracer(locator).get());

    // 24., 25. The update events subscriber.
    m_eventsSubscriber = NewTrpcUpdateEventsSubscriber(locator, m_container);
    // Subscribing comes last, so no event can reach the subscriber through this subscription
    // before the services above are registered.
    UPDATE_PROCESSOR_CHECK(m_eventsSubscription.subscribe(locator, m_eventsSubscriber.get()),
                           "Subscription to IUpdateEvents failed");
}

// The body runs before any member is destroyed, which makes it the last point where jobs that use
// those members can be waited for.
UpdateProcessor::~UpdateProcessor() {
    waitForPoolWork();
}

// Needs the IReplivoExtEnvironment service, so the constructor calls it after the bridge's
// services are registered. The variables are added one by one, and a failure partway leaves the
// earlier ones in place.
void UpdateProcessor::setUpEnvironment(const oru::wstring_t& root) {
    oru::objptr_t<IReplivoExtEnvironment> environment;
    UPDATE_PROCESSOR_CHECK(oru::GetInterface(GetServiceLocator(), 0, environment),
                           "Get IReplivoExtEnvironment failed");
    UPDATE_PROCESSOR_CHECK(environment->AddVariable(u"ProductFolder", root),
                           "Adding product folder environment variable failed");
    // Decision: the folders are joined as "Data" and "Bases" behind one separator; the joined "/Data"
    // of the Windows design would double the separator here.
    oru::wstring_t data = root;
    oru::filesystem::AppendPath(data, u"Data");
    // Decision: a new Data folder is made writable by its owner only, whatever the umask: it holds the
    // trust anchor, which the root provider refuses in a folder that group or others can write. An
    // existing folder keeps its mode.
    if (!root.empty() && oru::filesystem::CreateDirectories(root) == oru::codes::no_error) {
        ::mkdir(ToUtf8String(data).c_str(), 0755);
    }
    // The result of mkdir above is not looked at, because this check decides: it accepts a folder
    // that already exists and reports an empty root as invalid_argument. It must stay after mkdir,
    // which sets the mode only on a folder it creates itself. A umask can only clear bits of 0755:
    // 0002 leaves 0755 and 0077 gives 0700, and the root provider's mode check accepts both.
    UPDATE_PROCESSOR_CHECK(root.empty() ? oru::codes::invalid_argument
                                        : oru::filesystem::CreateDirectories(data),
                           "Creating data directory failed");
    // Data and DataFolder are two names for the same path and have to be changed together.
    UPDATE_PROCESSOR_CHECK(environment->AddVariable(u"Data", data),
                           "Adding Data environment variable failed");
    UPDATE_PROCESSOR_CHECK(environment->AddVariable(u"DataFolder", data),
                           "Adding DataFolder environment variable failed");
    // The three variables below share this one path. Unlike Data, the folder is not created here.
    oru::wstring_t bases = root;
    oru::filesystem::AppendPath(bases, u"Bases");
    UPDATE_PROCESSOR_CHECK(environment->AddVariable(u"SelfUpdateFolder", bases),
                           "Adding SelfUpdateFolder environment variable failed");
    UPDATE_PROCESSOR_CHECK(environment->AddVariable(u"BaseFolder", bases),
                           "Adding BaseFolder environment variable failed");
    UPDATE_PROCESSOR_CHECK(environment->AddVariable(u"Bases", bases),
                           "Adding Bases environment variable failed");
}

oru::ResultCode UpdateProcessor::UpdateEventsSubscription::subscribe(oru::IServiceLocator* locator,
                                                                     updater::IUpdateEvents* sink) noexcept {
    // A set `source` marks an active subscription. A second call keeps the first sink, even when
    // another one is passed.
    if (source)
        return oru::codes::already_done;
    oru::ResultCode rc = oru::GetInterface(locator, 0, source);
    if (oru::Failed(rc))
        return rc;
    rc = source->Subscribe(sink);
    // Dropping the source again returns the object to its unsubscribed state, so a later call can
    // try once more instead of getting already_done.
    if (oru::Failed(rc)) {
        source.reset();
        return rc;
    }
    // The sink itself serves as the cookie that Unsubscribe needs. It is stored only after
    // success, so `source` and `cookie` are either both set or both empty between calls.
    cookie = oru::objptr_t<updater::IUpdateEvents>(sink);
    return rc;
}

void UpdateProcessor::UpdateEventsSubscription::unsubscribe() noexcept {
    // Both fields are moved into locals first, so the subscription is given up before Unsubscribe
    // runs, while the locals keep the source and the sink alive until it returns. Without an
    // active subscription the call does nothing.
    oru::objptr_t<updater::IUpdateEventsSource> taken = std::move(source);
    oru::objptr_t<updater::IUpdateEvents> sink = std::move(cookie);
    if (taken && sink)
        taken->Unsubscribe(sink.get());
}

// This and the three getters below return addresses of members: the processor keeps ownership, and
// the pointers must not be used after it is destroyed.
BindableInteger* UpdateProcessor::percentValue() {
    return &m_percent;
}

BindableInteger* UpdateProcessor::eventValue() {
    return &m_eventValue;
}

BindableInteger* UpdateProcessor::speedValue() {
    return &m_speed;
}

BindableString* UpdateProcessor::fileNameValue() {
    return &m_fileName;
}

void UpdateProcessor::emitShedulerChanged() {
    emit shedulerChanged();
}

// The signal is raised on the caller's thread. Receivers connected directly run there before this
// returns; with automatic connections, those living in another thread get it queued.
void UpdateProcessor::emitUpdateFinished(int result) {
    emit updateFinished(result);
}

void UpdateProcessor::setNewFormatDetectionWarning() {
    // This only raises the flag; calling it again changes nothing.
    m_newFormatWarning.store(true);
}

oru::IServiceLocator* UpdateProcessor::GetServiceLocator() {
    // The pointer leads into a member and carries no reference for the caller, so it is valid only
    // as long as the processor.
    return static_cast<oru::IServiceLocator*>(&m_locator);
}

void UpdateProcessor::setTrpcLastUpdateDate(uint date) {
    oru::objptr_t<ITrpcLastUpdate> lastUpdate;
    // The service is looked up at each call and released on return; nothing is cached in the
    // processor, so the date lives in the service alone.
    UPDATE_PROCESSOR_CHECK(oru::GetInterface(GetServiceLocator(), 0, lastUpdate),
                           "Can't access trpc last update");
    UPDATE_PROCESSOR_CHECK(lastUpdate->SetLastUpdateDate(date), "Can't set trpc last update date");
}

uint UpdateProcessor::getTrpcLastUpdateDate() {
    oru::objptr_t<ITrpcLastUpdate> lastUpdate;
    UPDATE_PROCESSOR_CHECK(oru::GetInterface(GetServiceLocator(), 0, lastUpdate),
                           "Can't access trpc last update");
    std::uint32_t date = 0;
    // The service writes into a 32-bit local, and a failed read is checked before the value is
    // returned, so a caller does not take the initial 0 for a stored date.
    UPDATE_PROCESSOR_CHECK(lastUpdate->GetLastUpdateDate(&date), "Can't get trpc last update date");
    return date;
}

void UpdateProcessor::setAgreementManagerTaskStopTime() {
    // A queued signal can still arrive after shutdown has begun; it is dropped before the locator
    // is used.
    if (m_shutDown)
        return;
    try {
        oru::objptr_t<IReplivoAgreements> agreements;
        UPDATE_PROCESSOR_CHECK(oru::GetInterface(GetServiceLocator(), 0, agreements),
                               "Can't access agreements");
        UPDATE_PROCESSOR_CHECK(
            agreements->SetAgreementManagerTaskStopTime(platform::system_time_as_file_time()),
            "Can't set agreement manager task stop time");
    } catch (...) {
        // The method runs as a slot, and Qt does not support exceptions leaving a slot, so a
        // failure is only traced and this stop time goes unrecorded.
        traceCurrentException(GetServiceLocator(), "UpdateProcessor::setAgreementManagerTaskStopTime");
    }
}

void UpdateProcessor::registerAgreementsInfo() {
    oru::objptr_t<IReplivoAgreements> agreements;
    // Unlike in the slot above, a failure here is not caught and reaches the caller.
    UPDATE_PROCESSOR_CHECK(oru::GetInterface(GetServiceLocator(), 0, agreements), "Can't access agreements");
    RegisterAgreementsInfo(agreements.get(), false);
}

void UpdateProcessor::RegisterAgreementsInfo(IReplivoAgreements* agreements, bool force) {
    // The callback captures the processor, so it must not be called once the processor is gone. It
    // turns a failed registration into the registerAgreementsInfoFailed signal.
    licensing_init::RegisterAgreementsInfo(GetServiceLocator(), m_agreementsManager.get(), agreements, force,
                                           [this] { emit registerAgreementsInfoFailed(); });
}

void UpdateProcessor::waitForPoolWork() {
    // Returns at once when no stop operation was ever started, since a default-constructed future
    // counts as finished. Must not be called from a job on the global pool: the wait for the pool
    // below has no time limit and would then wait for its own caller.
    m_stopFuture.waitForFinished();
    // Decision: the agreements sends drop their futures, so the pool itself is waited for; the bridge's
    // stop operation and agreements sends are the only work it puts on Qt's global pool.
    // Qt deletes the global pool with the application object (after waiting for it), and the console
    // destroys the application before the container: there is then nothing left to wait for.
    if (QThreadPool* pool = QThreadPool::globalInstance())
        pool->waitForDone();
}
