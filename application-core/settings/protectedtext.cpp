/*
 * Turns text into the Base64 form of its protected bytes and back, with crypto_utils doing the
 * protection through the given locator. Both directions set the ok flag up front to the answer for
 * an early return and raise it to true only at the end, so the failing returns between need no
 * reporting of their own. Intermediate byte buffers are zeroed once their content has moved on.
 */
#include "settings/protectedtext.h"

#include "crypto_utils.h"

#include <QByteArray>

#include <cstring>

namespace {

void setOk(bool* ok, bool value) {
    if (ok)
        *ok = value;
}

// Zeroes a byte array this code owns alone (data() does not detach it then).
void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty())
        crypto_utils::SecureZero(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

QString protectText(oru::IServiceLocator* locator, const QString& text, bool* ok) {
    setOk(ok, text.isEmpty());
    if (!locator || text.isEmpty())
        return QString();
    // The UTF-16 units and the terminating zero unit, little-endian as the platform holds them.
    crypto_utils::wiping_byte_vector_t units;
    // For "abc" this is (3 + 1) * 2 = 8 bytes; the copy below fills the first 6 and the last 2
    // stay as the zero unit.
    const std::size_t size = (static_cast<std::size_t>(text.size()) + 1) * sizeof(char16_t);
    units.resize(size);
    std::memcpy(units.data(), text.utf16(), size - sizeof(char16_t));

    crypto_utils::wiping_byte_vector_t protectedBytes;
    if (crypto_utils::Protect(units.begin(), units.end(), locator, protectedBytes) != 0)
        return QString();
    // fromRawData only refers to protectedBytes without copying; toBase64 then builds an array of
    // its own.
    QByteArray base64 = QByteArray::fromRawData(reinterpret_cast<const char*>(protectedBytes.data()),
                                                static_cast<int>(protectedBytes.size()))
                            .toBase64();
    const QString result = QString::fromLatin1(base64);
    wipe(base64);
    setOk(ok, true);
    return result;
}

QString unprotectText(oru::IServiceLocator* locator, const QString& text, bool* ok) {
    setOk(ok, text.isEmpty());
    if (!locator || text.isEmpty())
        return QString();
    QByteArray base64 = text.toUtf8();
    // Without the abort option Qt skips invalid characters and decodes the rest, so damaged text
    // would pass as valid.
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    wipe(base64);
    if (!decoded) {
        wipe(decoded.decoded);
        return QString();
    }
    crypto_utils::wiping_byte_vector_t units;
    const auto* first = reinterpret_cast<const std::uint8_t*>(decoded.decoded.constData());
    const oru::ResultCode rc = crypto_utils::Unprotect(first, first + decoded.decoded.size(), locator, units);
    // Has to follow Unprotect, which reads through pointers into this array.
    wipe(decoded.decoded);
    if (rc != 0)
        return QString();

    // The text ends at its first zero unit (the service adds one; a trailing odd byte is no unit).
    const std::size_t count = units.size() / sizeof(char16_t);
    // Seven bytes 61 00 62 00 00 00 07 give a count of 3, and the scan stops at length 2, the text
    // "ab".
    std::size_t length = 0;
    for (; length < count; ++length) {
        char16_t unit;
        std::memcpy(&unit, units.data() + length * sizeof(char16_t), sizeof unit);
        if (unit == 0)
            break;
    }
    QString result(static_cast<int>(length), Qt::Uninitialized);
    if (length)
        std::memcpy(result.data(), units.data(), length * sizeof(char16_t));
    setOk(ok, true);
    return result;
}
