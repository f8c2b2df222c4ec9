#pragma once

#include <QString>

/// The text that the fatal error box shows for the exception being handled (call it inside a handler),
/// by the first matching class:
/// - IORangeException and IORangeExceptionWithErrorCode: their print() text ("<message> in file <name>",
///   " with error <code>" for the latter);
/// - oru::Exception: its description (UTF-16) converted to UTF-8 (what() when memory runs out);
/// - any other standard exception: what();
/// - anything else: "Unknown error".
QString currentExceptionText();

/// Shows the top-level error box modally, without a parent: window icon
/// ":/Icons/UPD_Images/ico_update_48.png", title "Tarvellon Replivo", text "Replivo system error
/// occured", the given informative text and the Ok button alone, which is also the default.
void showFatalError(QString text);
