#pragma once

#include "ireplivo_agreements.h"

#include "qplimbpointer.h"
#include "updateprocessor/iupdateprocessor.h"

#include "rtl/objptr.h"
#include "rtl/result_code.h"

#include <cstdint>

class QPlimbContainer;

/// The agreements record (IReplivoAgreements, interface id 0x11866a3a, key 0) that the update
/// processor's service locator hands out: the one way the edition's windows reach it. It holds the processor
/// (IUpdateProcessor resolved with the tag "*") and the record, and releases the record first.
/// Failures raise oru::SystemException with the caller's source unit and line.
class AgreementsRecord {
public:
    /// Throws oru::SystemException (source, line, the lookup's code, "Can't access agreements") when
    /// the record cannot be had, and what the container's resolve raises.
    AgreementsRecord(QPlimbContainer* container, const char* source, int line);

    IReplivoAgreements* operator->() const { return m_record.get(); }
    /// The update processor whose locator handed out the record.
    IUpdateProcessor* processor() const { return m_processor->data(); }

    /// Throws oru::SystemException (source, line, code, text) when code is a failure.
    static void check(oru::ResultCode code, const char* source, int line, const char16_t* text);

    /// The current time as a file time (100 ns ticks since 1601, UTC).
    static std::uint64_t now();

private:
    std::unique_ptr<QPlimbPointer<IUpdateProcessor>> m_processor;
    oru::objptr_t<IReplivoAgreements> m_record;
};
