// The console's options: parsing them into the presenter's fields and the settings model, pointing the
// reports manager at its files, and the journal's start line.
#include "updaterconsolepresenter.h"

#include "anytag.h"
#include "commandline/commandline.h"
#include "commandline/commandlineoption.h"
#include "commandline/helpoption.h"
#include "commandline/qthelphasprintedex.h"
#include "optionvisitors.h"

#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "reports/ireportsmanager.h"
#include "settings/additionalsettings.h"
#include "settings/bindablebool.h"
#include "settings/bindablestring.h"
#include "settings/connectionsettings.h"
#include "settings/iconfigurationfilemanager.h"
#include "settings/idefaultsettings.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/reportsettings.h"
#include "settings/sensitiveconnectionsettings.h"
#include "settings/settingsfile.h"
#include "updateobjects/updateobjectmanager.h"
#include "updateprocessor/iupdateprocessor.h"

#include <QDir>

#include <cstdlib>

namespace {

// Both the option's definition and maskedArguments use this one name, so renaming the option
// cannot leave its password unmasked in the journal line.
const QString proxyPasswordName = QStringLiteral("proxy_password");
const QString passwordMask = QStringLiteral("********");

// Stores the value directly and then notifies, also when it did not change.
void overrideValue(BindableBool* value, bool given) {
    value->storeValue(QVariant(given));
    value->notify();
}

// The option's value split at "," with empty parts kept.
QStringList listValue(const CommandLineOption& option) {
    // "a,,b" gives the three parts "a", "" and "b". An empty text gives one empty part, so the
    // returned list has at least one entry.
    return option.value().toString().split(QLatin1Char(','), Qt::KeepEmptyParts);
}

// The arguments with the value of every "-proxy_password" replaced by the mask, whether it follows "="
// or stands in the next argument. The first argument (the program path) is never an option.
QStringList maskedArguments(int argc, char** argv) {
    // The masking edits this list of copies; argv itself stays as it was given.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    for (int i = 1; i < arguments.size(); ++i) {
        QString key;
        QString value;
        bool hasValue = false;
        // Arguments that are not options, and options with another name, stay as they are.
        if (!CommandLine::splitArgument(arguments.at(i), &key, &value, &hasValue) || key != proxyPasswordName)
            continue;
        // With "=" the argument is rebuilt from its key and the mask. Otherwise the next argument
        // is masked, and the extra increment steps over it so that it is not examined as an option
        // itself. A trailing option without a value has nothing to mask.
        if (hasValue)
            arguments[i] = QStringLiteral("-") + key + QStringLiteral("=") + passwordMask;
        else if (i + 1 < arguments.size())
            arguments[++i] = passwordMask;
    }
    return arguments;
}

} // namespace

