#pragma once

#include "qlinkedobject.h"

#include <QByteArray>
#include <QGenericArgument>

#include <memory>
#include <vector>

class QMetaMethod;
class QPlimbContainer;
struct QMetaObject;

// Used by QPlimbContainer: resolves the parameters of one constructor or injected method and
// holds them as Qt generic arguments (parameter type text and a cell with the object pointer)
// for QMetaObject::newInstance and QMetaMethod::invoke. It owns every name and cell it made.
class QDependencyArgumentsResolver {
public:
    // Qt passes at most this many arguments to a constructor or method.
    static constexpr int MaximumArguments = 10;

    explicit QDependencyArgumentsResolver(QPlimbContainer* container);
    virtual ~QDependencyArgumentsResolver();
    QDependencyArgumentsResolver(const QDependencyArgumentsResolver&) = delete;
    QDependencyArgumentsResolver& operator=(const QDependencyArgumentsResolver&) = delete;

    // Resolves every parameter of `method` in order; `metaObject` is the class being built,
    // whose "UseDefaultTag" class information picks the tags. Failures pass to the caller.
    void resolve(const QMetaMethod& method, const QMetaObject* metaObject);

    // Argument `index` (0 to 9); an empty argument past the last parameter.
    QGenericArgument argument(int index) const;
    // (registration, object) of every parameter, in parameter order.
    const QLinkedObjects& linkedObjects() const { return m_linked; }

private:
    QPlimbContainer* m_container;
    std::vector<QByteArray> m_names;             // parameter type texts, NUL-terminated
    std::vector<std::unique_ptr<void*>> m_cells; // the pointer handed to Qt for each parameter
    QLinkedObjects m_linked;
};
