#include "qdependencyargumentsresolver.h"

#include "qplimbcontainer.h"

#include <QMetaMethod>
#include <QMetaObject>

QDependencyArgumentsResolver::QDependencyArgumentsResolver(QPlimbContainer* container)
    : m_container(container) {}

QDependencyArgumentsResolver::~QDependencyArgumentsResolver() = default;

void QDependencyArgumentsResolver::resolve(const QMetaMethod& method, const QMetaObject* metaObject) {
    const QStringList defaultTags = QPlimbContainer::classInfoValues(metaObject, "UseDefaultTag");
    for (const QByteArray& typeText : method.parameterTypes()) {
        const int star = typeText.lastIndexOf('*');
        const QByteArray interface = star < 0 ? typeText : typeText.left(star);
        const QString interfaceName = QString::fromLatin1(interface);
        const QString tag = QPlimbContainer::defaultTypeTag(defaultTags, interfaceName, metaObject);

        QDependencyDescriptor* descriptor = m_container->findDescriptor(interfaceName, tag);
        QObject* object = m_container->createObject(descriptor);
        m_linked.append({descriptor, object});

        // The constructor reads the cell as a pointer to the parameter's class. qt_metacast
        // gives the address of that class within the object, so the pointer is right whatever
        // the layout of the object's bases; a name that is no class of the object (a
        // registration made by hand under another name) gets the QObject pointer.
        void* pointer = object->qt_metacast(interface.constData());
        m_names.push_back(typeText);
        m_cells.push_back(std::make_unique<void*>(pointer ? pointer : object));
    }
}

QGenericArgument QDependencyArgumentsResolver::argument(int index) const {
    if (index < 0 || index >= int(m_names.size()))
        return QGenericArgument();
    return QGenericArgument(m_names[index].constData(), m_cells[index].get());
}
