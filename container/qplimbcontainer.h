#pragma once

#include "qdependencydescriptor.h"
#include "qdependencyparameter.h"
#include "qlinkedobject.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

class QMetaMethod;

// The dependency-injection container of the application: a registry of Qt classes and
// ready-made objects under interface class names, each registration with a tag list and a
// lifestyle. Objects are built through their invokable constructors (Q_INVOKABLE), every
// constructor parameter being a pointer to a registered class that the container resolves
// in turn, with the tag "*" unless the class says otherwise.
//
// Registration:
//     container.registerType<IReportsManager, ReportsManager>(Lifestyle(LifestyleSingleton));
//     container.registerType<GuiBinding>(Tag("guiBinding"));      // under its own class name
//     container.registerInstance<ILocalizationManager, LocalizationManager>(manager, "");
// Resolution:
//     IReportsManager* reports = container.resolve<IReportsManager>("*");
//     QPlimbPointer<IUpdateProcessor> processor(&container, "*");  // deletes a transient on release
//
// Ownership: the container owns its singletons (once built) and the instances given to it,
// and deletes them when it is destroyed. A transient belongs to whoever resolved it; the
// container watches it, and when it is destroyed the container also deletes the transients
// that were made for it and the transients that were built from it.
//
// Classes the container builds must not delete the objects their constructor receives, and
// must not cut the connection of their destroyed() signal (QObject::disconnect() without
// arguments), through which the container forgets them.
//
// Class information read from the class being built (its own entries only, fields split at ":"):
//   "DependencyTag"      a tag added to every registration of the class;
//   "UseDefaultTag"      "Type:tag", the tag for constructor and method parameters of that type;
//   "DependencyProperty" "property:Interface[:tag]", a property set after construction;
//   "DependencyMethod"   "method[:unused]", a method invoked after construction with its
//                        parameters resolved like a constructor's.
//
// One container serves the whole run and is used from the thread that owns it only.
class QPlimbContainer : public QObject {
    Q_OBJECT

public:
    enum Flag {
        DeferredDeletion = 0x1, // release objects with deleteLater() instead of deleting them at once
        DebugOutput = 0x4,      // write what the container builds and deletes through qDebug()
    };

    Q_INVOKABLE explicit QPlimbContainer(int flags);
    Q_INVOKABLE QPlimbContainer();
    // Deletes the transients still alive (lowest address first), then the kept singletons and
    // given instances, interface by interface in ascending name order and in registration
    // order within an interface. A container registered as an instance of itself is skipped.
    ~QPlimbContainer() override;

    // Registers TImplementation under the class name of TInterface. Parameters: at most one
    // Tag and at most one Lifestyle (transient without one). Throws std::invalid_argument for a
    // repeated parameter kind and DuplicateRegistrationException when a registration under the
    // same name has an equal tag, or when both have no tags.
    template <class TInterface, class TImplementation>
    void registerType(QDependencyParameter p1 = QDependencyParameter(),
                      QDependencyParameter p2 = QDependencyParameter(),
                      QDependencyParameter p3 = QDependencyParameter(),
                      QDependencyParameter p4 = QDependencyParameter(),
                      QDependencyParameter p5 = QDependencyParameter());

    // Registers TImplementation under its own class name; otherwise as above.
    template <class TImplementation>
    void registerType(QDependencyParameter p1 = QDependencyParameter(),
                      QDependencyParameter p2 = QDependencyParameter(),
                      QDependencyParameter p3 = QDependencyParameter(),
                      QDependencyParameter p4 = QDependencyParameter());

    // Registers a ready-made object under the class name of TInterface with the one tag `tag`
    // (the empty text is a tag too). The container owns the object once the registration
    // succeeded; on DuplicateRegistrationException the caller keeps it.
    template <class TInterface, class TImplementation>
    void registerInstance(TImplementation* instance, const QString& tag);

    // The common step of every registration: adds the class's own "DependencyTag" values to
    // the descriptor's tags and stores it, or throws DuplicateRegistrationException.
    void registerDescriptor(const QString& interfaceName, QDependencyDescriptor descriptor);

