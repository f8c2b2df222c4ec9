#include "realrun.h"

#include "composition/composeapplication.h"

void composeWithProcessor(QPlimbContainer& container) {
    composeApplication(container);
}
