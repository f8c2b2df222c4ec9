// What a run writes into the engine's records, from the download map and the settings model: the App
// text, the filters and weights, the updater's sources and folders, the proxy record; the result
// texts of a run's end; the processor's meta-object.
#include "updateprocessor.h"
#include "updateprocessorfilters.h"
#include "updateprocessorsettings.h"

#include "settings/connectionsettings.h"
#include "settings/directoriessettings.h"
#include "settings/updaterconfigurationmodel.h"
#include "settings/updatessourcesettings.h"

#include "rtl/allocator.h"
#include "rtl/object_impl.h"

#include <QDir>
#include <QMetaMethod>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

// Feeds hand-made requests and model values to the update_processor functions and compares the
// resulting records field by field. For filters, the path runs from entry, which makes one request
// entry, through build, which calls buildFilters with a local type lookup and allocator, to
// valueOf, which reads the typed value back out of a filter. The settings tests change a model
// held by their fixture and then call the function under test. Two last tests look at the
// processor class itself, through its static members alone.
QString text(const oru::wstring_t& value) {
    return QString::fromUtf16(value.data(), static_cast<int>(value.size()));
}

// The three filter value descriptions, as the engine's module registers them in a run.
template <class T>
const oru::StructMetaInfo* metaOf(std::uint32_t id) {
    // Both statics exist once for each value type and last until the program ends, so pointers to
    // them stay valid in filters that outlive the call. The id is taken at the first call for a
    // type, which works because lookup pairs each type with a single id.
    static const oru::SerObjDescriptorImpl<T> descriptor;
    static const oru::StructMetaInfo meta{id, "value", sizeof(T), nullptr, &descriptor};
    return &meta;
}

// Passed to buildFilters as its source of type descriptions. An id outside these three throws
// instead of giving null, so a build that asked for a value of an unknown kind would fail rather
// than continue.
const oru::StructMetaInfo* lookup(std::uint32_t id) {
    switch (id) {
    case updater::target_filter_value_struct_id:
        return metaOf<updater::TargetFilterValue>(id);
    case updater::standard_filter_value_struct_id:
        return metaOf<updater::StandardFilterValue>(id);
    case updater::retranslation_filter_value_struct_id:
        return metaOf<updater::RetranslationFilterValue>(id);
    default:
        throw std::runtime_error("not registered");
    }
}

// Takes the values' memory straight from the C heap. Blocks from Alloc and Realloc must come back
// through Free of this class, as malloc and free belong together.
class HeapAllocator : public oru::IAllocator {
public:
    using interfaces = oru::interface_list<oru::IAllocator>;
    void* Alloc(std::size_t size) override { return std::malloc(size); }
    void* Realloc(void* block, std::size_t size) override { return std::realloc(block, size); }
    void Free(void* block) override { std::free(block); }
};

// The two vectors run in parallel: weights[i] belongs to filters[i], and an entry that is skipped
// must be absent from both.
struct Built {
    oru::types::vector_t<updater::ComponentFilter> filters;
    oru::types::vector_t<std::uint32_t> weights;
};

// Runs one build with fixed retranslation settings, so that a test needs to state only its request
// and, where they matter, the two texts.
Built build(const UpdateObjectMap& request, const QString& appText = QStringLiteral("APP"),
            const QString& language = QStringLiteral("en")) {
    // Static because the filters are returned and release their values after this function has
    // ended; the allocator must still be there then.
    static oru::AutoObjectBase<HeapAllocator> allocator;
    update_processor::FilterInput input;
    input.appText = appText;
    input.downloadLanguage = language;
    // Marks the template for retranslation values with a recognisable folder and switch, so a test
    // can tell that buildFilters starts from it and not from an empty value.
    input.retranslation.destination = u"/mirror";
    input.retranslation.retranslate = 1;
    Built built;
    update_processor::buildFilters(request, input, &lookup, &allocator, built.filters, built.weights);
    return built;
}

// The type selects the kind of filter: 0 standard, 1 retranslation, 2 target. Extra filters are
// optional and empty by default.
UpdateObject entry(const char* components, int type, int weight, const char* filters = "") {
    UpdateObject object;
    object.components = QString::fromUtf8(components);
    object.filters = QString::fromUtf8(filters);
    object.type = type;
    object.weight = weight;
    return object;
}

