// How the stand-in Orv client writes what it is given into its record file "%Data%/orv.xml" (see
// README.md). Each writer replaces its node of the file's root.
#pragma once

#include "orv/orv_settings.h"

#include "rtl/service_locator.h"
#include "rtl/string.h"
#include "rtl/vector.h"

#include <cstdint>

namespace orv_module {

constexpr const char16_t record_file_name[] = u"orv.xml";

// The nine framework variables the client reads, in order.
extern const char16_t* const client_variables[9];

oru::ResultCode RecordQueueSender(oru::IServiceLocator* locator, const orv::PQueueSenderSettings& settings);
oru::ResultCode RecordChecker(oru::IServiceLocator* locator, const orv::OrvCheckerSettings& settings);
// `node_name`: "discovery" for the construction settings, "discoverySettings" for the last record
// the update processor sent (its node also counts the records: "received").
oru::ResultCode RecordDiscovery(oru::IServiceLocator* locator, const char* node_name,
                                const orv::DiscoverySettings& settings);
// The client's settings and the values of the nine variables as the locator expands them (a variable
// that does not expand is written empty).
oru::ResultCode RecordClient(oru::IServiceLocator* locator, const orv::OrvSettings& settings);
// One flush: the names and values, counted in "flushes".
oru::ResultCode RecordFlush(oru::IServiceLocator* locator, const oru::types::vector_t<oru::string_t>& names,
                            std::uint32_t value1, std::uint32_t value2);

} // namespace orv_module
