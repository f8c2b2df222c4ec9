#include "settings/bindableobjecttranslators.h"

#include "settings/ibindableobjecttranslator.h"

#include <QList>
#include <QMutex>
#include <QVariant>

namespace {

// The registry is filled while the settings groups are built on the main thread; the lock only keeps
// a kind built on another thread from racing with a lookup.
QMutex& registryLock() {
    static QMutex lock;
    return lock;
}

QList<IBindableObjectTranslator*>& registry() {
    static QList<IBindableObjectTranslator*> translators;
    return translators;
}

} // namespace

void registerBindableObjectTranslator(IBindableObjectTranslator* translator) {
    QMutexLocker locker(&registryLock());
    registry().append(translator);
}

BindableObject* findBindableObject(const QVariant& variant) {
    IBindableObjectTranslator* found = nullptr;
    {
        QMutexLocker locker(&registryLock());
        for (IBindableObjectTranslator* translator : registry()) {
            if (translator->typeId() == variant.userType()) {
                found = translator;
                break;
            }
        }
    }
    return found ? found->convert(variant) : nullptr;
}
