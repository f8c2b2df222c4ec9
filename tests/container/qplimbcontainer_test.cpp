// Behaviour of the dependency-injection container: registration conflicts, resolution by tag,
// constructor choice and injection, lifestyles, the deletion cascade and the container's end.

#include "duplicateregistrationexception.h"
#include "invokationexception.h"
#include "qdependencyparameter.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "resolvingdependenciesexception.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every fixture class writes its name and address here when it is destroyed.
struct Destruction {
    std::string name;
    // The address is that of the Logged part, which lies behind the QObject part, so it differs
    // from the object's QObject pointer by a fixed offset. Addresses in the log may be compared
    // with each other, but not directly with a QObject pointer.
    const void* address;
};
// The log is one static object shared by all tests of the process. It keeps growing until somebody
// clears it, which is why a loop that compares whole logs per row has to clear it at the start of
// each row.
std::vector<Destruction>& destructions() {
    static std::vector<Destruction> log;
    return log;
}
std::vector<std::string> destroyedNames() {
    std::vector<std::string> names;
    for (const Destruction& d : destructions())
        names.push_back(d.name);
    return names;
}

// Fixtures inherit this class after QObject. Bases are destroyed in reverse order, so the entry is
// written before ~QObject runs. Deletions set off from ~QObject therefore appear in the log behind
// the object that caused them, and the cascade tests depend on that order.
class Logged {
public:
    explicit Logged(const char* name)
        : m_name(name) {}
    ~Logged() { destructions().push_back({m_name, this}); }

private:
    // Only the pointer is kept, so the name must outlive the object; the fixtures pass string
    // literals.
    const char* m_name;
};

// The meta-object is reached through a virtual call, so a pointer to the interface still yields
// the name of the concrete class, such as ServiceA for an IService. A null object gives a text
// instead of a crash, so the comparison can report it.
std::string className(const QObject* object) {
    return object ? object->metaObject()->className() : "(null)";
}

} // namespace

// ---- fixture classes ----

class IService : public QObject {
    Q_OBJECT
};

class ServiceA : public IService {
    Q_OBJECT
public:
    // Without Q_INVOKABLE the constructor would be missing from the meta-object, and creation by
    // way of the meta-object could not find it.
    Q_INVOKABLE ServiceA() = default;
};

class ServiceB : public IService {
    Q_OBJECT
public:
    Q_INVOKABLE ServiceB() = default;
};

class ServiceC : public IService {
    Q_OBJECT
public:
    Q_INVOKABLE ServiceC() = default;
};

// Carries its tag in the class itself: registering it without any Tag parameter still makes it
// resolvable as "fromClassInfo".
class TaggedService : public IService {
    Q_OBJECT
    Q_CLASSINFO("DependencyTag", "fromClassInfo")
public:
    Q_INVOKABLE TaggedService() = default;
};

class DerivedFromTagged : public TaggedService { // declares no class information of its own
    Q_OBJECT
public:
    Q_INVOKABLE DerivedFromTagged() = default;
};

// The constructors are deliberately out of order of size. Taking the first or the last declared
// one would give "one" or "three, declared later", so only a choice by parameter count, with the
// earlier one winning a tie, yields "three".
class Chooser : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE explicit Chooser(ServiceA*)
        : chosen("one") {}
    Q_INVOKABLE Chooser(ServiceA* a, ServiceB* b, ServiceC* c)
        : chosen("three")
        , a(a)
        , b(b)
        , c(c) {}
    Q_INVOKABLE Chooser(ServiceA*, ServiceB*)
        : chosen("two") {}
    Q_INVOKABLE Chooser(ServiceC*, ServiceB*, ServiceA*)
        : chosen("three, declared later") {}
    std::string chosen;
    ServiceA* a = nullptr;
    ServiceB* b = nullptr;
    ServiceC* c = nullptr;
};

// The constructor is public but unknown to the meta-object. Registration still succeeds, and the
// failure appears only when the class is resolved.
class NoInvokableConstructor : public QObject {
    Q_OBJECT
public:
    NoInvokableConstructor() = default;
};

// No test registers this class, so a constructor that asks for it cannot be satisfied.
class Unregistered : public QObject {
    Q_OBJECT
};

class NeedsUnregistered : public QObject {
    Q_OBJECT
public:
    // The first parameter can be resolved and the second cannot, so the failure arises in the
    // middle of the argument list.
    Q_INVOKABLE explicit NeedsUnregistered(ServiceA*, Unregistered*) {}
};

class ElevenParameters : public QObject { // one more than Qt can pass
    Q_OBJECT
public:
    Q_INVOKABLE ElevenParameters(ServiceA*, ServiceA*, ServiceA*, ServiceA*, ServiceA*, ServiceA*, ServiceA*,
                                 ServiceA*, ServiceA*, ServiceA*, ServiceA*) {}
};

class Consumer : public QObject, private Logged {
    Q_OBJECT
public:
    Q_INVOKABLE explicit Consumer(IService* service)
        : Logged("Consumer")
        , service(service) {}
    IService* service;
};

// The class information pairs a parameter's interface with the tag to use for it: IService
// parameters are resolved with "b". The ServiceA parameter has no entry and shows the fallback to
// "*".
class PicksTaggedDefault : public QObject {
    Q_OBJECT
    Q_CLASSINFO("UseDefaultTag", "IService:b")
public:
    Q_INVOKABLE PicksTaggedDefault(IService* service, ServiceA* other)
        : service(service)
        , other(other) {}
    IService* service;
    ServiceA* other;
};

// The value lacks the colon and the tag behind it, so it cannot be split into interface and tag.
class MalformedDefaultTag : public QObject {
    Q_OBJECT
    Q_CLASSINFO("UseDefaultTag", "IService")
public:
    Q_INVOKABLE explicit MalformedDefaultTag(IService*) {}
};

