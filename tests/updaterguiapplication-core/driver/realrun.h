// The driver's scenario "run": the windowed edition with its real main presenter, the real update
// processor and the stand-in engine of the program folder, and test doubles for the dialogs that do
// not exist yet. A person's clicks are acted out: Start, then Exit once the run has ended.
#pragma once

class QPlimbContainer;

/// The edition's composition root, the update processor and the agreements processor, and the dialog
/// presenters' doubles (the EULA and Orv doubles record their facts as an accepting user would).
void composeWithProcessor(QPlimbContainer& container);

/// Starts acting out the run once the application exists; prints what it sees:
///   previous result: <text>      the result line shown at start (when shown)
///   eula dialog | orv dialog     the agreement dialogs that ran
///   downloading mode             the progress panel was shown
///   result: <text> / result colour: <green|red> / next start: <text>
///   timed out
/// REPLIVO_WINDOW_SCREENSHOT names a PNG of the window after the run.
void actOutRun();
