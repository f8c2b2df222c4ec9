#include "application/guiresources.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's registration function where it stands.
void registerGuiResources() {
    Q_INIT_RESOURCE(guiresources);
}
