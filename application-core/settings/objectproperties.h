#pragma once

#include <QList>
#include <QString>

class QObject;

/// The names of all properties of the object's meta-object from index 0 (so QObject's "objectName"
/// comes first), followed by its dynamic property names in the order in which they were set.
QList<QString> objectPropertyNames(const QObject* object);

/// Copies the observable values of source into target, which must be of the same class. For each
/// property name of the source, in order:
/// - both hold observable values of one stored type: the target value's setValue(QVariant) takes the
///   source's stored value (so only real changes notify);
/// - both hold observable values of different stored types: std::invalid_argument "Cannot convert types"
///   (the values copied so far stay copied);
/// - only the source's is an observable value: the target's property of that name is set to the stored
///   value as a plain value (a dynamic property when the target has no such property);
/// - otherwise nothing.
/// Throws InvalidCastException "Cannot copy objects with different types" when the class names differ,
/// before anything is changed; ArgumentException "target" or "source" for a null object.
void copyObjectProperties(QObject* target, const QObject* source);

/// True when both objects are of one class, have the same number of properties (declared and dynamic)
/// and every property that holds an observable value on both sides holds equal stored values there.
/// Throws ArgumentException "first" or "second" for a null object.
bool isObjectEqual(const QObject* first, const QObject* second);
