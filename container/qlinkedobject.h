#pragma once

#include <QList>

class QObject;
struct QDependencyDescriptor;

// An object that the container obtained for another object it built (a constructor argument,
// an injected property or an argument of an injected method), with the registration it came
// from. A transient object's linked objects decide what goes with it when it is destroyed.
struct QLinkedObject {
    QDependencyDescriptor* descriptor = nullptr;
    QObject* object = nullptr;
};

using QLinkedObjects = QList<QLinkedObject>;