// The cast is unchecked. A caller must have compared ValueStructId with the id of T first, and the
// reference holds only as long as the filter keeps its value.
template <class T>
const T& valueOf(const updater::ComponentFilter& filter) {
    return *static_cast<const T*>(filter.value.get());
}

// The expected targets are W0 xor W2, cut to the low 18 bits. 1 xor 7 gives 6, two equal words
// give 0, all ones against zero give 0x3FFFF, which is 262143, and 0x00040000 has just bit 18 set
// and so gives 0.
TEST(UpdateProcessorFilters, AppTextTakesTheLanguageAndTheTargetOfTheMachineIdentifier) {
    struct Case {
        std::uint32_t w0, w2;
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        {0x00000001, 0x00000007, "ru", "App=TRP 4.1.0.474:Lang=ru:Target=6"},
        {0xFFFFFFFF, 0x00000000, "en", "App=TRP 4.1.0.474:Lang=en:Target=262143"},
        {0x12345678, 0x12345678, "", "App=TRP 4.1.0.474:Lang=:Target=0"},
        {0x00040000, 0x00000000, "de", "App=TRP 4.1.0.474:Lang=de:Target=0"}, // above 18 bits
    };
    for (const Case& c : cases) {
        std::uint8_t pcid[16] = {};
        // Stores both words with the lowest byte first, W0 at bytes 0 to 3 and W2 at bytes 8 to
        // 11: 0x12345678 becomes 78 56 34 12.
        for (int i = 0; i < 4; ++i) {
            pcid[i] = static_cast<std::uint8_t>(c.w0 >> (8 * i));
            pcid[8 + i] = static_cast<std::uint8_t>(c.w2 >> (8 * i));
        }
        pcid[4] = 0xFF; // bytes outside W0 and W2 do not count
        EXPECT_EQ(update_processor::makeAppText(QString::fromUtf8(c.language), pcid).toStdString(),
                  c.expected);
    }
}

TEST(UpdateProcessorFilters, DownloadLanguageIsTheTextBeforeTheFirstColon) {
    EXPECT_EQ(update_processor::downloadLanguage(QStringLiteral("en:de")), QStringLiteral("en"));
    EXPECT_EQ(update_processor::downloadLanguage(QStringLiteral("fr")), QStringLiteral("fr"));
    EXPECT_EQ(update_processor::downloadLanguage(QString()), QString());
    // A leading colon leaves an empty language. QString's comparison treats null and empty alike,
    // so the test does not say which of them is returned.
    EXPECT_EQ(update_processor::downloadLanguage(QStringLiteral(":x")), QString());
}

