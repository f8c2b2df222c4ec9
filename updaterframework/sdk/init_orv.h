// The Orv statistics client's set-up in the update processor's private locator.
#pragma once

#include "rtl/string.h"

#include <cstdint>

namespace oru {
struct IServiceLocator;
struct ITracer;
} // namespace oru

// The nine framework variables of the client, in the order they are added, with their values (the
// first, "PCID", has none here: it takes the machine identifier's text) and failure texts.
struct OrvVariable {
    const char16_t* name;
    const char16_t* value;
    const char16_t* failure;
};
extern const OrvVariable orv_variables[9];

// The machine identifier's 16 bytes, in stored order, as upper-case hexadecimal in the pattern
// 8-4-4-4-12 (36 characters, no braces).
oru::wstring_t FormatPcid(const std::uint8_t (&pcid)[16]);

// Adds the nine variables through IReplivoExtEnvironment::AddVariable (an existing value stays).
// Raises oru::SystemException (source unit "init_orv"): "IReplivoExtEnvironment is not available",
// "IReplivoBlGlobals is not available", "Can't get PCID", the text of the first variable that fails.
void AddOrvEnvironment(oru::IServiceLocator* locator);

// Gives the queue sender, the checker and the discovery object their constructor callers with the
// default settings; a class the locator has no service for (no Orv component) is passed over. Raises "Error
// in AddClassConstructor (IPQueueSenderConstruct)",
// "... (IOrvCheckerConstruct)", "... (IDiscoveryConstruct)".
void AddOrvConstructorCallers(oru::IServiceLocator* locator);

// AddOrvEnvironment, AddOrvConstructorCallers, the client's constructor caller ("Error in orv
// constructor"; passed over like the others without a service of the class), at level 800 "SetUpOrv with
// parameters: " and the main settings, then the wake-up: one request for the client's interface 0x3cd9def8,
// released at once; its result is only traced at level 800 ("Woke up ORV with result " and the code in
// decimal).
void SetUpOrv(oru::IServiceLocator* locator, oru::ITracer* tracer);
