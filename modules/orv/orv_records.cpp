/*
 * Writes the settings and flushes of the Orv client into named nodes of one record file. Each
 * writer hands WriteNode a node name and a function that fills the node, and returns the result to
 * its caller. The construction writers for the queue sender, the checker and the client just set
 * their values, while the discovery and statistics writers first read a counter from their node
 * and write it back one higher. The client record also takes in the framework variables, expanded
 * through the locator at the time of writing.
 */
#include "orv_records.h"

#include "record_file.h"

#include "rtl/environment.h"
#include "rtl/objptr.h"

#include <string>

namespace orv_module {

namespace {

using record_file::FirstFailure;
using record_file::SetBool;
using record_file::SetText;
using record_file::SetUInt32;

// The count of a list, written under the list's field name.
template <class List>
oru::ResultCode SetCount(oru::IStorage* node, const char* name, const List& list) {
    // Only the size is recorded, not the elements: a list of three entries is written as 3, an
    // empty one as 0.
    return SetUInt32(node, name, static_cast<std::uint32_t>(list.size()));
}

// Gets a variable's value by expanding its name between percent signs, so "PCID" is looked up as
// "%PCID%". A missing environment service and a failed expansion both give an empty text, which
// the caller cannot tell from a variable that is really empty.
oru::wstring_t Expand(oru::IServiceLocator* locator, const char16_t* name) {
    oru::objptr_t<oru::IEnvironment> environment;
    oru::wstring_t text(u"%");
    text.append(name);
    text.append(u'%');
    oru::wstring_t value;
    if (oru::Failed(oru::GetInterface(locator, 0, environment)) ||
        oru::Failed(environment->ExpandVariables(text.c_str(), &value)))
        return {};
    return value;
}

} // namespace

// The header's extern declaration gives this const array external linkage. The size is stated
// there too, so adding or removing a name means changing both.
const char16_t* const client_variables[9] = {
    u"PCID",
    u"ProductTypeNumOrv",
    u"ProductVersion",
    u"OrvClntConfigName",
    u"OrvHlpFileName",
    u"OrvClntPackedConfigName",
    u"OrvHlpPackedFileName",
    u"OrvConfigPackedFileName",
    u"OrvConfigFileName",
};

oru::ResultCode RecordQueueSender(oru::IServiceLocator* locator, const orv::PQueueSenderSettings& settings) {
    // The flag before the function is true in the writers that do not read their node first, and
    // false in those that carry a counter over from it.
    return record_file::WriteNode(locator, record_file_name, "queueSender", true, [&](oru::IStorage* node) {
        return SetUInt32(node, "value", settings.value);
    });
}

oru::ResultCode RecordChecker(oru::IServiceLocator* locator, const orv::OrvCheckerSettings& settings) {
    return record_file::WriteNode(locator, record_file_name, "checker", true, [&](oru::IStorage* node) {
        return SetUInt32(node, "value", settings.value);
    });
}

oru::ResultCode RecordDiscovery(oru::IServiceLocator* locator, const char* node_name,
                                const orv::DiscoverySettings& settings) {
    return record_file::WriteNode(locator, record_file_name, node_name, false, [&](oru::IStorage* node) {
        // The result of the read is not checked: if it gives no number, the counter starts from 0
        // and this record is written as number 1.
        std::uint32_t received = 0;
        record_file::GetUInt32(node, "received", received);
        // The braced list is built before FirstFailure is called, so every setter runs, in the
        // order written, even when an earlier one has failed. The counter is kept separately under
        // each node name, so construction settings and later updates are counted apart.
        return FirstFailure({
            SetUInt32(node, "received", received + 1),
            SetUInt32(node, "orvAgreement", settings.orv_agreement),
            SetUInt32(node, "field2", settings.field2),
            SetUInt32(node, "productType", settings.product_type),
            SetText(node, "productVersion", settings.product_version),
            SetText(node, "endpoint", settings.endpoint),
            SetUInt32(node, "flags", settings.flags),
            SetBool(node, "optionalBlockPresent", settings.optional_block_present),
            SetText(node, "text8", settings.text8),
            SetText(node, "text9", settings.text9),
            SetText(node, "text10", settings.text10),
            SetText(node, "text11", settings.text11),
            SetText(node, "text12", settings.text12),
        });
    });
}

oru::ResultCode RecordClient(oru::IServiceLocator* locator, const orv::OrvSettings& s) {
    return record_file::WriteNode(locator, record_file_name, "client", true, [&](oru::IStorage* node) {
        // The three list fields, 17, 19 and 24, go through SetCount and appear as numbers. The
        // dots in some names are part of the name passed to the setter; no child node is added for
        // them here.
        const oru::ResultCode rc = FirstFailure({
            SetUInt32(node, "sendTimeOut", s.sendTimeOut),
            SetUInt32(node, "waitTimeOut", s.waitTimeOut),
            SetUInt32(node, "field3", s.field3),
            SetUInt32(node, "field4", s.field4),
            SetText(node, "field5", s.field5),
            SetUInt32(node, "field6", s.field6),
            SetUInt32(node, "field7", s.field7),
            SetUInt32(node, "field8", s.field8),
            SetUInt32(node, "field9", s.field9),
            SetUInt32(node, "prePingConfig.pingTimeoutMs", s.prePingConfig.pingTimeoutMs),
            SetUInt32(node, "pingProcessConfig.startPingDelaySec", s.pingProcessConfig.startPingDelaySec),
            SetUInt32(node, "pingProcessConfig.maxFailedPingRetryPeriodSec",
                      s.pingProcessConfig.maxFailedPingRetryPeriodSec),
            SetUInt32(node, "pingProcessConfig.successPingRetryPeriodSec",
                      s.pingProcessConfig.successPingRetryPeriodSec),
            SetUInt32(node, "field14", s.field14),
            SetUInt32(node, "field15", s.field15),
            SetUInt32(node, "field16", s.field16),
            SetCount(node, "field17", s.field17),
            SetUInt32(node, "field18", s.field18),
            SetCount(node, "field19", s.field19),
            SetUInt32(node, "field20", s.field20),
            SetUInt32(node, "field21", s.field21),
            SetUInt32(node, "field22", s.field22),
            SetUInt32(node, "field23", s.field23),
            SetCount(node, "field24", s.field24),
            SetUInt32(node, "field25", s.field25),
            SetUInt32(node, "field26", s.field26),
            SetUInt32(node, "field27", s.field27),
            SetUInt32(node, "field28", s.field28),
            SetUInt32(node, "field29", s.field29),
        });
        // The settings must all have been set before the variables are added; a failure here ends
        // the record without expanding any variable.
        if (oru::Failed(rc))
            return rc;
        // The variables go into a child node of their own, which keeps their names apart from the
        // settings' names.
        const oru::objptr_t<oru::IStorage> variables = record_file::AddChild(node, "variables");
        if (!variables)
            return oru::codes::unexpected;
        // Unlike the settings above, this loop stops at the first value that cannot be set. A
        // variable that does not expand is no failure here, since Expand gives an empty text for
        // it and the loop goes on.
        for (const char16_t* name : client_variables) {
            const oru::wstring_t utf16_name(name);
            std::string narrow(utf16_name.begin(), utf16_name.end()); // the names are ASCII
            if (const oru::ResultCode set = SetText(variables.get(), narrow.c_str(), Expand(locator, name));
                oru::Failed(set))
                return set;
        }
        return oru::codes::no_error;
    });
}

oru::ResultCode RecordFlush(oru::IServiceLocator* locator, const oru::types::vector_t<oru::string_t>& names,
                            std::uint32_t value1, std::uint32_t value2) {
    // Only the counter adds up over the flushes; the names and the two values are those of the
    // latest one.
    return record_file::WriteNode(locator, record_file_name, "statistics", false, [&](oru::IStorage* node) {
        std::uint32_t flushes = 0;
        record_file::GetUInt32(node, "flushes", flushes);
        oru::string_t joined;
        for (std::uint32_t i = 0; i < names.size(); ++i) {
            // The comma goes before every name but the first, so the names a and b give "a,b", and
            // an empty list gives an empty text.
            if (i)
                joined.append(',');
            joined.append(names[i]);
        }
        return FirstFailure({
            SetUInt32(node, "flushes", flushes + 1),
            SetText(node, "names", joined),
            SetUInt32(node, "value1", value1),
            SetUInt32(node, "value2", value2),
        });
    });
}

} // namespace orv_module