// The options are locals that both command lines hold by pointer, so whatever the rest of the run
// needs has to be copied into members or the settings model before this returns. The order is
// fixed: parse, fill the fields, load the settings file, override settings, configure the reports,
// then log.
void UpdaterConsolePresenter::parseCommandLine(int argc, char** argv) {
    using Flags = QList<QChar>;
    // In these definitions the flag after the description is true exactly for the options whose
    // value is read below: configuration, proxy_login, proxy_password, compid and applst. The
    // first list holds the one-letter forms, and the options with an empty one have only their
    // long name.
    CommandLineOption update(Flags{QLatin1Char('u')}, {QStringLiteral("update")},
                             QStringLiteral("Perform update"), false, m_performUpdateVisitor);
    CommandLineOption configuration(
        Flags{QLatin1Char('c'), QLatin1Char('o')}, {QStringLiteral("configuration")},
        QStringLiteral("Set configuration file name. By default using updater.ini"), true,
        m_configurationFileNameVisitor);
    CommandLineOption trace(Flags{QLatin1Char('t')}, {QStringLiteral("trace")}, QString(), false,
                            m_traceFileVisitor);
    CommandLineOption dump(Flags{QLatin1Char('d')}, {QStringLiteral("dump")},
                           QStringLiteral("Set dump enabled"), false, m_dumpVisitor);
    CommandLineOption silent(Flags{QLatin1Char('s')}, {QStringLiteral("silent")},
                             QStringLiteral("Set silent mode (no messages)"), false, m_silentVisitor);
    CommandLineOption report(Flags{QLatin1Char('r')}, {QStringLiteral("report")},
                             QStringLiteral("Enable report"), false, m_reportFileVisitor);
    CommandLineOption acceptEula({}, {QStringLiteral("accepteula")}, QStringLiteral("Accept EULA"), false);
    CommandLineOption acceptPrivacyPolicy({}, {QStringLiteral("acceptprivacypolicy")},
                                          QStringLiteral("Accept Privacy Policy"), false);
    CommandLineOption acceptOrv({}, {QStringLiteral("acceptorv")}, QStringLiteral("Accept ORV"), false);
    CommandLineOption declineOrv({}, {QStringLiteral("declineorv")}, QStringLiteral("Decline ORV"), false);
    CommandLineOption proxyLogin({}, {QStringLiteral("proxy_login")}, QStringLiteral("Proxy login"), true);
    CommandLineOption proxyPassword({}, {proxyPasswordName}, QStringLiteral("Proxy password"), true);
    CommandLineOption tlshell({}, {QStringLiteral("tlshell")}, QStringLiteral("Runned from tlshell"), false);
    CommandLineOption compid(
        {}, {QStringLiteral("compid")},
        QStringLiteral("Set list of additional components to download during bases retranslation"), true);
    CommandLineOption rUpdater({}, {QStringLiteral("r_updater")},
                               QStringLiteral("Use updater index tree to download additional components"),
                               false);
    CommandLineOption r0607({}, {QStringLiteral("r_0607")},
                            QStringLiteral("Use 0607 index tree to download additional components"), false);
    CommandLineOption r1313({}, {QStringLiteral("r_1313")},
                            QStringLiteral("Use 1313 index tree to download additional components"), false);
    CommandLineOption applst(
        {}, {QStringLiteral("applst")},
        QStringLiteral("Set list of application filters (App) to download bases for during retranslation"),
        true);
    CommandLineOption aes256({}, {QStringLiteral("aes256")},
                             QStringLiteral("Retranslate bases by App filter only for AES-256 builds"),
                             false);

    // The first command line only carries the help's listing; the second is the one parsed.
    CommandLine listing(argc, argv);
    HelpOption help(Flags{QLatin1Char('h')}, {QStringLiteral("help")}, QStringLiteral("Print this help."),
                    &listing,
                    {QStringLiteral("Replivo 4.1.0.474 console version"),
                     QStringLiteral("Usage: replivo-console [<key>[=<value] [<key>...]]")});
    // The help is itself one of the listed options, so it has to be constructed with the listing's
    // address before the listing is filled.
    const QList<CommandLineOption*> listed = {&update,    &configuration, &trace,      &dump,
                                              &silent,    &report,        &acceptEula, &acceptPrivacyPolicy,
                                              &acceptOrv, &declineOrv,    &proxyLogin, &proxyPassword,
                                              &help};
    for (CommandLineOption* option : listed)
        listing.addOption(option);

    CommandLine commandLine(argc, argv);
    for (CommandLineOption* option : listed)
        commandLine.addOption(option);
    // These seven are parsed like the others but are not added to the listing, so the printed help
    // does not mention them.
    for (CommandLineOption* option : {&tlshell, &compid, &rUpdater, &r0607, &r1313, &applst, &aes256})
        commandLine.addOption(option);

    // Without arguments nothing is parsed, update counts as missing and the help is printed below.
    if (argc > 1) {
        try {
            commandLine.parse();
        } catch (const QtHelpHasPrintedEx&) {
            // std::exit does not unwind the stack, so nothing after this call runs in the callers,
            // including their cleanup of local objects. Other exceptions from parse pass on to
            // runConsole.
            std::exit(-1);
        }
    }

    // Returning here leaves m_performUpdate false and the configuration name as the constructor
    // set it, even if the configuration option was given. No settings are loaded and no start line
    // is logged.
    if (!update.isPresent() || (acceptOrv.isPresent() && declineOrv.isPresent())) {
        help.print();
        return;
    }

    m_runFromTlshell = tlshell.isPresent();
    // The answers are optional values: one that stays unset means that the command line gave none.
    // The EULA and privacy options can only set true, while Orv can also be set to false. Both Orv
    // options together were already turned away above.
    if (acceptEula.isPresent())
        m_acceptEula = true;
    if (acceptPrivacyPolicy.isPresent())
        m_acceptPrivacyPolicy = true;
    if (acceptOrv.isPresent())
        m_orvAnswer = true;
    else if (declineOrv.isPresent())
        m_orvAnswer = false;
    // Without the option the path chosen in the constructor stays.
    if (configuration.isPresent())
        m_configurationFileName = configuration.value().toString();
    m_performUpdate = true;

    // The component list is stored once for each index tree asked for, under key 0 for r_updater,
    // 1 for r_0607 and 2 for r_1313. With compid "A,B", r_updater and r_1313 the map is 0 to [A,
    // B] and 2 to [A, B]. A compid without any of the three leaves the map empty and counts as not
    // given, and the three have no effect without compid.
    bool treesGiven = false;
    if (compid.isPresent()) {
        const QStringList components = listValue(compid);
        QMap<int, QStringList> trees;
        if (!components.isEmpty()) {
            if (rUpdater.isPresent())
                trees.insert(0, components);
            if (r0607.isPresent())
                trees.insert(1, components);
            if (r1313.isPresent())
                trees.insert(2, components);
        }
        if (!trees.isEmpty()) {
            m_indexTreeComponents = trees;
            treesGiven = true;
        }
    }
    // aes256 is looked at only together with applst; alone it changes nothing.
    bool filtersGiven = false;
    if (applst.isPresent()) {
        const QStringList filters = listValue(applst);
        if (!filters.isEmpty()) {
            m_appFilters = filters;
            filtersGiven = true;
            if (aes256.isPresent())
                m_aes256Only = true;
        }
    }
    // Naming components for a tree, or filters, replaces the standard components rather than
    // adding to them. Either one is enough.
    if (treesGiven || filtersGiven)
        m_addStandardComponents = false;

    // The settings named by the options; resolving the processor constructs it.
    m_silentMode = silent.isPresent();
    {
        // The processor is needed this early because loading the settings file takes its service
        // locator.
        QPlimbPointer<IUpdaterConfigurationModel> model(m_container, anyTag());
        QPlimbPointer<IDefaultSettings> defaults(m_container, anyTag());
        QPlimbPointer<IConfigurationFileManager> manager(m_container, anyTag());
        QPlimbPointer<IUpdateProcessor> processor(m_container, anyTag());
        loadSettingsFile(manager.data(), model.data(), m_configurationFileName, defaults.data(),
                         processor->GetServiceLocator());
    }

    // Reading the values of absent options is harmless to the result, since they are passed on
    // only when both proxy options are present. A login without a password, or the reverse, is
    // ignored.
    const QString login = proxyLogin.value().toString();
    const QString password = proxyPassword.value().toString();
    const bool proxyGiven = proxyLogin.isPresent() && proxyPassword.isPresent();
    // This has to come after loadSettingsFile, so that the options win over the values from the
    // file.
    applyOptionOverrides(trace.isPresent(), dump.isPresent(), report.isPresent(),
                         proxyGiven ? &login : nullptr, proxyGiven ? &password : nullptr);

    // configureReports reads the trace and report settings from the model, so it has to follow the
    // overrides. The start line comes last, when the trace file name and the journal switch are
    // set.
    configureReports();
    logStartParameters(argc, argv);
}

