#pragma once

class QPlimbContainer;

/// Registers every type and instance of the edition in the container (composeApplication in the edition
/// itself; tests pass a root of their own).
using ComposeFunction = void (*)(QPlimbContainer& container);

/// Runs the windowed application on the calling thread, in this order: the Qt application, the
/// container, the application font ("MS Shell Dlg 2", 12 pixels), the composition root, the resources,
/// the Qt translator "qt_" + language from the program folder (installed only when it loads), the
/// catalogue loaded into the settings model, the main presenter ("IUpdaterApplicationPresenter", tag
/// "*") and its run(), the main loop (entered again while it returns non-zero), the update processor's
/// shutdown, and the teardown in a fixed order (processor, presenter, model, loader, translator,
/// localization manager, font, container, application).
///
/// Every exception from the composition on is shown in the fatal error box (fatalerror.h), after which
/// the objects made so far are torn down in the same order. Returns nothing and lets nothing out.
void runApplication(int argc, char** argv, ComposeFunction compose);