// The map key becomes the filter's index path, the entry's type chooses the value's structure, and
// the texts show which parts each kind joins.
TEST(UpdateProcessorFilters, EachKindOfEntryGivesItsFilter) {
    const QString app = QStringLiteral("App=TRP 4.1.0.474:Lang=ru:Target=6");
    struct Case {
        const char* key;
        UpdateObject object;
        bool skipped;
        // Zero means that the filter carries no value.
        std::uint32_t structId;
        const char* text;
        bool optionSet;
        std::uint8_t flagA;
    };
    // A standard text is the App text, then ":ComponentID=" with the components, then the extra
    // filters after another colon if there are some: components A with SUPD end in
    // ":ComponentID=A:SUPD". A target text is the App text alone. A retranslation text leaves the
    // App text out and ends in the download language. In these rows the option is set for the
    // target kind and for the standard entry with extra filters.
    const Case cases[] = {
        {"index/u1313g.xml", entry("Updater;TVSCRL;TRPC", 0, 1), false,
         updater::standard_filter_value_struct_id,
         "App=TRP 4.1.0.474:Lang=ru:Target=6:ComponentID=Updater;TVSCRL;TRPC", false, 1},
        {"", entry("", 2, 3), false, updater::target_filter_value_struct_id,
         "App=TRP 4.1.0.474:Lang=ru:Target=6", true, 1},
        {"index/u1901g.xml", entry("", 0, 1, "SUPD"), true, 0, "", false, 0}, // no components, kind 0
        {"index/u1901g.xml", entry("A", 0, 1, "SUPD"), false, updater::standard_filter_value_struct_id,
         "App=TRP 4.1.0.474:Lang=ru:Target=6:ComponentID=A:SUPD", true, 1},
        {"index/u0607g.xml", entry("HLE;AVS", 1, 5, "F1"), false,
         updater::retranslation_filter_value_struct_id, "ComponentID=HLE;AVS:F1:Lang=en", false, 0},
        {"index/u0607g.xml", entry("", 1, 5), true, 0, "", false, 0}, // no components, kind 1
        {"other.xml", entry("X", 7, 2), false, 0, "", false, 1},      // an unknown kind has no value
    };
    for (const Case& c : cases) {
        UpdateObjectMap request;
        request.insert(QString::fromUtf8(c.key), c.object);
        // The download language is "en" while the App text says "ru", so the expected texts show
        // which of the two a filter took.
        const Built built = build(request, app, QStringLiteral("en"));
        SCOPED_TRACE(c.key);
        // An entry without components is dropped for kinds 0 and 1, and its weight goes with it,
        // or later weights would belong to the wrong filters. The target kind needs no components.
        if (c.skipped) {
            EXPECT_EQ(built.filters.size(), 0u);
            EXPECT_EQ(built.weights.size(), 0u);
            continue;
        }
        // Both sizes must be right before element 0 is read below.
        ASSERT_EQ(built.filters.size(), 1u);
        ASSERT_EQ(built.weights.size(), 1u);
        EXPECT_EQ(built.weights[0], static_cast<std::uint32_t>(c.object.weight));
        const updater::ComponentFilter& filter = built.filters[0];
        EXPECT_EQ(text(filter.index_path), QString::fromUtf8(c.key));
        EXPECT_EQ(filter.ValueStructId(), c.structId);
        EXPECT_EQ(filter.option_set, c.optionSet);
        EXPECT_EQ(filter.option, c.optionSet ? updater::filter_option_target : 0u);
        EXPECT_EQ(filter.flag_a, c.flagA);
        EXPECT_EQ(filter.reserved_word, 0u);
        EXPECT_EQ(filter.reserved_byte, 0u);
        // Standard and target values start with the same four switches, the first off and the
        // others on.
        const std::uint8_t switches[4] = {0, 1, 1, 1};
        if (c.structId == updater::standard_filter_value_struct_id) {
            const auto& value = valueOf<updater::StandardFilterValue>(filter);
            EXPECT_EQ(text(value.text).toStdString(), c.text);
            // Copied into vectors because comparing two plain arrays would compare their addresses
            // and not their bytes.
            EXPECT_EQ(std::vector<std::uint8_t>(value.switches, value.switches + 4),
                      std::vector<std::uint8_t>(switches, switches + 4));
            EXPECT_EQ(value.own_components, 1);
            EXPECT_EQ(value.items.size(), 0u);
            EXPECT_EQ(value.retranslate, 0);
        } else if (c.structId == updater::target_filter_value_struct_id) {
            const auto& value = valueOf<updater::TargetFilterValue>(filter);
            EXPECT_EQ(text(value.text).toStdString(), c.text);
            EXPECT_EQ(std::vector<std::uint8_t>(value.switches, value.switches + 4),
                      std::vector<std::uint8_t>(switches, switches + 4));
            EXPECT_EQ(value.target_kind, 1u);
        } else if (c.structId == updater::retranslation_filter_value_struct_id) {
            const auto& value = valueOf<updater::RetranslationFilterValue>(filter);
            EXPECT_EQ(text(value.text).toStdString(), c.text);
            EXPECT_EQ(text(value.destination), QStringLiteral("/mirror")); // the template's fields stay
            EXPECT_EQ(value.retranslate, 1);
        }
    }
}

// The map holds two entries under index/u1313g.xml, and both must come out. The empty key is
// inserted last but sorts first.
TEST(UpdateProcessorFilters, KeysGoInAscendingOrderAndEntriesOfAKeyInTheMapsOrder) {
    UpdateObjectMap request;
    request.insert(QStringLiteral("index/u1313g.xml"), entry("B", 0, 2));
    request.insert(QStringLiteral("index/u0607g.xml"), entry("A", 1, 1));
    request.insert(QStringLiteral("index/u1313g.xml"), entry("C", 0, 3));
    request.insert(QStringLiteral(""), entry("", 2, 4));
    const Built built = build(request);
    std::vector<QString> order;
    for (const updater::ComponentFilter& filter : built.filters)
        order.push_back(text(filter.index_path));
    // Read from the map's own iteration, so the test demands the same order as the map without
    // fixing whether B or C comes first. The four weights differ, which tells apart the two
    // entries that share a path.
    std::vector<std::uint32_t> expectedWeights;
    for (auto it = request.constBegin(); it != request.constEnd(); ++it)
        expectedWeights.push_back(static_cast<std::uint32_t>(it.value().weight));
    EXPECT_EQ(order,
              (std::vector<QString>{QString(), QStringLiteral("index/u0607g.xml"),
                                    QStringLiteral("index/u1313g.xml"), QStringLiteral("index/u1313g.xml")}));
    EXPECT_EQ(std::vector<std::uint32_t>(built.weights.begin(), built.weights.end()), expectedWeights);
}

