#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// How many objects a registration gives: one kept by the container, or a new one per resolve.
// Any value other than LifestyleSingleton behaves as LifestyleTransient.
enum DependencyLifestyle : qint32 {
    LifestyleTransient = 0,
    LifestyleSingleton = 1,
};

// One optional parameter of QPlimbContainer::registerType, made by Tag() or Lifestyle().
// A default-constructed parameter (kind NoParameter) fills the slots a caller leaves out.
// It owns a copy of its bytes; copying a parameter copies them.
class QDependencyParameter {
public:
    enum Kind : qint32 {
        NoParameter = 0,
        TagParameter = 1,       // bytes: the tag text in ASCII with its terminating NUL
        LifestyleParameter = 2, // bytes: the 4 bytes of a signed 32-bit lifestyle
    };

    QDependencyParameter() = default;
    // Copies `length` bytes from `bytes`; no bytes or a length of 0 gives an empty parameter.
    QDependencyParameter(qint32 kind, const char* bytes, qint32 length);

    // The kind as given; values other than the three above are treated as NoParameter.
    qint32 kind() const { return m_kind; }
    // The meaningful bytes (null when there are none); a NUL always follows them.
    const char* bytes() const { return m_bytes.isEmpty() ? nullptr : m_bytes.constData(); }
    qint32 length() const { return m_bytes.size(); }

private:
    qint32 m_kind = NoParameter;
    QByteArray m_bytes;
};

// A Tag parameter: `Tag("guiBinding")` has the length 11 (text and NUL).
QDependencyParameter Tag(const QString& text);

// A Lifestyle parameter, for example `Lifestyle(LifestyleSingleton)`.
QDependencyParameter Lifestyle(qint32 value);
