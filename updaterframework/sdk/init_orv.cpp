/*
 * Prepares a locator for the Orv client in three stages: framework variables, constructor callers
 * for the client's classes, and one request that makes the locator create the client. SetUpOrv
 * runs them in this order so that variables and settings are in place before the client exists.
 * The variables come from a table whose one entry without a value is filled from the machine
 * identifier. Failures in the first two stages raise, except for a class that is not found, while
 * the outcome of the last request is only traced.
 */
#include "init_orv.h"

#include "ireplivo_bl_globals.h"
#include "ireplivo_ext_environment.h"

#include "orv/orv_client.h"
#include "rtl/exceptions.h"
#include "rtl/objptr.h"
#include "rtl/service_locator.h"
#include "util/constructor_caller.h"
#include "util/trace_line.h"

#include <string>

namespace {

constexpr const char* source_unit = "init_orv";

// A constructor caller's registration. Decision: 0x8000004c "Not found" (the manifest names no service
// of the class: no Orv component) is no failure, so that the set-up goes on and only the wake-up
// traces that the client cannot be had; every other failure raises.
void CheckCaller(oru::ResultCode rc, std::int32_t line, const char16_t* text) {
    if (rc != oru::codes::not_found)
        oru::CheckSystemResult(source_unit, line, rc, text);
}

void PutNumber(oru::trace::TraceLine& line, long long value) {
    // The temporary string lives until the end of the full expression, so its characters stay
    // valid for the whole PutText call.
    oru::trace::PutText(line, std::to_string(value).c_str());
}

} // namespace

// A null value marks the entry that AddOrvEnvironment fills with the formatted identifier. The
// size is fixed here and in the header, so a new entry means changing both; a larger size without
// an entry to match would leave a null name for the loop to use.
const OrvVariable orv_variables[9] = {
    {u"PCID", nullptr, u"Adding PCID environment variable failed"},
    {u"ProductTypeNumOrv", u"98", u"Adding ProductTypeNumOrv environment variable failed"},
    {u"ProductVersion", u"4.1.0.474", u"Adding ProductVersion environment variable failed"},
    {u"OrvClntConfigName", u"vc_trp.xml", u"Adding OrvClntConfigName environment variable failed"},
    {u"OrvHlpFileName", u"vh_trp.xml", u"Adding OrvHlpFileName environment variable failed"},
    {u"OrvClntPackedConfigName", u"vc_trp.xms",
     u"Adding OrvClntPackedConfigName environment variable failed"},
    {u"OrvHlpPackedFileName", u"vh_trp.xms", u"Adding OrvHlpPackedFileName environment variable failed"},
    {u"OrvConfigPackedFileName", u"orv_trp.xms",
     u"Adding OrvConfigPackedFileName environment variable failed"},
    {u"OrvConfigFileName", u"vh_trp.json", u"Adding OrvConfigFileName environment variable failed"},
};

oru::wstring_t FormatPcid(const std::uint8_t (&pcid)[16]) {
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    oru::wstring_t text;
    for (std::size_t i = 0; i < 16; ++i) {
        // The high half of the byte comes first, so 0x3F becomes "3F". The shift and the mask keep
        // both indexes within 0 to 15.
        text.append(digits[pcid[i] >> 4]);
        text.append(digits[pcid[i] & 0x0F]);
        // The dashes follow the 4th, 6th, 8th and 10th bytes. Bytes 00 11 22 33 44 55 and so on
        // begin "00112233-4455-", and 32 digits with 4 dashes make the 36 characters.
        if (i == 3 || i == 5 || i == 7 || i == 9)
            text.append(u'-');
    }
    return text;
}

void AddOrvEnvironment(oru::IServiceLocator* locator) {
    oru::objptr_t<IReplivoExtEnvironment> environment;
    oru::CheckSystemResult(source_unit, __LINE__, oru::GetInterface(locator, 0, environment),
                           u"IReplivoExtEnvironment is not available");
    oru::objptr_t<IReplivoBlGlobals> globals;
    oru::CheckSystemResult(source_unit, __LINE__, oru::GetInterface(locator, 0, globals),
                           u"IReplivoBlGlobals is not available");
    // GetPcid receives a plain pointer and writes 16 bytes, so the buffer must be no smaller.
    // Reading the identifier before the loop means that a failure here leaves the environment
    // unchanged.
    std::uint8_t pcid[16] = {};
    oru::CheckSystemResult(source_unit, __LINE__, globals->GetPcid(pcid), u"Can't get PCID");

    for (const OrvVariable& variable : orv_variables) {
        const oru::wstring_t value = variable.value ? oru::wstring_t(variable.value) : FormatPcid(pcid);
        // A failure stops the loop but does not undo it: if the third variable fails, the first
        // two stay. Running the set-up again is harmless for them, because AddVariable accepts an
        // existing name and keeps its value.
        oru::CheckSystemResult(source_unit, __LINE__,
                               environment->AddVariable(oru::wstring_t(variable.name), value),
                               variable.failure);
    }
}

