#pragma once

#include "bridgeregistrations.h"

class QPlimbContainer;

/// The windowed edition's composition root: registers every type and instance of the edition in the
/// container, in the edition's fixed order (names, tags and lifestyles as the presenters and views resolve
/// them). Exceptions of the container or of a constructor pass to the caller.
void composeApplication(QPlimbContainer& container);

/// The same with the two bridge registrations given (the update processor in its place after the
/// scheduler, the agreements processor last); tests pass stand-ins.
void composeApplication(QPlimbContainer& container, const BridgeRegistrations& bridge);

/// The composition root's rows of the About, EULA and Orv dialogs, in their order: each view under its own
/// class name, then its presenter under its interface, all transient.
void registerAboutAndAgreementDialogs(QPlimbContainer& container);
