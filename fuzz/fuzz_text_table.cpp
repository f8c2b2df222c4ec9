// libFuzzer target: the localization's text tables over arbitrary bytes: a table read from them answers
// every lookup (the keys of the system's own tables and a few of the bytes' own) without a crash.
#include "common/localizationmanagerparameters.h"
#include "localization/localizationmanager.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString& tablePath() {
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("locale_ui.ini"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0x100000)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    {
        QFile file(tablePath());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    LocalizationManagerParameters parameters;
    parameters.uiFilePath = tablePath();
    parameters.productsFilePath = tablePath();
    LocalizationManager manager(parameters);
    manager.language();
    manager.translate(QStringLiteral("Retranslation_successful"), QStringLiteral("Results"));
    // Keys of the bytes themselves: each line's text before its first '='.
    for (const QByteArray& line : bytes.split('\n').mid(0, 64)) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            manager.translate(QString::fromLatin1(line.left(equals)).trimmed(), QString());
    }
    manager.setUserLanguageFile(tablePath());
    manager.translate(QStringLiteral("Product"), QString());
    return 0;
}