void AddOrvConstructorCallers(oru::IServiceLocator* locator) {
    using oru_helpers::AddClassConstructorWithSettings;
    // Each registration is checked on its own, with its own line and text. A class that is not
    // found does not stop the next one, but any other failure skips the rest.
    CheckCaller(AddClassConstructorWithSettings<orv::IPQueueSenderConstruct>(
                    locator, orv::pqueue_sender_clsid, orv::PQueueSenderSettings{}),
                __LINE__, u"Error in AddClassConstructor (IPQueueSenderConstruct)");
    CheckCaller(AddClassConstructorWithSettings<orv::IOrvCheckerConstruct>(locator, orv::orv_checker_clsid,
                                                                           orv::OrvCheckerSettings{}),
                __LINE__, u"Error in AddClassConstructor (IOrvCheckerConstruct)");
    CheckCaller(AddClassConstructorWithSettings<orv::IDiscoveryConstruct>(locator, orv::discovery_clsid,
                                                                          orv::DiscoverySettings{}),
                __LINE__, u"Error in AddClassConstructor (IDiscoveryConstruct)");
}

void SetUpOrv(oru::IServiceLocator* locator, oru::ITracer* tracer) {
    AddOrvEnvironment(locator);
    AddOrvConstructorCallers(locator);
    // The same object is registered and traced, so the trace shows the values that the constructor
    // caller was given.
    const orv::OrvSettings settings;
    CheckCaller(
        oru_helpers::AddClassConstructorWithSettings<orv::IOrvConstruct>(locator, orv::orv_clsid, settings),
        __LINE__, u"Error in orv constructor");

    oru::trace::TraceRecord record;
    // When Begin declines the record, the numbers are not even formatted.
    if (record.Begin(tracer, oru::trace::level_detail)) {
        oru::trace::TraceLine line(record);
        oru::trace::PutText(line, "SetUpOrv with parameters: ");
        oru::trace::PutText(line, "\tsendTimeOut ");
        PutNumber(line, settings.sendTimeOut);
        oru::trace::PutText(line, "\twaitTimeOut ");
        PutNumber(line, settings.waitTimeOut);
        oru::trace::PutText(line, "\tprePingConfig.pingTimeoutMs ");
        PutNumber(line, settings.prePingConfig.pingTimeoutMs);
        oru::trace::PutText(line, "\tpingProcessConfig.startPingDelaySec ");
        PutNumber(line, settings.pingProcessConfig.startPingDelaySec);
        oru::trace::PutText(line, "\tpingProcessConfig.successPingRetryPeriodSec ");
        PutNumber(line, settings.pingProcessConfig.successPingRetryPeriodSec);
        oru::trace::PutText(line, "\tpingProcessConfig.maxFailedPingRetryPeriodSec ");
        PutNumber(line, settings.pingProcessConfig.maxFailedPingRetryPeriodSec);
    }

    // The wake-up: the locator makes the client on this first request; a failure is only traced.
    void* client = nullptr;
    const oru::ResultCode woke = locator->GetInterface(orv::IOrv::IID, 0, &client);
    // The reference is dropped only when the call succeeded and gave a pointer. The cast goes
    // straight from void* to IObject, so it relies on that base sitting at the start of the
    // interface.
    if (!oru::Failed(woke) && client)
        static_cast<oru::IObject*>(client)->Release();
    // Written for success and failure alike. Only the code is shown, so a success that came with a
    // null pointer looks like any other success.
    oru::trace::TraceRecord wake_record;
    if (wake_record.Begin(tracer, oru::trace::level_detail)) {
        oru::trace::TraceLine line(wake_record);
        oru::trace::PutText(line, "Woke up ORV with result ");
        PutNumber(line, woke);
    }
}