// Each entry reads property, interface and an optional tag. The same key occurs twice, so every
// entry has to be visited and not just one looked up by key. There is no declared property
// "extra", so setting it creates a dynamic property on the object.
class InjectedProperty : public QObject, private Logged {
    Q_OBJECT
    Q_CLASSINFO("DependencyProperty", "service:IService:b")
    Q_CLASSINFO("DependencyProperty", "extra:IService")
    Q_PROPERTY(IService* service MEMBER service)
public:
    Q_INVOKABLE InjectedProperty()
        : Logged("InjectedProperty") {}
    IService* service = nullptr;
};

// The entry names a property but no interface. The fault is met after construction, and the Logged
// base makes visible what happens to the half-finished object.
class MalformedProperty : public QObject, private Logged {
    Q_OBJECT
    Q_CLASSINFO("DependencyProperty", "service")
public:
    Q_INVOKABLE MalformedProperty()
        : Logged("MalformedProperty") {}
};

class InjectedMethod : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DependencyMethod", "setService")
public:
    Q_INVOKABLE InjectedMethod() = default;
    // Declared first: a name must not find a method whose longer name begins with it.
    Q_INVOKABLE void setServiceLater(IService*) { wrongMethodCalled = true; }
    // The declared name must match in full: "setService" is also the beginning of
    // "setServiceLater", so a plain prefix search would stop at the method above.
    Q_INVOKABLE void setService(IService* s) { service = s; }
    IService* service = nullptr;
    bool wrongMethodCalled = false;
};

// "setServ" is only the beginning of an existing method's name, so the lookup has to fail instead
// of calling setService.
class MissingMethod : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DependencyMethod", "setServ")
public:
    Q_INVOKABLE MissingMethod() = default;
    Q_INVOKABLE void setService(IService*) {}
};

// A type of its own lets the test tell the constructor's exception, passed on unchanged, from one
// the container would raise itself.
class ConstructorFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ThrowingConstructor : public QObject {
    Q_OBJECT
public:
    // The Consumer parameter forces the container to build an argument before the constructor
    // runs, so an object is left over when it throws.
    Q_INVOKABLE explicit ThrowingConstructor(Consumer*) { throw ConstructorFailure("view"); }
};

// A second, polymorphic base behind QObject, as the views have.
class Mixin {
public:
    virtual ~Mixin() = default;
    // Being virtual, the call goes through the Mixin part's own table. A wrongly adjusted pointer
    // would hardly return 42, so the value checks the pointer as well as the class.
    virtual int mixinValue() const { return 42; }
};

class IMixed : public QObject {
    Q_OBJECT
};

class MixedImplementation : public IMixed, public Mixin {
    Q_OBJECT
public:
    Q_INVOKABLE MixedImplementation() = default;
};

// Asks for the same implementation class once by its interface and once by its own name, so both
// pointer types pass through one constructor call.
class MixedConsumer : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE MixedConsumer(IMixed* byInterface, MixedImplementation* byClass)
        : byInterface(byInterface)
        , byClass(byClass) {}
    IMixed* byInterface;
    MixedImplementation* byClass;
};

// A plain (non-QObject) interface: its part of the object does not start where QObject does.
class IPlain {
public:
    virtual ~IPlain() = default;
    virtual int plainValue() const = 0;
};
// Q_INTERFACES needs this declaration. With both in place the generated cast code of
// PlainImplementation can turn a QObject into the IPlain part at its real position.
Q_DECLARE_INTERFACE(IPlain, "replivo.test.IPlain")

class PlainImplementation : public QObject, public IPlain {
    Q_OBJECT
    Q_INTERFACES(IPlain)
public:
    Q_INVOKABLE PlainImplementation() = default;
    int plainValue() const override { return 7; }
};

class PlainConsumer : public QObject {
    Q_OBJECT
public:
    // The parameter class is no QObject, so passing on the QObject pointer unchanged would hand
    // over the wrong address.
    Q_INVOKABLE explicit PlainConsumer(IPlain* plain)
        : plain(plain) {}
    IPlain* plain;
};

// Ownership fixtures: Top is built from Whole, Whole from Part.
class Part : public QObject, private Logged {
    Q_OBJECT
public:
    Q_INVOKABLE Part()
        : Logged("Part") {}
};

class Whole : public QObject, private Logged {
    Q_OBJECT
public:
    Q_INVOKABLE explicit Whole(Part* part)
        : Logged("Whole")
        , part(part) {}
    // Public, like the same kind of field in Top, so that a test can delete an inner object
    // directly and watch the cascade run outward.
    Part* part;
};

class Top : public QObject, private Logged {
    Q_OBJECT
public:
    Q_INVOKABLE explicit Top(Whole* whole)
        : Logged("Top")
        , whole(whole) {}
    Whole* whole;
};

// The three interfaces are declared and registered as Z, A, M. Alphabetical order is a different
// one, so the order in which the container ends its singletons cannot be mistaken for registration
// order.
class ISingletonZ : public QObject {
    Q_OBJECT
};
class ISingletonA : public QObject {
    Q_OBJECT
};
class ISingletonM : public QObject {
    Q_OBJECT
};

class SingletonZ : public ISingletonZ, private Logged {
    Q_OBJECT
public:
    Q_INVOKABLE SingletonZ()
        : Logged("SingletonZ") {}
};

class SingletonA1 : public ISingletonA, private Logged {
    Q_OBJECT
public:
    Q_INVOKABLE SingletonA1()
        : Logged("SingletonA1") {}
};

// Shares its interface with SingletonA1. The two can be registered together only under different
// tags, and they show the order among singletons of equal interface name.
class SingletonA2 : public ISingletonA, private Logged {
    Q_OBJECT
public:
    Q_INVOKABLE SingletonA2()
        : Logged("SingletonA2") {}
};

class InstanceM : public ISingletonM, private Logged {
    Q_OBJECT
public:
    // Not invokable: objects of this class are made by the test and handed over ready-made, never
    // built by the container.
    InstanceM()
        : Logged("InstanceM") {}
};