// An exception from the lookup must leave buildFilters and not be swallowed. The entry has
// components and kind 0, so it is not skipped and the build has to ask for a value type.
TEST(UpdateProcessorFilters, AValueWhoseTypeIsNotRegisteredFailsTheBuild) {
    UpdateObjectMap request;
    request.insert(QStringLiteral("k"), entry("A", 0, 1));
    update_processor::FilterInput input;
    oru::types::vector_t<updater::ComponentFilter> filters;
    oru::types::vector_t<std::uint32_t> weights;
    oru::AutoObjectBase<HeapAllocator> allocator;
    EXPECT_THROW(update_processor::buildFilters(
                     request, input,
                     [](std::uint32_t) -> const oru::StructMetaInfo* { throw std::runtime_error("x"); },
                     &allocator, filters, weights),
                 std::runtime_error);
}

class UpdateProcessorSettingsTest : public ::testing::Test {
protected:
    // Declared first because the three references below are initialised from it; members are
    // constructed in the order of their declaration.
    UpdaterConfigurationModel model;
    ConnectionSettings& connection = *model.connectionSettings();
    DirectoriesSettings& directories = *model.directoriesSettings();
    UpdatesSourceSettings& sources = *model.updatesSourceSettings();
};

// These values come without a model. The percent names are still unexpanded here, and the single
// source, the flags, the timeout and the temp folder are replaced later by applySources and
// applyBackupAndTemp.
TEST_F(UpdateProcessorSettingsTest, DefaultsOfTheUpdater) {
    const updater::UpdaterSettings settings = update_processor::makeUpdaterSettings();
    ASSERT_EQ(settings.sources.size(), 1u);
    EXPECT_EQ(settings.sources[0].kind, 2u);
    EXPECT_TRUE(settings.sources[0].location.empty());
    EXPECT_TRUE(settings.sources[0].subfolder.empty());
    EXPECT_FALSE(settings.sources[0].use_proxy);
    EXPECT_EQ(settings.flags, 0u);
    EXPECT_EQ(text(settings.base_folder), QStringLiteral("%BaseFolder%"));
    EXPECT_EQ(text(settings.data_folder), QStringLiteral("%DataFolder%"));
    EXPECT_EQ(text(settings.temp_folder), QStringLiteral("%DataFolder%/temp/"));
    EXPECT_TRUE(settings.backup_folder.empty() && settings.text5.empty() && settings.text8.empty());
    EXPECT_EQ(text(settings.index_path), QStringLiteral("index/u1313g.xml"));
    EXPECT_EQ(text(settings.update_config_path), QStringLiteral("updates/upd/updcfg2.xml"));
    EXPECT_EQ(settings.connection_timeout, 0u);
    EXPECT_EQ(settings.word13, 257u);
    EXPECT_TRUE(settings.text9.empty() && settings.text10.empty());
    EXPECT_EQ(settings.word15, 0u);
}

