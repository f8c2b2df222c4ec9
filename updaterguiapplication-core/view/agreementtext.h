#pragma once

#include <QString>

/// An agreement text delivered beside the program, and the fixed texts of its two failures.
struct AgreementFile {
    const char* fileName;       // the file's name in the program folder, e.g. "license.txt"
    const char* missingMessage; // the message when the file does not exist
    const char* openMessage;    // the message when it exists but cannot be opened
};

/// The file's path: the program folder, "/" and its name.
QString agreementFilePath(const AgreementFile& file);

/// The whole text of the file at path (read-only, text mode, so line ends are converted), decoded as
/// UTF-8. Throws IORangeException (missingMessage, fileName) when the file does not exist and
/// IORangeExceptionWithErrorCode (openMessage, fileName, the QFileDevice::FileError) when it cannot be
/// opened.
QString readAgreementText(const AgreementFile& file, const QString& path);
