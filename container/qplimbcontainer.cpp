/*
 * Keeps a registry of classes and ready-made objects, builds objects from it with their
 * dependencies, and deletes transients in cascades. A resolve finds a descriptor, picks a
 * constructor, has the arguments resolved, creates the object and then injects properties and
 * methods, with each injected property going back through the same creation step. What was
 * obtained on the way becomes the links of a transient's record. When a tracked transient dies,
 * its destroyed() signal leads to forgetTransient, which follows those links in both directions.
 * The list of objects under deletion is shared by all these nested calls and stops them from
 * deleting an object twice.
 */
#include "qplimbcontainer.h"

#include "anytag.h"
#include "duplicateregistrationexception.h"
#include "invokationexception.h"
#include "qdependencyargumentsresolver.h"
#include "resolvingdependenciesexception.h"

#include <QDebug>
#include <QMetaClassInfo>
#include <QMetaMethod>
#include <QMetaObject>
#include <QVariant>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <stdexcept>
#include <string>

// One live transient: its registration and the objects obtained for it (injected properties,
// arguments of injected methods, constructor arguments).
struct QPlimbContainer::TransientRecord {
    // Points into m_registry, which owns the descriptor; the registry must therefore outlive the
    // records.
    QDependencyDescriptor* descriptor = nullptr;
    QObject* object = nullptr;
    // Singletons and given instances are listed here as well, so the cascade has to check each
    // link's lifestyle before it deletes.
    QLinkedObjects linked;

    // Compares addresses only and dereferences nothing, so it also works while `other` is being
    // destroyed.
    bool links(const QObject* other) const {
        return std::any_of(linked.cbegin(), linked.cend(),
                           [other](const QLinkedObject& link) { return link.object == other; });
    }
};