class NeedsContainer : public QObject, private Logged {
    Q_OBJECT
public:
    Q_INVOKABLE NeedsContainer(QPlimbContainer* container, ISingletonZ* z)
        : Logged("NeedsContainer")
        , container(container)
        , z(z) {}
    QPlimbContainer* container;
    ISingletonZ* z;
};

namespace {

using Step = std::function<void(QPlimbContainer&)>;

// Registers a ready-made object; the caller keeps it when the registration fails.
template <class TInterface, class TImplementation>
void registerNew(QPlimbContainer& container, const QString& tag) {
    // The unique_ptr owns the object while registration may still throw, for instance when a
    // second instance uses the empty tag, and then deletes it. Only after success is it released,
    // because the container owns it from then on. Releasing earlier would leak the refused object,
    // releasing never would delete it twice.
    auto object = std::make_unique<TImplementation>();
    container.registerInstance<TInterface, TImplementation>(object.get(), tag);
    object.release();
}

class ContainerTest : public ::testing::Test {
protected:
    // Empties the shared log so that objects destroyed by an earlier test, or at its end, are not
    // counted here.
    void SetUp() override { destructions().clear(); }
};

// ---- registration ----

TEST_F(ContainerTest, ParametersCarryTheirKindAndBytes) {
    // "guiBinding" has ten characters, and the stored length of 11 includes the terminating zero.
    // That is why bytes() can also be read as a C string.
    const QDependencyParameter tag = Tag("guiBinding");
    EXPECT_EQ(tag.kind(), QDependencyParameter::TagParameter);
    EXPECT_EQ(tag.length(), 11);
    EXPECT_EQ(std::string(tag.bytes(), 11), std::string("guiBinding", 11));

    const QDependencyParameter copy = tag;
    EXPECT_EQ(copy.length(), 11);
    EXPECT_STREQ(copy.bytes(), "guiBinding");

    const QDependencyParameter lifestyle = Lifestyle(LifestyleSingleton);
    EXPECT_EQ(lifestyle.kind(), QDependencyParameter::LifestyleParameter);
    // An assertion and not an expectation, because the copy below reads exactly four bytes. memcpy
    // avoids reading a qint32 through a char pointer, which may be misaligned.
    ASSERT_EQ(lifestyle.length(), 4);
    qint32 value = 0;
    std::memcpy(&value, lifestyle.bytes(), 4);
    EXPECT_EQ(value, 1);

    const QDependencyParameter none;
    EXPECT_EQ(none.kind(), QDependencyParameter::NoParameter);
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(none.bytes(), nullptr);
    // A length of zero stores no data even though the given pointer is valid, so bytes() is null
    // just as for a default parameter.
    EXPECT_EQ(QDependencyParameter(QDependencyParameter::TagParameter, "x", 0).bytes(), nullptr);
}

// One row is a history and its outcome: the earlier steps must all succeed, then the last one is
// judged. Resolving with "*" afterwards shows what is really stored, whether or not the last step
// was refused.
struct ConflictCase {
    const char* name;
    std::vector<Step> earlier;
    Step last;
    std::string error;         // empty: the last registration succeeds
    std::string resolvedByAny; // what "*" yields afterwards
};

TEST_F(ContainerTest, RegistrationConflicts) {
    // Conflicts are judged per interface name and tag. ServiceA and then ServiceB without tags
    // under IService collide, while ServiceA under IService and again under its own name do not.
    // An untagged type and an instance with the empty tag also live side by side, although a
    // refusal prints both as ''.
    const std::vector<ConflictCase> cases = {
        {"two untagged types",
         {[](QPlimbContainer& c) { c.registerType<IService, ServiceA>(); }},
         [](QPlimbContainer& c) { c.registerType<IService, ServiceB>(); },
         "Type with instance 'ServiceB' and tag '' already registered",
         "ServiceA"},
        {"two different tags are both stored, in order",
         {[](QPlimbContainer& c) { c.registerType<IService, ServiceA>(Tag("a")); }},
         [](QPlimbContainer& c) { c.registerType<IService, ServiceB>(Tag("b")); },
         "",
         "ServiceA"},
        {"the same tag twice",
         {[](QPlimbContainer& c) { c.registerType<IService, ServiceA>(Tag("a")); }},
         [](QPlimbContainer& c) { c.registerType<IService, ServiceB>(Tag("a")); },
         "Type with instance 'ServiceB' and tag 'a' already registered",
         "ServiceA"},
        {"tags compare case-sensitively",
         {[](QPlimbContainer& c) { c.registerType<IService, ServiceA>(Tag("a")); }},
         [](QPlimbContainer& c) { c.registerType<IService, ServiceB>(Tag("A")); },
         "",
         "ServiceA"},
        {"tagged, then untagged",
         {[](QPlimbContainer& c) { c.registerType<IService, ServiceA>(Tag("a")); }},
         [](QPlimbContainer& c) { c.registerType<IService, ServiceB>(); },
         "",
         "ServiceB"},
        {"an instance with the empty tag beside an untagged type",
         {[](QPlimbContainer& c) { c.registerType<IService, ServiceA>(); }},
         [](QPlimbContainer& c) { registerNew<IService, ServiceB>(c, ""); },
         "",
         "ServiceA"},
        {"two instances with the empty tag",
         {[](QPlimbContainer& c) { registerNew<IService, ServiceA>(c, ""); }},
         [](QPlimbContainer& c) { registerNew<IService, ServiceB>(c, ""); },
         "Type with instance 'ServiceB' and tag '' already registered",
         "ServiceA"},
        {"a class-information tag meets a Tag parameter",
         {[](QPlimbContainer& c) { c.registerType<IService, TaggedService>(); }},
         [](QPlimbContainer& c) { c.registerType<IService, ServiceA>(Tag("fromClassInfo")); },
         "Type with instance 'ServiceA' and tag 'fromClassInfo' already registered",
         "TaggedService"},
        {"the text names the first tag of the new registration",
         {[](QPlimbContainer& c) { c.registerType<IService, ServiceA>(Tag("fromClassInfo")); }},
         [](QPlimbContainer& c) { c.registerType<IService, TaggedService>(Tag("own")); },
         "Type with instance 'TaggedService' and tag 'own' already registered",
         "ServiceA"},
        {"class-information tags are not inherited",
         {[](QPlimbContainer& c) { c.registerType<IService, DerivedFromTagged>(); }},
         [](QPlimbContainer& c) { c.registerType<IService, ServiceA>(); },
         "Type with instance 'ServiceA' and tag '' already registered",
         "DerivedFromTagged"},
        {"one class under two names",
         {[](QPlimbContainer& c) { c.registerType<IService, ServiceA>(); }},
         [](QPlimbContainer& c) { c.registerType<ServiceA>(); },
         "",
         "ServiceA"},
    };
    for (const ConflictCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh container per row keeps the registrations of one row from conflicting with those
        // of the next.
        QPlimbContainer container;
        for (const Step& step : row.earlier)
            step(container);
        if (row.error.empty()) {
            EXPECT_NO_THROW(row.last(container));
        } else {
            // Written out instead of EXPECT_THROW because the text matters too. ADD_FAILURE is
            // reached only when nothing was thrown; it marks the test as failed and lets the
            // remaining rows run.
            try {
                row.last(container);
                ADD_FAILURE() << "no DuplicateRegistrationException";
            } catch (const DuplicateRegistrationException& e) {
                EXPECT_EQ(e.what(), row.error);
            }
        }
        // A refused registration must leave the earlier ones usable. In "the same tag twice"
        // ServiceB is rejected and "*" still yields ServiceA; in "tagged, then untagged" both are
        // stored and the untagged ServiceB wins.
        EXPECT_EQ(className(container.resolve("IService", "*")), row.resolvedByAny);
    }
}

TEST_F(ContainerTest, RepeatedParameterKindsAreRefused) {
    struct Case {
        const char* name;
        Step registration;
        std::string error; // empty: accepted
    };
    // The check counts tags and lifestyles separately, so one of each is fine and a second of
    // either is refused wherever it stands. In the second row the two lifestyles are separated by
    // a tag and are still found. The text names interface and class, which are equal when a class
    // is registered under its own name.
    const std::vector<Case> cases = {
        {"two tags", [](QPlimbContainer& c) { c.registerType<IService, ServiceA>(Tag("a"), Tag("b")); },
         "Tag parameter may be specified only once. Error with type 'IService:ServiceA'"},
        {"two lifestyles, own name",
         [](QPlimbContainer& c) { c.registerType<ServiceA>(Lifestyle(1), Tag("x"), Lifestyle(0)); },
         "Lifestyle parameter may be specified only once. Error with type 'ServiceA:ServiceA'"},
        {"empty parameters may repeat",
         [](QPlimbContainer& c) {
             c.registerType<ServiceA>(QDependencyParameter(), Tag("x"), QDependencyParameter());
         },
         ""},
        {"unknown kinds are ignored",
         [](QPlimbContainer& c) {
             c.registerType<ServiceA>(QDependencyParameter(7, "zz", 2), QDependencyParameter(7, "zz", 2));
         },
         ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QPlimbContainer container;
        if (row.error.empty()) {
            EXPECT_NO_THROW(row.registration(container));
            continue;
        }
        try {
            row.registration(container);
            ADD_FAILURE() << "no std::invalid_argument";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), row.error);
        }
        // Reached only by the refused rows. Neither name may have a descriptor, which shows that
        // parameters are checked before anything is stored.
        EXPECT_THROW(container.findDescriptor("ServiceA", "*"), ResolvingDependenciesException);
        EXPECT_THROW(container.findDescriptor("IService", "*"), ResolvingDependenciesException);
    }
}

