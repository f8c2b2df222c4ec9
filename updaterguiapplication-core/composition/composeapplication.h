#pragma once

class QPlimbContainer;

/// The windowed edition's composition root: registers every type and instance of the edition in the
/// container, in the edition's fixed order (names, tags and lifestyles as the presenters and views resolve
/// them). Exceptions of the container or of a constructor pass to the caller.
void composeApplication(QPlimbContainer& container);
