/*
 * Builds the form first, so the fixed size set afterwards replaces the form's.
 */
#include "view/updaterviewbase.h"

UpdaterViewBase::UpdaterViewBase(QWidget* parent)
    : QMainWindow(parent) {
    ui.setupUi(this);
    resize(640, 462);
    setMinimumSize(640, 462);
    setMaximumSize(640, 462);
}

UpdaterViewBase::~UpdaterViewBase() = default;
