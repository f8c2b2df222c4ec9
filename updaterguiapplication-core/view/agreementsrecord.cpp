/*
 * Fetches the agreements record in the constructor by way of container, processor and locator, and
 * turns failed result codes into system exceptions.
 */
#include "view/agreementsrecord.h"

#include "anytag.h"

#include "rtl/exceptions.h"
#include "rtl/service_locator.h"

#include "platform/file_time.h"

AgreementsRecord::AgreementsRecord(QPlimbContainer* container, const char* source, int line) {
    oru::IServiceLocator* locator = nullptr;
    // Without a container m_processor stays empty, but the check below then throws, so processor()
    // is never called on such an object.
    if (container) {
        m_processor = std::make_unique<QPlimbPointer<IUpdateProcessor>>(container, anyTag());
        if (!m_processor->isNull())
            locator = (*m_processor)->GetServiceLocator();
    }
    // A missing container, processor or locator answers 0x80000046 like a null locator.
    check(oru::GetInterface(locator, 0, m_record), source, line, u"Can't access agreements");
}

void AgreementsRecord::check(oru::ResultCode code, const char* source, int line, const char16_t* text) {
    if (oru::Failed(code))
        oru::ThrowSystemException(source, line, code, text);
}

std::uint64_t AgreementsRecord::now() {
    return platform::system_time_as_file_time();
}
