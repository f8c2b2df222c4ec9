// The console's agreement questions: the EULA and the privacy policy must be accepted, the Orv answer must
// be known; what neither the agreements record nor the options answer is asked on the console.
#include "updaterconsolepresenter.h"

#include "anytag.h"
#include "consoleoutput.h"

#include "ireplivo_agreements.h"
#include "platform/file_time.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "rtl/exceptions.h"
#include "rtl/objptr.h"
#include "rtl/service_locator.h"
#include "settings/agreementsettings.h"
#include "settings/bindablebool.h"
#include "settings/iconfigurationfilemanager.h"
#include "settings/inifile.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "updateprocessor/iupdateprocessor.h"

#include <QTextStream>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr const char* sourceFile = "updaterconsolepresenter";

const QString eulaQuestion =
    QStringLiteral("Do you agree with EULA (to read about EULA see file \"license.txt\")? y/n\n");
const QString privacyPolicyQuestion = QStringLiteral(
    "Do you agree with Privacy Policy (to read about Privacy Policy see file \"license.txt\")? y/n\n");
const QString orvQuestion = QStringLiteral(
    "Do you agree to send ORV statistics (to read about ORV statistics see file \"orv.txt\")? y/n\n");

// Writes the question to standard output (also in silent mode) and reads the next word of the input:
// yes when, lower-cased, it begins with "y"; an empty word (end of input) is no.
bool ask(QTextStream& input, const QString& question) {
    writeConsoleText(stdout, question);
    QString word;
    input >> word;
    return word.toLower().startsWith(QLatin1Char('y'));
}

// Decision: the Orv setting "holds no value" exactly when the settings file lacks its key (the
// agreement group has no factory default, and a bindable value cannot be empty), so the file is asked.
bool orvSettingHoldsValue(const QString& configurationFileName) {
    IniFile settings;
    settings.load(configurationFileName);
    return settings.contains(QStringLiteral("AgreementSettings/AgreedWithOrv"));
}

} // namespace

void UpdaterConsolePresenter::askAgreements(IUpdaterConfigurationModel* model, IUpdateProcessor* processor) {
    QTextStream input(stdin, QIODevice::ReadOnly);
    oru::objptr_t<IReplivoAgreements> agreements;
    oru::CheckSystemResult(sourceFile, __LINE__,
                           oru::GetInterface(processor->GetServiceLocator(), 0, agreements),
                           u"Can't access agreements");

    bool eula = false;
    oru::CheckSystemResult(sourceFile, __LINE__, agreements->GetEula(&eula),
                           u"Can't get eula acceptance fact");
    if (!eula) {
        if (!m_acceptEula.value_or(false) && !ask(input, eulaQuestion))
            throw std::runtime_error("User must accept EULA");
        const std::uint64_t now = platform::system_time_as_file_time();
        oru::CheckSystemResult(sourceFile, __LINE__, agreements->SetEula(true),
                               u"Can't set eula agreement fact");
        oru::CheckSystemResult(sourceFile, __LINE__, agreements->SetEulaAcceptanceTime(now),
                               u"Can't set eula acceptance time");
    }

    bool privacyPolicy = false;
    oru::CheckSystemResult(sourceFile, __LINE__, agreements->GetPrivacyPolicy(&privacyPolicy),
                           u"Can't get privacy policy acceptance fact");
    if (!privacyPolicy) {
        if (!m_acceptPrivacyPolicy.value_or(false) && !ask(input, privacyPolicyQuestion))
            throw std::runtime_error("User must accept Privacy Policy");
        oru::CheckSystemResult(sourceFile, __LINE__, agreements->SetPrivacyPolicy(true),
                               u"Can't set privacy policy acceptance");
    }

    BindableBool* setting = model->agreementSettings()->AgreedWithOrv();
    bool answer = false;
    if (m_orvAnswer || !orvSettingHoldsValue(m_configurationFileName)) {
        answer = m_orvAnswer ? *m_orvAnswer : ask(input, orvQuestion);
        setting->storeValue(QVariant(answer));
        setting->notify();
        QPlimbPointer<IConfigurationFileManager> manager(m_container, anyTag());
        manager->saveGroup(model->agreementSettings(), m_configurationFileName);
    } else {
        answer = setting->value();
    }

    bool orv = false;
    oru::CheckSystemResult(sourceFile, __LINE__, agreements->GetOrv(&orv), u"Can't get orv agreement");
    if (orv != answer) {
        oru::CheckSystemResult(sourceFile, __LINE__, agreements->SetOrv(answer), u"Can't set orv agreement");
        oru::CheckSystemResult(sourceFile, __LINE__, agreements->SetOrvWasSet(true),
                               u"Can't set the fact that orv agreement was set");
        const std::uint64_t now = platform::system_time_as_file_time();
        oru::CheckSystemResult(sourceFile, __LINE__, agreements->SetOrvFactChangeTime(now),
                               u"Can't set the orv fact change time");
    }
}