// A custom source of kind 3 is used when it is chosen and its path is not empty. Kind 7 is added
// when the model asks for it, or when there would be no source otherwise: a chosen custom source
// with an empty path ends as kind 7 alone.
TEST_F(UpdateProcessorSettingsTest, SourcesOfARun) {
    struct Case {
        bool custom;
        const char* path;
        bool tlab;
        std::vector<std::uint32_t> kinds;
    };
    const Case cases[] = {
        {true, "/src", false, {3}},  {true, "/src", true, {3, 7}}, {true, "", false, {7}},
        {false, "/src", false, {7}}, {false, "", true, {7}},
    };
    for (const Case& c : cases) {
        sources.SourceCustom()->setValue(c.custom);
        sources.SourceCustomPath()->setValue(QString::fromUtf8(c.path));
        sources.SourceTlabServer()->setValue(c.tlab);
        connection.UseProxyServer()->setValue(true);
        connection.TimeoutConnection()->setValue(17);
        // Starts from fresh defaults, which hold one source of kind 2. No expected list contains a
        // 2, so applySources has to drop that source and not add to it.
        updater::UpdaterSettings settings = update_processor::makeUpdaterSettings();
        update_processor::applySources(settings, model);
        EXPECT_EQ(settings.flags, 7u);
        EXPECT_EQ(settings.connection_timeout, 17u);
        std::vector<std::uint32_t> kinds;
        for (const updater::UpdateSource& source : settings.sources) {
            kinds.push_back(source.kind);
            EXPECT_EQ(text(source.subfolder), QStringLiteral("diffs/"));
            EXPECT_TRUE(source.use_proxy);
            // The custom path belongs to kind 3 alone. A source of kind 7 has an empty location
            // even when the model holds a path.
            EXPECT_EQ(text(source.location), source.kind == 3 ? QString::fromUtf8(c.path) : QString());
        }
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST_F(UpdateProcessorSettingsTest, FoldersFollowTheCustomFolderChoice) {
    directories.MoveToCustomFolder()->setValue(true);
    directories.TempFolder()->setValue(QStringLiteral("/custom/temp"));
    directories.UpdatesFolder()->setValue(QStringLiteral("/custom/mirror"));
    connection.DownloadPatches()->setValue(true);
    connection.RetranslateDiffs()->setValue(true);
    // Begins without the defaults of makeUpdaterSettings, so the folders checked below come from
    // applyBackupAndTemp alone.
    updater::UpdaterSettings settings;
    update_processor::applyBackupAndTemp(settings, model);
    EXPECT_EQ(text(settings.backup_folder), QStringLiteral("%ProductFolder%/Backup"));
    // The custom temp folder is taken as it stands, while the updates folder below gets "/Updates"
    // added to it.
    EXPECT_EQ(text(settings.temp_folder), QStringLiteral("/custom/temp"));
    updater::RetranslationFilterValue value = update_processor::prepareRetranslationFilter(model);
    EXPECT_EQ(text(value.destination), QStringLiteral("/custom/mirror/Updates")); // UpdatesFolder's rule
    // The text stays empty in the template because buildFilters writes it for each retranslation
    // entry.
    EXPECT_TRUE(value.text.empty());
    EXPECT_EQ(std::vector<int>(value.switches, value.switches + 4), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(value.own_components, 0);
    EXPECT_EQ(value.retranslate, 1);
    EXPECT_EQ(value.retranslate_diffs, 1);
    EXPECT_EQ(std::vector<std::uint32_t>({value.word1, value.word2, value.word3}),
              (std::vector<std::uint32_t>{42, 0, 4096}));

    // The custom paths remain in the model; switching the choice off is enough to go back to
    // folders under the current directory. With both patch options off, the last switch and
    // retranslate_diffs turn from 1 to 0.
    directories.MoveToCustomFolder()->setValue(false);
    connection.DownloadPatches()->setValue(false);
    connection.RetranslateDiffs()->setValue(false);
    // Works on the same settings again, so the earlier custom temp folder has to be overwritten.
    update_processor::applyBackupAndTemp(settings, model);
    EXPECT_EQ(text(settings.temp_folder), QDir::currentPath() + QStringLiteral("/Temp"));
    value = update_processor::prepareRetranslationFilter(model);
    EXPECT_EQ(text(value.destination), QDir::currentPath() + QStringLiteral("/Updates"));
    EXPECT_EQ(value.switches[3], 0);
    EXPECT_EQ(value.retranslate_diffs, 0);
}

// The mode is 0 without a proxy, 3 with automatic detection and 1 otherwise. Address and port do
// not depend on the mode: they are filled exactly when specified settings are chosen, as the first
// row shows with mode 0 and an address.
TEST_F(UpdateProcessorSettingsTest, ProxyRecordModesAddressAndFlags) {
    struct Case {
        bool use, automatic, specified, bypass;
        std::uint32_t mode;
    };
    const Case cases[] = {
        {false, true, true, false, 0}, // no proxy: mode 0, the address is still filled
        {true, true, false, false, 3},
        {true, false, true, true, 1},
        {true, false, false, false, 1},
    };
    connection.AddressProxyServer()->setValue(QStringLiteral("proxy.example"));
    // 0x13128 is 78120, more than the 65535 a 16-bit port can hold. What remains is 78120 - 65536
    // = 12584, which is 0x3128.
    connection.PortProxyServer()->setValue(0x13128); // the low 16 bits: 0x3128
    for (const Case& c : cases) {
        connection.UseProxyServer()->setValue(c.use);
        connection.AutomaticallyDetectProxyServerSettings()->setValue(c.automatic);
        connection.UseSpecifiedProxyServerSettings()->setValue(c.specified);
        connection.ByPassProxyServer()->setValue(c.bypass);
        // A new record for each case, so an address from an earlier case cannot hide one that was
        // not written.
        updater::ProxySettingsRecord record;
        update_processor::fillProxyRecord(record, model);
        EXPECT_EQ(record.mode, c.mode);
        EXPECT_EQ(text(record.address), c.specified ? QStringLiteral("proxy.example") : QString());
        EXPECT_EQ(record.port, c.specified ? 0x3128 : 0);
        // The sense is reversed: bypassing the proxy for local addresses in the model means 0 in
        // the record.
        EXPECT_EQ(record.proxy_local_addresses, c.bypass ? 0 : 1);
        EXPECT_EQ(record.reserved1, 0u);
        EXPECT_EQ(record.reserved2, 1u);
        EXPECT_EQ(record.reserved3, 1u);
        EXPECT_EQ(record.reserved4, 0u);
        EXPECT_EQ(std::vector<std::uint32_t>({record.timeout1, record.timeout2, record.timeout3}),
                  (std::vector<std::uint32_t>(3, 300000)));
        EXPECT_TRUE(record.text1.empty() && record.text2.empty());
        EXPECT_TRUE(record.user_name.value.empty() && record.password.value.empty());
    }
}

// The warning is looked at first and replaces both a success and a failure text. Without it, 0 and
// 1 have fixed texts, and the negative results return the task's own text: -6 gives the source
// message unless a new format was detected.
TEST(UpdateProcessorResult, TextsOfARunsEnd) {
    struct Case {
        std::int32_t result;
        const char* taskText;
        bool warning;
        const char* expected;
    };
    const Case cases[] = {
        {0, "", false, "Retranslation successful"},
        {1, "", false, "All files are up-to-date"},
        {0, "", true, "New bases description detected. Please, update you version of Replivo"},
        {-6, "Update source is not available", true,
         "New bases description detected. Please, update you version of Replivo"},
        {-6, "Update source is not available", false, "Update source is not available"},
        {-5, "Failed", false, "Failed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            UpdateProcessor::resultText(c.result, QString::fromUtf8(c.taskText), c.warning).toStdString(),
            c.expected);
}

// The list fixes names, parameter types, return types and order at once, so adding, removing or
// moving a signal or slot makes this test fail.
TEST(UpdateProcessorMetaObject, HoldsTheEightSignalsThenTheEightSlotsInOrder) {
    const QMetaObject& meta = UpdateProcessor::staticMetaObject;
    std::vector<std::string> methods;
    // Starting at methodOffset leaves out the methods inherited from QObject, whose number is not
    // this class's concern.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // What is not a signal is labelled a slot. Signatures are in Qt's normalized form, where a
        // const reference parameter appears as the plain type, and overloads are separate entries,
        // which is why updateFinished occurs twice.
        methods.push_back((method.methodType() == QMetaMethod::Signal ? "signal " : "slot ") +
                          std::string(method.typeName()) + " " + method.methodSignature().toStdString());
    }
    EXPECT_EQ(methods, (std::vector<std::string>{
                           "signal void updateStarted()",
                           "signal void updateFinished()",
                           "signal void updateFinished(int)",
                           "signal void updateFinishedWithError(QString)",
                           "signal void changePercent(int)",
                           "signal void shedulerChanged()",
                           "signal void registerAgreementsInfoFailed()",
                           "signal void updateJournalEvent(QString)",
                           "slot void stop()",
                           "slot void startLoading(UpdateObjectMap)",
                           "slot void setTrpcLastUpdateDate(uint)",
                           "slot uint getTrpcLastUpdateDate()",
                           "slot void setAgreementManagerTaskStopTime()",
                           "slot void shutdown()",
                           "slot void setNewFormatDetectionWarning()",
                           "slot oru::IServiceLocator* GetServiceLocator()",
                       }));
    // The lookup gives -1 when nothing matches. Qt records a constructor only if it is marked
    // invokable, and the text must be in normalized form, without spaces after the commas.
    EXPECT_GE(meta.indexOfConstructor("UpdateProcessor(IUpdaterConfigurationModel*,QPlimbContainer*,"
                                      "IReportsManager*,ILocalizationManager*)"),
              0);
}

} // namespace
