/*
 * Locates an agreement file beside the program and reads it whole, with a separate exception type
 * for each of its two failures.
 */
#include "view/agreementtext.h"

#include "common/iorangeexception.h"
#include "common/iorangeexceptionwitherrorcode.h"

#include <QCoreApplication>
#include <QFile>

#include <cstring>

QString agreementFilePath(const AgreementFile& file) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromLatin1(file.fileName);
}

QString readAgreementText(const AgreementFile& file, const QString& path) {
    // The exceptions keep pointers into the fixed texts, which outlive them.
    const char* name = file.fileName;
    // Tested before open(), which fails for a missing file too and would report it with
    // openMessage.
    if (!QFile::exists(path)) {
        // Each text is passed as begin and end without its terminating null: "license.txt" spans
        // 11 characters.
        throw IORangeException(file.missingMessage, file.missingMessage + std::strlen(file.missingMessage),
                               name, name + std::strlen(name));
    }
    QFile text(path);
    if (!text.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw IORangeExceptionWithErrorCode(file.openMessage,
                                            file.openMessage + std::strlen(file.openMessage), name,
                                            name + std::strlen(name), text.error());
    }
    return QString::fromUtf8(text.readAll());
}
