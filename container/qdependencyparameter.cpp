#include "qdependencyparameter.h"

#include <cstring>

QDependencyParameter::QDependencyParameter(qint32 kind, const char* bytes, qint32 length)
    : m_kind(kind) {
    if (bytes && length > 0)
        m_bytes = QByteArray(bytes, length); // QByteArray keeps a NUL after the data
}

QDependencyParameter Tag(const QString& text) {
    const QByteArray ascii = text.toLatin1();
    return QDependencyParameter(QDependencyParameter::TagParameter, ascii.constData(), ascii.size() + 1);
}

QDependencyParameter Lifestyle(qint32 value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    return QDependencyParameter(QDependencyParameter::LifestyleParameter, bytes, sizeof value);
}
