// Files of the signature tests: the generated fixtures and signing set, and whole-file reads and writes.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace signature_test {

// A file of the signature library's fixture set, and one of the signing set of update sources.
inline QString Fixture(const char* name) {
    return QStringLiteral(TVS_FIXTURE_DIR "/") + QString::fromUtf8(name);
}
inline QString Pki(const char* name) {
    return QStringLiteral(UPDATE_PKI_DIR "/") + QString::fromUtf8(name);
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the file, making its folders.
inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

inline void CopyInto(const QString& from, const QString& to) {
    const QByteArray bytes = ReadFile(from);
    ASSERT_FALSE(bytes.isEmpty()) << from.toStdString();
    WriteFile(to, bytes);
}

} // namespace signature_test
