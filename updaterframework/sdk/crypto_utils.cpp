/*
 * Passes secrets through two services taken from a locator: text is encoded and then protected,
 * and the way back runs the same two steps in reverse. A third adaptor needs only the codec and
 * builds a protected string from a QString. Service lookups raise exceptions, which lets the
 * bodies run straight through, and each adaptor turns them into a result code at its own boundary.
 * Results are built in local wiping vectors and swapped out last, so a caller does not see a
 * partial one.
 */
#include "crypto_utils.h"

#include "rtl/data_protection.h"
#include "rtl/exception_to_result.h"
#include "rtl/exceptions.h"
#include "rtl/objptr.h"
#include "rtl/service_locator.h"
#include "rtl/text_codec.h"

#include <cstring>
#include <utility>

namespace crypto_utils {

namespace {

const char source_path[] = "sdk/crypto_utils";

// Interface I of the locator (key 0). A failing call raises CheckResultFailedException with its
// code, a null interface CheckFailedException, both with the caller's line.
template <class I>
oru::objptr_t<I> ObtainService(oru::IServiceLocator* locator, std::int32_t line) {
    void* raw = nullptr;
    const oru::ResultCode rc = locator->GetInterface(I::IID, 0, &raw);
    if (oru::Failed(rc))
        throw oru::CheckResultFailedException(source_path, line, rc);
    if (!raw)
        throw oru::CheckFailedException(source_path, line);
    // Attach takes over the reference that GetInterface handed out, so the smart pointer's release
    // balances it and no extra one is needed.
    return oru::objptr_t<I>::Attach(static_cast<I*>(raw));
}

} // namespace

oru::ResultCode Protect(const std::uint8_t* first, const std::uint8_t* last, oru::IServiceLocator* locator,
                        wiping_byte_vector_t& out) noexcept {
    try {
        // Cleared before the locator check so that even an invalid argument leaves the output
        // empty. For the same reason [first, last) must not point into out.
        out.clear();
        if (!locator)
            return oru::codes::invalid_argument;
        wiping_byte_vector_t encoded; // the text's encoding is the secret in the clear
        {
            // The inner scope lets go of the codec before the data-protection service is
            // requested; only the encoded bytes live on.
            const auto codec = ObtainService<oru::ITextCodec>(locator, __LINE__);
            encoded.take(codec->Encode(first, last));
        }
        const auto protection = ObtainService<oru::IDataProtection>(locator, __LINE__);
        wiping_byte_vector_t protectedBytes;
        protectedBytes.take(protection->Protect(encoded.begin(), encoded.end()));
        out.swap(protectedBytes);
        return oru::codes::no_error;
    } catch (...) {
        out.clear();
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode Unprotect(const std::uint8_t* first, const std::uint8_t* last, oru::IServiceLocator* locator,
                          wiping_byte_vector_t& out) noexcept {
    try {
        out.clear();
        if (!locator)
            return oru::codes::invalid_argument;
        // Holds the unprotected encoding, hence a wiping vector here too.
        wiping_byte_vector_t encoded;
        {
            const auto protection = ObtainService<oru::IDataProtection>(locator, __LINE__);
            encoded.take(protection->Unprotect(first, last));
        }
        // Requested only after unprotecting has succeeded, so bytes that cannot be restored never
        // reach the codec.
        const auto codec = ObtainService<oru::ITextCodec>(locator, __LINE__);
        wiping_byte_vector_t text;
        text.take(codec->Decode(encoded.begin(), encoded.end()));
        out.swap(text);
        return oru::codes::no_error;
    } catch (...) {
        out.clear();
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode MakeProtectedString(oru::IServiceLocator* locator, const QString& text,
                                    oru::ProtectedString* out) noexcept {
    try {
        if (!locator || !out)
            return oru::codes::invalid_argument;
        const auto codec = ObtainService<oru::ITextCodec>(locator, __LINE__);
        wiping_byte_vector_t units;
        // For "ab" this is (2 + 1) * 2 = 6 bytes: the copy below fills 4 and the last 2 stay zero
        // as the terminator. An empty text gives 2 bytes and skips the copy.
        const std::size_t bytes = (static_cast<std::size_t>(text.size()) + 1) * sizeof(char16_t);
        units.resize(bytes); // zero-filled, so the NUL unit is there already
        if (!text.isEmpty())
            std::memcpy(units.data(), text.utf16(), bytes - sizeof(char16_t));
        return codec->MakeProtectedString(units.bytes(), out);
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

} // namespace crypto_utils