namespace {

std::string text(const QString& value) {
    return value.toStdString();
}

// Debug lines print whole addresses: at least 8 upper-case hexadecimal digits, all 16 of a
// 64-bit pointer when it needs them.
unsigned long long address(const void* pointer) {
    // Widened to the type that the %llX conversions in the debug formats expect, whatever the
    // pointer size of the platform.
    return static_cast<unsigned long long>(reinterpret_cast<quintptr>(pointer));
}

// The integer form of the address orders the transient table, and the destructor relies on that
// order to take the lowest address first.
quintptr key(const QObject* object) {
    return reinterpret_cast<quintptr>(object);
}

// Tells findInvokableMethod where a method name ends inside a signature; only ASCII letters,
// digits and the underscore count.
bool isIdentifierCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

// The flags combine as bits: 5 (0x1 | 0x4) gives deferred deletion together with debug output.
QPlimbContainer::QPlimbContainer(int flags)
    : m_flags(flags) {}

QPlimbContainer::QPlimbContainer()
    : QPlimbContainer(0) {}

// Transients must go before the registry is cleared, because their cascade reads the lifestyle
// from descriptors stored there. Their destroyed() signals still arrive, since the QObject part of
// the container is intact while this body runs.
QPlimbContainer::~QPlimbContainer() {
    // Transients first; each deletion forgets its record and cascades to the objects that go
    // with it, so the table shrinks on every turn.
    while (!m_transients.empty()) {
        QObject* lowest = m_transients.begin()->second->object;
        releaseObject(lowest);
        m_transients.erase(key(lowest)); // already gone, unless its destroyed() never reached us
    }

    for (auto& entry : m_registry) {
        auto& descriptors = entry.second;
        for (std::size_t i = 0; i < descriptors.size(); ++i) {
            QDependencyDescriptor& descriptor = *descriptors[i];
            // A singleton that was never resolved has no instance yet. The comparison with `this`
            // matters when the container is registered in itself: releasing that entry would start
            // the destructor a second time from within.
            if (descriptor.lifestyle == LifestyleSingleton && descriptor.instance &&
                descriptor.instance != this) {
                releaseObject(descriptor.instance);
                descriptor.instance = nullptr;
            }
        }
    }
    m_registry.clear();
    m_underDeletion.clear();
}

// ---- registration ----

void QPlimbContainer::registerTypeWithParameters(const QString& interfaceName,
                                                 const QMetaObject* implementation,
                                                 const std::array<QDependencyParameter, 5>& parameters) {
    const QString implementationName = QString::fromLatin1(implementation->className());
    const std::string type = text(interfaceName + QLatin1Char(':') + implementationName);

    // Kinds met so far, used to refuse a second Tag or Lifestyle. Empty slots are recorded too but
    // never checked, so they may repeat freely.
    std::vector<qint32> seen;
    const auto wasSeen = [&seen](qint32 kind) {
        return std::find(seen.begin(), seen.end(), kind) != seen.end();
    };
    QStringList tags;
    qint32 lifestyle = LifestyleTransient;
    for (const QDependencyParameter& parameter : parameters) {
        if (parameter.kind() == QDependencyParameter::TagParameter) {
            if (wasSeen(QDependencyParameter::TagParameter))
                throw std::invalid_argument("Tag parameter may be specified only once. Error with type '" +
                                            type + "'");
            // A Tag parameter without bytes adds the empty text as a tag. The registration then
            // counts as tagged, which differs from giving no Tag at all.
            tags.append(QString::fromLatin1(parameter.bytes())); // read up to the NUL
        } else if (parameter.kind() == QDependencyParameter::LifestyleParameter) {
            if (wasSeen(QDependencyParameter::LifestyleParameter))
                throw std::invalid_argument(
                    "Lifestyle parameter may be specified only once. Error with type '" + type + "'");
            // Cleared first so that a payload shorter than 4 bytes leaves the remaining bytes
            // zero; bytes beyond the fourth are ignored.
            lifestyle = 0;
            if (parameter.bytes())
                std::memcpy(&lifestyle, parameter.bytes(),
                            std::min<std::size_t>(parameter.length(), sizeof lifestyle));
        }
        seen.push_back(parameter.kind());
    }
    registerDescriptor(interfaceName,
                       QDependencyDescriptor(implementationName, tags, implementation, lifestyle));
}

// Checks the new descriptor against the ones under the same name and stores it only if none
// clashes. An untagged registration and tagged ones can stand side by side, but only one untagged
// one is possible per name.
void QPlimbContainer::registerDescriptor(const QString& interfaceName, QDependencyDescriptor descriptor) {
    auto& descriptors = m_registry[interfaceName];
    // Class tags come after the caller's own. With Tag("a") and a class entry "b" the list is
    // {"a", "b"}: either tag finds the registration, a later one carrying "b" is refused, and the
    // error text names only the first tag.
    descriptor.tags += classInfoValues(descriptor.metaObject, "DependencyTag");

    for (const auto& existing : descriptors) {
        const bool bothUntagged = descriptor.tags.isEmpty() && existing->tags.isEmpty();
        const bool sharedTag =
            std::any_of(descriptor.tags.cbegin(), descriptor.tags.cend(),
                        [&existing](const QString& tag) { return existing->tags.contains(tag); });
        if (bothUntagged || sharedTag)
            throw DuplicateRegistrationException("Type with instance '" + text(descriptor.className) +
                                                 "' and tag '" + text(descriptor.tags.value(0)) +
                                                 "' already registered");
    }
    // Each descriptor has its own heap allocation, so the raw pointers held by links and transient
    // records stay valid when the vector grows.
    descriptors.push_back(std::make_unique<QDependencyDescriptor>(std::move(descriptor)));
}

// ---- resolution ----

QObject* QPlimbContainer::resolve(const QString& interfaceName, const QString& tag) {
    QDependencyDescriptor* descriptor = nullptr;
    // Only the lookup is wrapped, to add the requested type and tag to the message. Errors raised
    // while the object is being built reach the caller unchanged.
    try {
        descriptor = findDescriptor(interfaceName, tag);
    } catch (const ResolvingDependenciesException& e) {
        throw ResolvingDependenciesException(std::string(e.what()) + " when resolving type '" +
                                             text(interfaceName) + "' with tag '" + text(tag) + "'");
    }
    return createObject(descriptor);
}

QDependencyDescriptor* QPlimbContainer::findDescriptor(const QString& interfaceName,
                                                       const QString& tag) const {
    const QString anyTag = ::anyTag();
    QDependencyDescriptor* chosen = nullptr;
    const auto entry = m_registry.find(interfaceName);
    if (entry != m_registry.end()) {
        // For the any tag, the first registration is a fallback that a later untagged or
        // any-tagged one replaces. With "x", untagged, "y" in this order, the first is chosen, the
        // second replaces it and the third changes nothing. For another tag at most one entry can
        // match, because registerDescriptor refuses shared tags.
        for (const auto& descriptor : entry->second) {
            if (tag == anyTag) {
                if (descriptor->tags.isEmpty() || descriptor->tags.contains(anyTag) || !chosen)
                    chosen = descriptor.get();
            } else if (descriptor->tags.contains(tag)) {
                chosen = descriptor.get();
            }
        }
    }
    if (!chosen)
        throw ResolvingDependenciesException("Instance description not found for interface " +
                                             text(interfaceName));
    return chosen;
}

// Returns the kept singleton or builds a new object. It is the common entry for resolve and for
// property injection, so a dependency is built by the same rules as an object asked for directly.
QObject* QPlimbContainer::createObject(QDependencyDescriptor* descriptor) {
    if (descriptor->lifestyle == LifestyleSingleton && descriptor->instance)
        return descriptor->instance;
    // Qt counts only constructors marked Q_INVOKABLE here, so a class with ordinary constructors
    // alone ends in this error.
    if (!descriptor->metaObject || descriptor->metaObject->constructorCount() == 0)
        throw ResolvingDependenciesException("Object type '" + text(descriptor->className) +
                                             "' has no compatible constructors");

    QObject* object = instantiate(descriptor, findConstructor(descriptor));
    if (!object)
        throw ResolvingDependenciesException("Object type '" + text(descriptor->className) +
                                             "' creation error");
    // Stored only after construction and injection have succeeded: if either throws, the singleton
    // remains unbuilt and the next resolve starts again.
    if (descriptor->lifestyle == LifestyleSingleton)
        descriptor->instance = object;
    return object;
}

// Picks the constructor with the most parameters. The strict comparison keeps the earlier one on a
// tie: with parameter counts 0, 2, 2 the one at index 1 wins. The caller must have checked that
// there is at least one.
QMetaMethod QPlimbContainer::findConstructor(const QDependencyDescriptor* descriptor) {
    const QMetaObject* metaObject = descriptor->metaObject;
    QMetaMethod chosen = metaObject->constructor(0);
    for (int i = 1; i < metaObject->constructorCount(); ++i) {
        const QMetaMethod candidate = metaObject->constructor(i);
        if (candidate.parameterCount() > chosen.parameterCount())
            chosen = candidate;
    }
    return chosen;
}

// Builds one object, injects into it and, unless it is a singleton, starts tracking it. The
// resolver lives through the whole call because its linked objects are needed again after the
// injection.
QObject* QPlimbContainer::instantiate(QDependencyDescriptor* descriptor, const QMetaMethod& constructor) {
    QDependencyArgumentsResolver resolver(this);
    resolver.resolve(constructor, descriptor->metaObject);

    // An exception thrown by the constructor unwinds through newInstance to our caller.
    QObject* object = descriptor->metaObject->newInstance(
        resolver.argument(0), resolver.argument(1), resolver.argument(2), resolver.argument(3),
        resolver.argument(4), resolver.argument(5), resolver.argument(6), resolver.argument(7),
        resolver.argument(8), resolver.argument(9));
    if (!object)
        return nullptr; // also when the constructor has more parameters than Qt can pass
    debugLine("Created new object of type '%s' at 0x%.8llX", descriptor->metaObject->className(),
              address(object));

    // Until the object is handed out or tracked nobody else can delete it: a failure of the
    // injection steps deletes it here.
    try {
        // Properties are set before the injected methods run, so such a method can already use
        // them.
        QLinkedObjects linked = injectProperties(object, descriptor);
        linked += injectMethods(object, descriptor);
        linked += resolver.linkedObjects();
        // Only transients get a record. The links of a singleton are dropped here, while the
        // transients made for it have records of their own, which the container's destructor works
        // through.
        if (descriptor->lifestyle != LifestyleSingleton) {
            // Direct: the container must forget the object before its memory is gone.
            if (!connect(object, &QObject::destroyed, this, &QPlimbContainer::transientDestroyed,
                         Qt::DirectConnection))
                throw std::runtime_error("DI container internal error: cannot connect slot to signal");
            auto record = std::make_unique<TransientRecord>();
            record->descriptor = descriptor;
            record->object = object;
            record->linked = linked;
            m_transients[key(object)] = std::move(record);
            debugLine("Registered transient object type '%s' 0x%.8llX, instance has %d linked objects",
                      descriptor->metaObject->className(), address(object), int(linked.size()));
        }
    } catch (...) {
        delete object;
        throw;
    }
    return object;
}

// Handles entries such as "reports:IReportsManager", which uses the any tag. Empty fields are
// kept, so "reports:IReportsManager:" has three fields and asks for the empty tag instead. One
// field or more than three is an error.
QLinkedObjects QPlimbContainer::injectProperties(QObject* object, const QDependencyDescriptor* descriptor) {
    QLinkedObjects linked;
    for (const QString& value : classInfoValues(descriptor->metaObject, "DependencyProperty")) {
        const QStringList fields = value.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        if (fields.size() < 2 || fields.size() > 3)
            throw std::invalid_argument("Class info parse error when analyzing class '" +
                                        text(descriptor->className) + "' for properties injection");
        QDependencyDescriptor* dependency =
            findDescriptor(fields.at(1), fields.size() == 3 ? fields.at(2) : anyTag());
        QObject* dependencyObject = createObject(dependency);
        linked.append({dependency, dependencyObject});
        // The variant carries a plain QObject pointer, which Qt casts to the pointer type of the
        // property. A name that the class does not declare becomes a dynamic property in Qt and
        // raises no error here.
        object->setProperty(fields.at(0).toLatin1().constData(), QVariant::fromValue(dependencyObject));
    }
    return linked;
}

// Runs the listed methods in class-info order, each with a resolver of its own, and collects the
// objects obtained for their parameters. A second field is accepted but not read.
QLinkedObjects QPlimbContainer::injectMethods(QObject* object, const QDependencyDescriptor* descriptor) {
    QLinkedObjects linked;
    for (const QString& value : classInfoValues(descriptor->metaObject, "DependencyMethod")) {
        const QStringList fields = value.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        if (fields.size() < 1 || fields.size() > 2)
            throw std::invalid_argument("Class info parse error when analyzing class '" +
                                        text(descriptor->className) + "' for methods injection");
        const QMetaMethod method = findInvokableMethod(descriptor->metaObject, fields.at(0));
        QDependencyArgumentsResolver resolver(this);
        resolver.resolve(method, descriptor->metaObject);
        // With the automatic connection type, a call from the thread the object lives in runs at
        // once, so the arguments are still alive and the method has finished before the next entry
        // is handled.
        if (!method.invoke(object, Qt::AutoConnection, resolver.argument(0), resolver.argument(1),
                           resolver.argument(2), resolver.argument(3), resolver.argument(4),
                           resolver.argument(5), resolver.argument(6), resolver.argument(7),
                           resolver.argument(8), resolver.argument(9)))
            throw InvokationException("Dependency method '" + text(fields.at(0)) + "' invokation error");
        linked += resolver.linkedObjects();
    }
    return linked;
}

// Searches only the methods the class itself declares, from methodOffset() on; inherited ones are
// not found. Among overloads the first in meta-object order is taken.
QMetaMethod QPlimbContainer::findInvokableMethod(const QMetaObject* metaObject, const QString& name) {
    const QByteArray wanted = name.toLatin1();
    for (int i = metaObject->methodOffset(); i < metaObject->methodCount(); ++i) {
        const QMetaMethod method = metaObject->method(i);
        const QByteArray signature = method.methodSignature();
        // The name must end where the match ends: "init" matches "init(QObject*)" because "("
        // follows, but not "initAll()", where "A" continues the name. A complete signature matches
        // as well.
        if (signature.startsWith(wanted) &&
            (signature.size() == wanted.size() || !isIdentifierCharacter(signature.at(wanted.size()))))
            return method;
    }
    throw InvokationException("Method '" + text(name) + "' not found or not Q_INVOKABLE in class '" +
                              metaObject->className() + "'");
}

// Collects every value stored under `key`, since a class may repeat an entry. Starting at
// classInfoOffset() leaves out the base classes, so tags and injections are not inherited. A null
// meta-object yields an empty list, which lets registerDescriptor handle a descriptor that has
// none.
QStringList QPlimbContainer::classInfoValues(const QMetaObject* metaObject, const char* key) {
    QStringList values;
    if (!metaObject)
        return values;
    for (int i = metaObject->classInfoOffset(); i < metaObject->classInfoCount(); ++i) {
        const QMetaClassInfo info = metaObject->classInfo(i);
        if (std::strcmp(info.name(), key) == 0)
            values.append(QString::fromLatin1(info.value()));
    }
    return values;
}

QString QPlimbContainer::defaultTypeTag(const QStringList& values, const QString& typeName,
                                        const QMetaObject* metaObject) {
    // The first exact match ends the search. With "IFoo:main" and "IBar:alt", the type "IBar"
    // gives "alt" and an unlisted type gives the any tag. Entries are checked as they are reached,
    // so a malformed one after the match goes unnoticed.
    for (const QString& value : values) {
        const QStringList fields = value.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        if (fields.size() != 2)
            throw std::invalid_argument(std::string("Class info parse error when analyzing class '") +
                                        metaObject->className() + "' for default type tag");
        if (fields.at(0) == typeName)
            return fields.at(1);
    }
    return anyTag();
}

// ---- ownership ----

bool QPlimbContainer::owns(QObject* object) const {
    // Without this check a null pointer would compare equal to the empty instance of every
    // transient or not yet built singleton and be reported as owned.
    if (!object)
        throw std::invalid_argument("Argument cannot be NULL");
    for (const auto& entry : m_registry)
        for (const auto& descriptor : entry.second)
            if (descriptor->instance == object)
                return true;
    return false;
}

// `object` itself is not deleted and still belongs to the caller, but the transients made for it
// are released while it lives on, so it must not use them afterwards.
void QPlimbContainer::unregisterObjectInstance(QObject* object) {
    if (!forgetTransient(object))
        throw ResolvingDependenciesException("No object instances were found");
}

void QPlimbContainer::transientDestroyed(QObject* object) noexcept {
    // Runs inside the destructor of `object`: nothing may leave it. An object that is not
    // tracked (forgotten through unregisterObjectInstance before) has nothing to cascade.
    try {
        forgetTransient(object);
    } catch (const std::exception& e) {
        qWarning("QPlimbContainer: forgetting a destroyed object failed: %s", e.what());
    } catch (...) {
        qWarning("QPlimbContainer: forgetting a destroyed object failed");
    }
}

// Deletes `object` unless its deletion is already under way; returns whether it did.
bool QPlimbContainer::releaseObject(QObject* object) {
    // This is what ends cascades that lead back to an object already being deleted; the caller
    // learns from the false result that nothing changed.
    if (isUnderDeletion(object))
        return false;
    m_underDeletion.push_back(object);
    if (m_flags & DeferredDeletion) {
        // The object is forgotten now and deleted by the event loop later; once it is
        // disconnected and forgotten nothing here refers to it any more.
        disconnect(object, &QObject::destroyed, this, &QPlimbContainer::transientDestroyed);
        // Singletons and given instances have no record, so there is nothing to forget for them.
        if (m_transients.count(key(object)))
            forgetTransient(object);
        // For a transient forgetTransient has already removed the mark; for a singleton or given
        // instance it is removed here.
        removeFromUnderDeletion(object);
        object->deleteLater();
    } else {
        // A singleton has no connection that would clear its mark, so the mark stays. An instance
        // registered under two names is thereby deleted once: the second release finds it marked
        // and returns.
        delete object; // a transient's destroyed() forgets it, nested in this step
    }
    // Only the numeric address is used here; the object may no longer exist.
    debugLine("Object at 0x%.8llX was deleted by Plimb Container", address(object));
    return true;
}

// Forgets the transient `object` and deletes what goes with it: the transients built from it
// and the transients made for it. Returns false, changing nothing, when it is not tracked.
bool QPlimbContainer::forgetTransient(QObject* object) {
    // True when this call set the mark, that is when the deletion began outside releaseObject or
    // came through unregisterObjectInstance. If no record is found, only a mark set here is taken
    // back; one set by releaseObject is left to it.
    bool markedHere = false;
    if (!isUnderDeletion(object)) {
        debugLine("Object 0x%.8llX was deleted immediatedly by user", address(object));
        m_underDeletion.push_back(object);
        markedHere = true;
    }
    debugLine("Unregister object instance %.8llX", address(object));
    const auto found = m_transients.find(key(object));
    if (found == m_transients.end()) {
        if (markedHere)
            removeFromUnderDeletion(object);
        return false;
    }
    // Copied before the cascade, because the nested deletions below change the table that holds
    // the record.
    const QLinkedObjects ownLinks = found->second->linked;

    // Transients built from `object` go with it. A deletion changes the table, so the walk
    // starts again after each one; it ends after a walk that deletes nothing.
    for (bool deleted = true; deleted;) {
        deleted = false;
        for (const auto& entry : m_transients) {
            if (!entry.second->links(object))
                continue;
            QObject* dependent = entry.second->object;
            debugLine("Try to request delete object (%.8llX) that dependencies from this (%.8llX)",
                      address(dependent), address(object));
            // False means the dependent is already on its way out, and the walk simply goes on.
            // Suppose A was built from B and A is deleted: A's links release B, and B's own walk
            // then finds A linking to it. A is marked, so B finishes and control returns to A.
            if (releaseObject(dependent)) {
                deleted = true;
                break;
            }
        }
    }

    // The transients made for `object`; singletons and given instances stay.
    for (const QLinkedObject& link : ownLinks)
        if (link.descriptor->lifestyle != LifestyleSingleton)
            releaseObject(link.object);

    // The record goes last, so the object counts as tracked during the whole cascade.
    m_transients.erase(key(object));
    // The mark must not outlast the object: a new object may get the same address and would then
    // be taken for one under deletion.
    removeFromUnderDeletion(object);
    return true;
}

bool QPlimbContainer::isUnderDeletion(const QObject* object) const {
    return std::find(m_underDeletion.begin(), m_underDeletion.end(), object) != m_underDeletion.end();
}

// Removes every entry for the object and does nothing when there is none, so calling it twice does
// no harm.
void QPlimbContainer::removeFromUnderDeletion(const QObject* object) {
    m_underDeletion.erase(std::remove(m_underDeletion.begin(), m_underDeletion.end(), object),
                          m_underDeletion.end());
}

// Takes a printf format, whose arguments must match its conversions. The arguments are evaluated
// by the caller even when debug output is off; only the formatting and printing are skipped.
void QPlimbContainer::debugLine(const char* format, ...) const {
    if (!(m_flags & DebugOutput))
        return;
    va_list arguments;
    va_start(arguments, format);
    const QString line = QString::vasprintf(format, arguments);
    va_end(arguments);
    qDebug().noquote() << line;
}
