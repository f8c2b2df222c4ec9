// A request that maps to no index file: the console says so and starts nothing. The real update-object
// manager always adds the target entry, so this takes a manager that builds an empty map, in-process.
#include "fakeagreements.h"
#include "fakeupdateprocessor.h"
#include "runconsole.h"
#include "runrecord.h"

#include "corecomposition.h"
#include "qplimbcontainer.h"
#include "settings/configurationfilemanager.h"
#include "settings/defaultsettings.h"
#include "settings/iconfigurationfilemanager.h"
#include "settings/idefaultsettings.h"
#include "settings/updaterconfigurationmodel.h"
#include "updateobjects/iupdateobjectmanager.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the real console entry point, runConsole, in this process on a container in which two parts
// are replaced: the object manager, whose request is empty, and the processor, which only counts
// calls to startLoading. The test then judges the run by its whole standard output, its return
// value and that count.
class EmptyObjectManager : public IUpdateObjectManager {
    Q_OBJECT
public:
    Q_INVOKABLE EmptyObjectManager() = default;
    UpdateObjectMap build(LoadingStructures) override { return {}; }
};

class CountingProcessor : public StubUpdateProcessor {
    Q_OBJECT
public:
    Q_INVOKABLE CountingProcessor() = default;
    void startLoading(UpdateObjectMap) override { ++starts; }
    oru::IServiceLocator* GetServiceLocator() override { return &locator; }

    // Static because the container builds the processor from its type, so the test holds no
    // pointer to read a member through.
    static int starts;
    // Keep this order: agreements takes the address of record, and locator that of agreements.
    // Members are destroyed in reverse, so neither pointer outlives its target.
    RunRecord record{QString()};
    FakeAgreements agreements{QString(), QString(), &record};
    AgreementsLocator locator{&agreements};
};

int CountingProcessor::starts = 0;

} // namespace

TEST(EmptyRequestTest, NothingToDownloadIsSaidAndNothingStarts) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("HOME", home.path().toLocal8Bit());
    int argc = 1;
    char name[] = "console_tests";
    char* args[] = {name, nullptr};
    QCoreApplication application(argc, args);

    const QString settings = home.filePath(QStringLiteral("c.ini"));
    QFile file(settings);
    // Opening for writing creates the file, and empty is enough; with no file the console would
    // stop at "Configuration file not found".
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QPlimbContainer container;
    container.registerInstance<QPlimbContainer, QPlimbContainer>(&container, QString());
    container.registerType<IUpdaterConfigurationModel, UpdaterConfigurationModel>(
        Lifestyle(LifestyleSingleton));
    registerReportsAndCatalogue(container);
    container.registerType<IUpdateObjectManager, EmptyObjectManager>();
    container.registerType<IUpdateProcessor, CountingProcessor>(Lifestyle(LifestyleSingleton));
    container.registerType<IConfigurationFileManager, ConfigurationFileManager>();
    registerOwnedInstance<IDefaultSettings>(container, std::make_unique<DefaultSettings>(), QString());

    // The accept and decline options answer the agreement questions in advance, so the run doesn't
    // wait on standard input.
    std::vector<std::string> arguments = {"console",     "-update",
                                          "-accepteula", "-acceptprivacypolicy",
                                          "-declineorv", "-c=" + settings.toStdString()};
    // These pointers lead into the strings of arguments, which must stay unchanged until
    // runConsole returns.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    testing::internal::CaptureStdout();
    const int result = runConsole(static_cast<int>(argv.size()), argv.data(), container);
    // An exact match, so a "Downloading started" line would fail too.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "There are no products selected for download. \n");
    // The plain return value; as a process exit status, -3 would read 253.
    EXPECT_EQ(result, -3);
    EXPECT_EQ(CountingProcessor::starts, 0);
}

#include "emptyrequest_test.moc"
