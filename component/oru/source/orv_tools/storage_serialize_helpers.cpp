/*
 * Loads an object from a storage through the serializer service and turns a failure into a
 * SystemException that tells where the data did not fit. Deserialize runs the service; for a bad
 * result, DeserializeErrorMessage asks the error object for the object name, field name and index.
 * Those details are optional: when they can't be had, the exception is thrown with a shorter
 * message.
 */
#include "orv_tools/storage_serialize_helpers.h"

#include "rtl/service_locator.h"
#include "rtl/text_conversion.h"

#include <cstdio>

namespace orv_tools {

namespace {

// Appends a narrow text of the error record, widened through the locale; throws when it does not
// convert.
void AppendNarrow(oru::wstring_t& message, const char16_t* label, const char* text) {
    // A null text counts as empty, so its label is still written, with nothing after it.
    oru::wstring_t wide;
    const oru::ResultCode rc =
        oru::MultibyteToWide(text ? text : "", text ? std::char_traits<char>::length(text) : 0, wide);
    if (oru::Failed(rc))
        throw oru::ResultCodeException(storage_serialize_helpers_source, 0, rc);
    // The label is added only after the conversion has succeeded, so a text that fails leaves no
    // label without a value.
    message.append(label);
    message.append(wide);
}

} // namespace

oru::wstring_t DeserializeErrorMessage(oru::IObject* error_info) noexcept {
    oru::wstring_t message;
    try {
        message.append(u"Deserialize");
        if (!error_info)
            return message;
        oru::objptr_t<oru::ISerializationErrorInfo> info;
        if (oru::Failed(oru::QueryInterface(error_info, info)))
            return message;
        // The index starts as -1, which means no index below, so a record whose index is left
        // untouched adds no index text.
        oru::SerializationErrorRecord record{nullptr, nullptr, -1};
        if (oru::Failed(info->GetErrorInfo(&record)))
            return message;
        AppendNarrow(message, u", Object name: ", record.object_name);
        AppendNarrow(message, u", Field name: ", record.field_name);
        if (record.index != -1) {
            // The longest value, -2147483648, takes 11 characters and the terminator, so 16 bytes
            // are enough.
            char digits[16];
            std::snprintf(digits, sizeof digits, "%d", static_cast<int>(record.index));
            message.append(u", Index: ");
            for (const char* p = digits; *p; ++p)
                message.append(static_cast<char16_t>(*p));
        }
    } catch (...) {
        // The message keeps what was added so far.
    }
    return message;
}

void Deserialize(oru::IServiceLocator* locator, oru::IStorage* storage, const oru::SerObjectRef& target) {
    oru::objptr_t<oru::IStorageSerializer2> serializer;
    const oru::ResultCode rc = oru::GetInterface(locator, 0, serializer);
    if (oru::Failed(rc))
        oru::ThrowSystemException(storage_serialize_helpers_source, 72, rc,
                                  u"Failed to get oru::IStorageSerializer2");
    oru::objptr_t<oru::IObject> error;
    const oru::ResultCode result = serializer->Deserialize(storage, &target, deserialize_mode, error.put());
    // Compared with no_error instead of tested with Failed, so a code that does not count as a
    // failure but differs from no_error throws too.
    if (result != oru::codes::no_error) {
        const oru::wstring_t message = DeserializeErrorMessage(error.get());
        throw oru::SystemException(storage_serialize_helpers_source, 77, result, message);
    }
}

} // namespace orv_tools