// ---- resolution ----

TEST_F(ContainerTest, ResolutionByTag) {
    struct Case {
        const char* name;
        std::vector<Step> registrations;
        QString tag;
        // Holds both kinds of outcome. A class name can never equal an error text, so a row that
        // resolves when it should throw, or the reverse, fails in whichever comparison it reaches.
        std::string expected; // a class name, or the exception's text
    };
    const Step aTaggedA = [](QPlimbContainer& c) { c.registerType<IService, ServiceA>(Tag("a")); };
    const Step bTaggedB = [](QPlimbContainer& c) { c.registerType<IService, ServiceB>(Tag("b")); };
    const Step untaggedC = [](QPlimbContainer& c) { c.registerType<IService, ServiceC>(); };
    const Step instanceB = [](QPlimbContainer& c) { registerNew<IService, ServiceB>(c, ""); };
    // The tag "*" takes an untagged registration if there is one and otherwise the first
    // registered: a, b and then untagged C yields ServiceC, but a and b alone yield ServiceA. The
    // empty tag is no wildcard. It matches an instance registered with "" and passes over an
    // untagged type. Named tags match exactly, so "A" does not find "a".
    const std::vector<Case> cases = {
        {"any tag, only tagged: the first registered", {aTaggedA, bTaggedB}, "*", "ServiceA"},
        {"any tag prefers the untagged, registered later", {aTaggedA, bTaggedB, untaggedC}, "*", "ServiceC"},
        {"a named tag", {aTaggedA, bTaggedB, untaggedC}, "b", "ServiceB"},
        {"a class-information tag",
         {[](QPlimbContainer& c) { c.registerType<IService, TaggedService>(); }},
         "fromClassInfo",
         "TaggedService"},
        {"the empty tag finds the instance with the empty tag", {untaggedC, instanceB}, "", "ServiceB"},
        {"the empty tag does not find an untagged type",
         {untaggedC},
         "",
         "Instance description not found for interface IService when resolving type 'IService' with tag ''"},
        {"a tag nobody carries",
         {aTaggedA, untaggedC},
         "A",
         "Instance description not found for interface IService when resolving type 'IService' with tag 'A'"},
        {"nothing registered",
         {},
         "*",
         "Instance description not found for interface IService when resolving type 'IService' with tag '*'"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QPlimbContainer container;
        for (const Step& step : row.registrations)
            step(container);
        try {
            EXPECT_EQ(className(container.resolve("IService", row.tag)), row.expected);
        } catch (const ResolvingDependenciesException& e) {
            EXPECT_EQ(e.what(), row.expected);
        }
    }
}

TEST_F(ContainerTest, TheConstructorWithMostParametersIsUsedFirstDeclaredAmongEquals) {
    QPlimbContainer container;
    // The three services are singletons so that the pointers the constructor received can be
    // compared with later resolutions. Transients would give a new object for every call.
    container.registerType<ServiceA>(Lifestyle(LifestyleSingleton));
    container.registerType<ServiceB>(Lifestyle(LifestyleSingleton));
    container.registerType<ServiceC>(Lifestyle(LifestyleSingleton));
    container.registerType<Chooser>();

    auto* chooser = container.resolve<Chooser>("*");
    ASSERT_NE(chooser, nullptr);
    // Two constructors have three parameters; the one declared first is taken, so "three, declared
    // later" must not appear.
    EXPECT_EQ(chooser->chosen, "three");
    EXPECT_EQ(chooser->a, container.resolve<ServiceA>("*"));
    EXPECT_EQ(chooser->b, container.resolve<ServiceB>("*"));
    EXPECT_EQ(chooser->c, container.resolve<ServiceC>("*"));
}

TEST_F(ContainerTest, ResolutionFailures) {
    struct Case {
        const char* name;
        QString interface;
        std::string error;
    };
    // A missing constructor parameter gives the short text, without the part "when resolving type"
    // that a direct request for an unknown interface adds. Eleven parameters pass the choice of
    // constructor and fail only when the object is created.
    const std::vector<Case> cases = {
        {"no invokable constructor", "NoInvokableConstructor",
         "Object type 'NoInvokableConstructor' has no compatible constructors"},
        {"a parameter that is not registered: plain text", "NeedsUnregistered",
         "Instance description not found for interface Unregistered"},
        {"more parameters than Qt passes", "ElevenParameters",
         "Object type 'ElevenParameters' creation error"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QPlimbContainer container;
        // Every row registers all the classes, the unusable ones included, which shows that a
        // class that cannot be built does no harm until it is asked for.
        container.registerType<ServiceA>();
        container.registerType<NoInvokableConstructor>();
        container.registerType<NeedsUnregistered>();
        container.registerType<ElevenParameters>();
        try {
            container.resolve(row.interface, "*");
            ADD_FAILURE() << "no ResolvingDependenciesException";
        } catch (const ResolvingDependenciesException& e) {
            EXPECT_EQ(e.what(), row.error);
        }
    }
}

TEST_F(ContainerTest, SingletonAgainstTransient) {
    struct Case {
        const char* name;
        QDependencyParameter lifestyle;
        bool shared;
    };
    // Only the singleton value shares the object. Leaving the lifestyle out, or giving a value
    // such as 2, behaves like transient and is not an error.
    const std::vector<Case> cases = {
        {"no lifestyle", QDependencyParameter(), false},
        {"transient", Lifestyle(LifestyleTransient), false},
        {"singleton", Lifestyle(LifestyleSingleton), true},
        {"any other value is transient", Lifestyle(2), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QPlimbContainer container;
        container.registerType<IService, ServiceA>(row.lifestyle);
        container.registerType<Consumer>();

        QObject* first = container.resolve("IService", "*");
        QObject* second = container.resolve("IService", "*");
        // Both objects are still alive here, so different addresses really mean different objects
        // and not a reused block of memory.
        EXPECT_EQ(first == second, row.shared);
        // owns() answers for singletons only. A transient is false here although the container
        // tracks it and deletes it at its end.
        EXPECT_EQ(container.owns(first), row.shared);

        auto* consumer1 = container.resolve<Consumer>("*");
        auto* consumer2 = container.resolve<Consumer>("*");
        // Consumer itself is transient in every row, so two are made; only the service inside them
        // may be shared, also with the one resolved directly.
        EXPECT_NE(consumer1, consumer2);
        EXPECT_EQ(consumer1->service == consumer2->service, row.shared);
        EXPECT_EQ(consumer1->service == first, row.shared);
    }
}

TEST_F(ContainerTest, DefaultTagsPropertiesAndMethodsFromClassInformation) {
    QPlimbContainer container;
    container.registerType<IService, ServiceA>();
    container.registerType<IService, ServiceB>(Tag("b"));
    // ServiceA is registered a second time under its own name because PicksTaggedDefault has a
    // parameter of that class; the registration under IService would not be found for it.
    container.registerType<ServiceA>();
    container.registerType<PicksTaggedDefault>();
    container.registerType<InjectedProperty>();
    container.registerType<InjectedMethod>();

    auto* picks = container.resolve<PicksTaggedDefault>("*");
    EXPECT_EQ(className(picks->service), "ServiceB");
    EXPECT_EQ(className(picks->other), "ServiceA"); // types without an entry use "*"

    auto* injected = container.resolve<InjectedProperty>("*");
    EXPECT_EQ(className(injected->service), "ServiceB");
    EXPECT_EQ(className(injected->property("extra").value<QObject*>()), "ServiceA"); // a dynamic property

    auto* method = container.resolve<InjectedMethod>("*");
    EXPECT_EQ(className(method->service), "ServiceA");
    EXPECT_FALSE(method->wrongMethodCalled);

    // Injected transients go with the object they were made for.
    QPointer<QObject> injectedService = injected->service;
    // Deleting the owner by hand must also delete the service made for its property. The QPointer
    // was taken beforehand, since injected may not be touched after this line, and it turns null
    // when the service dies.
    delete injected;
    EXPECT_TRUE(injectedService.isNull());
}

TEST_F(ContainerTest, MalformedClassInformation) {
    struct Case {
        const char* name;
        Step registration;
        QString interface;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"default tag without two fields", [](QPlimbContainer& c) { c.registerType<MalformedDefaultTag>(); },
         "MalformedDefaultTag",
         "Class info parse error when analyzing class 'MalformedDefaultTag' for default type tag"},
        {"property without an interface", [](QPlimbContainer& c) { c.registerType<MalformedProperty>(); },
         "MalformedProperty",
         "Class info parse error when analyzing class 'MalformedProperty' for properties injection"},
        {"method name that only begins a method's name",
         [](QPlimbContainer& c) { c.registerType<MissingMethod>(); }, "MissingMethod",
         "Method 'setServ' not found or not Q_INVOKABLE in class 'MissingMethod'"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QPlimbContainer container;
        // IService is available in every row, so a failure can come only from the malformed entry
        // and not from a missing dependency.
        container.registerType<IService, ServiceA>();
        row.registration(container);
        try {
            container.resolve(row.interface, "*");
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), row.error);
        } catch (const InvokationException& e) {
            // The rows differ in the type of exception as well as in its text. Both types are
            // caught and compared the same way, and any other type would escape and fail the test.
            EXPECT_EQ(e.what(), row.error);
        }
    }
}

TEST_F(ContainerTest, AnObjectWhoseInjectionFailsIsDeleted) {
    QPlimbContainer container;
    container.registerType<MalformedProperty>();
    EXPECT_THROW(container.resolve("MalformedProperty", "*"), std::invalid_argument);
    // Checked while the container still exists. The single entry shows that the object had been
    // built and was deleted as part of the failed resolve, not later by the container's end.
    EXPECT_EQ(destroyedNames(), std::vector<std::string>{"MalformedProperty"});
}

TEST_F(ContainerTest, AConstructorExceptionUnwindsThroughQtToTheCaller) {
    {
        QPlimbContainer container;
        container.registerType<IService, ServiceA>();
        container.registerType<Consumer>();
        container.registerType<ThrowingConstructor>();
        try {
            // Resolving builds a ServiceA for the Consumer and the Consumer for the constructor,
            // which then throws. The exception has to arrive with its own type and text.
            container.resolve("ThrowingConstructor", "*");
            ADD_FAILURE() << "no exception";
        } catch (const ConstructorFailure& e) {
            EXPECT_STREQ(e.what(), "view");
        }
        // The argument made for it stays tracked until the container ends.
        EXPECT_EQ(destroyedNames(), std::vector<std::string>{});
    }
    // One entry only: the Consumer is deleted when the container ends. ServiceA does not write to
    // the log, and ThrowingConstructor never became a complete object.
    EXPECT_EQ(destroyedNames(), std::vector<std::string>{"Consumer"});
}

TEST_F(ContainerTest, ConstructorsReceiveThePointerOfTheParameterClass) {
    QPlimbContainer container;
    container.registerType<IMixed, MixedImplementation>(Lifestyle(LifestyleSingleton));
    container.registerType<MixedImplementation>(Lifestyle(LifestyleSingleton));
    container.registerType<MixedConsumer>();
    auto* plain = new PlainImplementation;
    // The descriptor is given by hand with the interface name as text, and it holds the ready
    // object as a QObject. The container therefore has to find the IPlain part by itself when
    // PlainConsumer asks for it.
    container.registerDescriptor("IPlain", QDependencyDescriptor(&PlainImplementation::staticMetaObject,
                                                                 LifestyleSingleton, "", plain));
    container.registerType<PlainConsumer>();

    // QObject is the first base of the classes the container builds, so their QObject part
    // starts where the object does and the QObject pointer is the class pointer.
    auto* mixed = container.resolve<MixedImplementation>("*");
    EXPECT_EQ(static_cast<void*>(static_cast<QObject*>(mixed)), static_cast<void*>(mixed));

    auto* consumer = container.resolve<MixedConsumer>("*");
    EXPECT_EQ(consumer->byInterface, container.resolve<IMixed>("*"));
    EXPECT_EQ(consumer->byClass, mixed);
    EXPECT_EQ(consumer->byClass->mixinValue(), 42);

    // A plain interface's part lies elsewhere in the object; the constructor still gets it.
    auto* plainConsumer = container.resolve<PlainConsumer>("*");
    // Makes sure the case is a real one: if both parts began at the same address, a constructor
    // given the unadjusted pointer would pass the checks below as well.
    ASSERT_NE(static_cast<void*>(static_cast<IPlain*>(plain)), static_cast<void*>(plain));
    EXPECT_EQ(plainConsumer->plain, static_cast<IPlain*>(plain));
    EXPECT_EQ(plainConsumer->plain->plainValue(), 7);
}

// ---- ownership and release ----

TEST_F(ContainerTest, TheCascadeInBothDirections) {
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these locals
    // are declared before it and are destroyed after it.
    int argc = 1;
    char name[] = "container_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv); // runs the deferred deletions

    enum Target { DeleteTop, DeleteWhole, DeletePart, ReleaseHolder };
    struct Case {
        const char* name;
        int flags;
        Target target;
        std::vector<std::string> destroyed;
    };
    // Deleting an object first takes what was built from it and then what was made for it, so
    // Whole gives Whole, Top, Part. With deferred deletion the order of the requests shows
    // instead: deleting Part immediately gives Part, Whole, Top, but deferred Part, Top, Whole,
    // because Top at the end of the chain is queued before Whole.
    const std::vector<Case> cases = {
        {"the outer object takes what was made for it", 0, DeleteTop, {"Top", "Whole", "Part"}},
        {"the inner object takes what was built from it", 0, DeletePart, {"Part", "Whole", "Top"}},
        {"the middle object takes both", 0, DeleteWhole, {"Whole", "Top", "Part"}},
        {"a holder's release starts the cascade", 0, ReleaseHolder, {"Top", "Whole", "Part"}},
        // Deferred deletions run in the order they were scheduled: innermost first.
        {"deferred: outer first", QPlimbContainer::DeferredDeletion, DeleteTop, {"Top", "Part", "Whole"}},
        {"deferred: inner first", QPlimbContainer::DeferredDeletion, DeletePart, {"Part", "Top", "Whole"}},
        {"deferred: middle", QPlimbContainer::DeferredDeletion, DeleteWhole, {"Whole", "Top", "Part"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        destructions().clear();
        {
            QPlimbContainer container(row.flags);
            container.registerType<Part>();
            container.registerType<Whole>();
            container.registerType<Top>();
            // The holder resolves Top, which makes Whole and Part as well. All three are
            // transient, so a deletion at any point of the chain has to reach the other two.
            QPlimbPointer<Top> top(&container, "*");
            ASSERT_FALSE(top.isNull());
            switch (row.target) {
            case DeleteTop:
                delete top.data();
                break;
            case DeleteWhole:
                // The member is reached through the holder, and Top is deleted along with it in
                // this statement, so top must not be used to reach anything afterwards.
                delete top->whole;
                break;
            case DeletePart:
                delete top->whole->part;
                break;
            case ReleaseHolder:
                top.release();
                break;
            }
            // No event loop runs in the test, so objects passed to deleteLater would stay alive.
            // This call delivers just the deletion events. For the rows without deferred deletion
            // there is nothing to deliver.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(destroyedNames(), row.destroyed);
            // Holds for every target, also when the test deleted the object behind the holder's
            // back: the holder notices and does not keep a dangling pointer.
            EXPECT_TRUE(top.isNull());
        } // neither the holder nor the container deletes anything again
        // Holder and container are gone by now. Delivering once more brings any request queued
        // during their end to light, so a second deletion would show up in the log.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(destroyedNames(), row.destroyed);
    }
}

TEST_F(ContainerTest, HoldersDeleteTransientsAndLeaveWhatTheContainerOwns) {
    struct Case {
        const char* name;
        QDependencyParameter lifestyle;
        bool aliveAfterRelease;
    };
    const std::vector<Case> cases = {
        {"transient", Lifestyle(LifestyleTransient), false},
        {"singleton", Lifestyle(LifestyleSingleton), true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        destructions().clear();
        {
            QPlimbContainer container;
            container.registerType<Part>(row.lifestyle);
            QPlimbPointer<Part> holder(&container, "*");
            // Watches the object independently of the holder, whose own pointer is null after
            // release() in both rows and so says nothing about whether the object lives.
            QPointer<Part> object = holder.data();
            holder.release();
            EXPECT_TRUE(holder.isNull());
            EXPECT_EQ(!object.isNull(), row.aliveAfterRelease);
        }
        // Exactly one entry in both rows: the holder deleted the transient, the container's end
        // the singleton, and neither did it twice.
        EXPECT_EQ(destroyedNames(), std::vector<std::string>{"Part"});
    }
}

TEST_F(ContainerTest, HoldersOutlivingTheContainerDeleteNothing) {
    // Kept on the heap so that it can end first. As a plain local declared before the holders it
    // would be destroyed after them, and the case would never arise.
    auto container = std::make_unique<QPlimbContainer>();
    container->registerType<Part>();
    container->registerType<Whole>(Lifestyle(LifestyleSingleton));
    QPlimbPointer<Part> transient(container.get(), "*");
    QPlimbPointer<Whole> singleton(container.get(), "*");
    container.reset();
    EXPECT_TRUE(transient.isNull());
    EXPECT_TRUE(singleton.isNull());
    // Releasing an emptied holder has to be harmless, as do the holders' destructors that follow.
    transient.release();
    singleton.release();
    // There are two Parts, the one in the holder and the one built as Whole's argument. Both are
    // transient and go before the singleton Whole.
    EXPECT_EQ(destroyedNames(), (std::vector<std::string>{"Part", "Part", "Whole"}));
}

TEST_F(ContainerTest, SingletonArgumentsOutliveTheTransientsBuiltFromThem) {
    {
        QPlimbContainer container;
        container.registerType<Part>(Lifestyle(LifestyleSingleton));
        container.registerType<Whole>();
        auto* whole = container.resolve<Whole>("*");
        QPointer<Part> part = whole->part;
        // Deletes a transient whose argument is a singleton. The cascade must stop there, since
        // other objects may be using the same Part; it dies only with the container, as the second
        // log shows.
        delete whole;
        EXPECT_FALSE(part.isNull());
        EXPECT_EQ(destroyedNames(), std::vector<std::string>{"Whole"});
    }
    EXPECT_EQ(destroyedNames(), (std::vector<std::string>{"Whole", "Part"}));
}

TEST_F(ContainerTest, TheContainerEndsTransientsFirstThenSingletonsByInterfaceName) {
    std::vector<const void*> transientAddresses;
    {
        QPlimbContainer container;
        // Puts the container itself on offer, so that a constructor parameter of its class can be
        // filled. It is a local object here, so its end must not try to delete this entry.
        container.registerDescriptor(
            "QPlimbContainer",
            QDependencyDescriptor(&QPlimbContainer::staticMetaObject, LifestyleSingleton, "", &container));
        container.registerType<ISingletonZ, SingletonZ>(Lifestyle(LifestyleSingleton));
        container.registerType<ISingletonA, SingletonA1>(Lifestyle(LifestyleSingleton), Tag("1"));
        container.registerType<ISingletonA, SingletonA2>(Lifestyle(LifestyleSingleton), Tag("2"));
        registerNew<ISingletonM, InstanceM>(container, "");
        container.registerType<Part>();
        container.registerType<NeedsContainer>();

        // Tag "2" is resolved before "1" on purpose. SingletonA1 still has to be deleted first, so
        // within one interface the order is that of registration and not of creation.
        container.resolve("ISingletonA", "2");
        container.resolve("ISingletonA", "1");
        // Also creates SingletonZ, the last of the four singletons to come into being.
        auto* needs = container.resolve<NeedsContainer>("*");
        EXPECT_EQ(needs->container, &container);
        EXPECT_TRUE(container.owns(&container));
        for (int i = 0; i < 2; ++i)
            transientAddresses.push_back(container.resolve("Part", "*"));
        transientAddresses.push_back(needs);
    }
    const std::vector<Destruction>& log = destructions();
    // Three transients, namely two Parts and one NeedsContainer, plus four singletons. An
    // assertion, because the fixed indexes up to 6 below would otherwise read past the end.
    ASSERT_EQ(log.size(), 7u);
    // Transients go first, lowest address first.
    for (std::size_t i = 0; i < 3; ++i) {
        // Which class comes first depends on where the memory allocator placed the objects, so
        // either name is accepted at each of the three places.
        EXPECT_TRUE(log[i].name == "Part" || log[i].name == "NeedsContainer") << log[i].name;
        if (i > 0) {
            // Both classes have QObject and then Logged as direct bases, so the logged addresses
            // are shifted equally and sort like the objects themselves.
            EXPECT_LT(log[i - 1].address, log[i].address);
        }
    }
    // By interface name the order is ISingletonA, ISingletonM, ISingletonZ. The class names alone
    // would put InstanceM first.
    const std::vector<std::string> singletons = {log[3].name, log[4].name, log[5].name, log[6].name};
    EXPECT_EQ(singletons,
              (std::vector<std::string>{"SingletonA1", "SingletonA2", "InstanceM", "SingletonZ"}));
}

TEST_F(ContainerTest, OwnershipQueriesAndForgettingObjects) {
    QPlimbContainer container;
    container.registerType<Part>();
    registerNew<ISingletonM, InstanceM>(container, "");

    try {
        container.owns(nullptr);
        ADD_FAILURE() << "no std::invalid_argument";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Argument cannot be NULL");
    }
    // An instance handed over ready-made counts as owned, just like a singleton the container has
    // built.
    EXPECT_TRUE(container.owns(container.resolve("ISingletonM", "")));

    // An object the container has never seen: asking about it is allowed and answers false, while
    // unregistering it is an error.
    QObject stranger;
    EXPECT_FALSE(container.owns(&stranger));
    try {
        container.unregisterObjectInstance(&stranger);
        ADD_FAILURE() << "no ResolvingDependenciesException";
    } catch (const ResolvingDependenciesException& e) {
        EXPECT_STREQ(e.what(), "No object instances were found");
    }

    // A transient forgotten by hand is no longer tracked: its later deletion raises nothing
    // inside its destructor, and the container's end does not delete it again.
    QObject* part = container.resolve("Part", "*");
    container.unregisterObjectInstance(part);
    // The second attempt throws, which proves that the first one removed the object from the
    // tracking.
    EXPECT_THROW(container.unregisterObjectInstance(part), ResolvingDependenciesException);
    delete part;
    EXPECT_EQ(destroyedNames(), std::vector<std::string>{"Part"});
}

// ---- debug lines ----

std::vector<QString>& debugLines() {
    // A Qt message handler is a plain function without a place for context, so the captured lines
    // have to live in static storage.
    static std::vector<QString> lines;
    return lines;
}

void captureDebug(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg)
        debugLines().push_back(message);
}

// Eight digits are a minimum and not a limit: 0xabc becomes "00000ABC", while a longer address
// such as 0x7ffe12ab34 stays whole as "7FFE12AB34", because rightJustified does not cut by
// default.
QString hex(const void* pointer) {
    return QString::number(reinterpret_cast<quintptr>(pointer), 16)
        .toUpper()
        .rightJustified(8, QLatin1Char('0'));
}

TEST_F(ContainerTest, DebugLinesNameWholeAddresses) {
    struct Case {
        const char* name;
        int flags;
        bool written;
    };
    // Only the debug flag produces lines; a flag value of 2 must stay as silent as none.
    const std::vector<Case> cases = {
        {"console edition", 0, false},
        {"windowed edition", 2, false},
        {"debug flag", QPlimbContainer::DebugOutput, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        debugLines().clear();
        // The handler applies to the whole process, so the previous one is kept and put back
        // before the results are compared.
        const QtMessageHandler previous = qInstallMessageHandler(captureDebug);
        std::vector<QString> expected;
        {
            QPlimbContainer container(row.flags);
            container.registerType<Part>();
            container.registerType<Whole>();
            auto* whole = container.resolve<Whole>("*");
            // The addresses are taken beforehand because deleting the Part takes the Whole with
            // it, after which neither may be read. From then on they serve only as numbers for the
            // text.
            const void* p = whole->part;
            const void* w = whole;
            delete whole->part;
            // The lines follow the cascade: the argument is created before the object that needs
            // it, and Whole reports one linked object, its Part. After the deletion by hand, Part
            // is unregistered first and then Whole is requested, unregistered and deleted. Since
            // the comparison comes after the container's end, a further debug line from there
            // would fail it as well.
            expected = {
                "Created new object of type 'Part' at 0x" + hex(p),
                "Registered transient object type 'Part' 0x" + hex(p) + ", instance has 0 linked objects",
                "Created new object of type 'Whole' at 0x" + hex(w),
                "Registered transient object type 'Whole' 0x" + hex(w) + ", instance has 1 linked objects",
                "Object 0x" + hex(p) + " was deleted immediatedly by user",
                "Unregister object instance " + hex(p),
                "Try to request delete object (" + hex(w) + ") that dependencies from this (" + hex(p) + ")",
                "Unregister object instance " + hex(w),
                "Object at 0x" + hex(w) + " was deleted by Plimb Container",
            };
        }
        qInstallMessageHandler(previous);
        if (row.written)
            EXPECT_EQ(debugLines(), expected);
        else
            EXPECT_TRUE(debugLines().empty());
    }
}

} // namespace

#include "qplimbcontainer_test.moc"