// The three switches override in both directions: an absent option stores false. If the file turns
// crash dumps on and dump is not given, they are off for this run. The proxy settings, in
// contrast, are touched only when both texts are passed.
void UpdaterConsolePresenter::applyOptionOverrides(bool trace, bool dump, bool report,
                                                   const QString* proxyLogin, const QString* proxyPassword) {
    // In a run from tlshell the trace setting of the file stays in force, whether or not trace was
    // given.
    if (!m_runFromTlshell)
        overrideValue(m_model->additionalSettings()->TurnTrace(), trace);
    overrideValue(m_model->additionalSettings()->CreateCrashDumpFile(), dump);
    overrideValue(m_model->reportSettings()->SaveReportsToFile(), report);
    if (proxyLogin && proxyPassword) {
        ConnectionSettings* connection = m_model->connectionSettings();
        // The credentials are stored together with the three switches that turn on the proxy, its
        // authentication and the use of the specified server, so the file need not have enabled
        // any of them.
        overrideValue(connection->UseProxyServer(), true);
        overrideValue(connection->UseAuthenticationProxyServer(), true);
        overrideValue(connection->UseSpecifiedProxyServerSettings(), true);
        m_model->sensitiveConnectionSettings()->UserNameProxyServer()->setValue(*proxyLogin);
        m_model->sensitiveConnectionSettings()->PasswordProxyServer()->setValue(*proxyPassword);
    }
}

void UpdaterConsolePresenter::configureReports() {
    // The folder is the process's current one at the time of this call, not that of the program or
    // the settings file.
    m_reportsManager->setTraceFileName(QDir::currentPath() + QStringLiteral("/trace.log"));
    // The settings are read once here; a later change in the model is not passed on by this
    // method. The report file name is handed over even when saving reports is off.
    m_reportsManager->setJournalEnabled(m_model->additionalSettings()->TurnTrace()->value());
    m_reportsManager->setReportFileName(m_model->reportSettings()->ReportFileName()->value());
}

void UpdaterConsolePresenter::logStartParameters(int argc, char** argv) {
    IReportsManager* reportsManager = m_container->resolve<IReportsManager>(anyTag());
    // The program path is part of the text. "prog -update -proxy_password x" is logged as "prog
    // -update -proxy_password ********".
    const QString parameters = maskedArguments(argc, argv).join(QLatin1Char(' '));
    UpdateObjectManager::logLine(reportsManager,
                                 QStringLiteral("Running TRP with parameters: '%1' ...").arg(parameters),
                                 QStringLiteral("rp"));
}