    // The object for an interface name and a tag: the kept instance of a singleton or a new
    // object. The tag "*" takes an untagged registration, else the first one registered; any
    // other tag (the empty text included) takes the registration that carries it.
    // Throws ResolvingDependenciesException (nothing registered, no invokable constructor,
    // Qt could not build it), InvokationException, std::invalid_argument (malformed class
    // information), std::runtime_error, and whatever a constructor throws.
    QObject* resolve(const QString& interfaceName, const QString& tag);

    // resolve() with T's class name, cast with qobject_cast (null when the object is not a T).
    template <class T>
    T* resolve(const QString& tag);

    // The registration that resolve() would use; never null. Throws
    // ResolvingDependenciesException "Instance description not found for interface <name>".
    QDependencyDescriptor* findDescriptor(const QString& interfaceName, const QString& tag) const;

    // True when a registration keeps `object` (a built singleton or a given instance).
    // Throws std::invalid_argument for a null pointer.
    bool owns(QObject* object) const;

public slots:
    // Forgets the transient `object` as if it had been destroyed: deletes the transients built
    // from it and the transients made for it. Throws ResolvingDependenciesException when the
    // object is not tracked. Destruction of transients reaches the container through a
    // private slot that never throws.
    void unregisterObjectInstance(QObject* object);

private slots:
    void transientDestroyed(QObject* object) noexcept;

private:
    friend class QDependencyArgumentsResolver;
    struct TransientRecord;

    void registerTypeWithParameters(const QString& interfaceName, const QMetaObject* implementation,
                                    const std::array<QDependencyParameter, 5>& parameters);

    QObject* createObject(QDependencyDescriptor* descriptor);
    static QMetaMethod findConstructor(const QDependencyDescriptor* descriptor);
    QObject* instantiate(QDependencyDescriptor* descriptor, const QMetaMethod& constructor);
    QLinkedObjects injectProperties(QObject* object, const QDependencyDescriptor* descriptor);
    QLinkedObjects injectMethods(QObject* object, const QDependencyDescriptor* descriptor);
    static QMetaMethod findInvokableMethod(const QMetaObject* metaObject, const QString& name);
    static QStringList classInfoValues(const QMetaObject* metaObject, const char* key);
    static QString defaultTypeTag(const QStringList& values, const QString& typeName,
                                  const QMetaObject* metaObject);

    bool releaseObject(QObject* object);
    bool forgetTransient(QObject* object);
    bool isUnderDeletion(const QObject* object) const;
    void removeFromUnderDeletion(const QObject* object);
    void debugLine(const char* format, ...) const Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);

    int m_flags = 0;
    // Interface class name -> registrations in registration order.
    std::map<QString, std::vector<std::unique_ptr<QDependencyDescriptor>>> m_registry;
    // Address -> record of every live transient, in ascending order of address.
    std::map<quintptr, std::unique_ptr<TransientRecord>> m_transients;
    // Objects whose destruction is under way, so that a cascade deletes nothing twice.
    std::vector<const QObject*> m_underDeletion;
};

template <class TInterface, class TImplementation>
void QPlimbContainer::registerType(QDependencyParameter p1, QDependencyParameter p2, QDependencyParameter p3,
                                   QDependencyParameter p4, QDependencyParameter p5) {
    static_assert(std::is_base_of<TInterface, TImplementation>::value,
                  "the implementation must derive from the interface it is registered under");
    registerTypeWithParameters(QString::fromLatin1(TInterface::staticMetaObject.className()),
                               &TImplementation::staticMetaObject, {p1, p2, p3, p4, p5});
}

template <class TImplementation>
void QPlimbContainer::registerType(QDependencyParameter p1, QDependencyParameter p2, QDependencyParameter p3,
                                   QDependencyParameter p4) {
    registerType<TImplementation, TImplementation>(p1, p2, p3, p4);
}

template <class TInterface, class TImplementation>
void QPlimbContainer::registerInstance(TImplementation* instance, const QString& tag) {
    static_assert(std::is_base_of<TInterface, TImplementation>::value,
                  "the implementation must derive from the interface it is registered under");
    registerDescriptor(
        QString::fromLatin1(TInterface::staticMetaObject.className()),
        QDependencyDescriptor(&TImplementation::staticMetaObject, LifestyleSingleton, tag, instance));
}

template <class T>
T* QPlimbContainer::resolve(const QString& tag) {
    return qobject_cast<T*>(resolve(QString::fromLatin1(T::staticMetaObject.className()), tag));
}
