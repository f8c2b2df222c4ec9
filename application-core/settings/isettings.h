#pragma once

#include <QObject>

/// The common base of the settings groups. A group's Qt properties are its settings: each property's
/// value is a pointer to an observable value (BindableBool, BindableInteger, BindableString, BindableTime,
/// BindableDateTime) that the group owns. The property name is the persisted key (the INI section is the
/// group's class name) and the name under which the factory defaults are set.
///
/// Writable properties have a WRITE function set<Name>(Kind* value) that copies the given object's value
/// into the member and then notifies, whether or not it changed; the other properties change only through
/// their observable value's own slots.
class ISettings : public QObject {
    Q_OBJECT
protected:
    ISettings() = default;
};
