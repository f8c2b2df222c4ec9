// A person's clicks on the windowed edition, acted out on a timer: the EULA dialog accepted and the Orv
// dialog declined when they come, a message box answered with OK, then Start and Exit once the run has
// ended; or, with REPLIVO_ACTOR=tray, the window hidden to the tray and Exit once it has come back
// (tray-forever: hidden again each time, until the process is ended from outside). The windows are found by
// class and object names only, so that a driver that loads the edition's library (with its own copies of the
// classes) acts out the same run as one that links the edition.
#pragma once

/// Starts acting out the run once the application exists; prints what it sees:
///   previous result: <text>      the result line shown at start (when shown)
///   eula dialog | orv dialog     the agreement dialogs that ran
///   box informative: <text>      a message box that was answered
///   in tray / window back        (tray) the window hidden, and shown again
///   downloading mode             the progress panel was shown
///   result: <text> / result colour: <green|red> / next start: <text>
///   timed out
/// REPLIVO_WINDOW_SCREENSHOT names a PNG of the window after the run.
void actOutRun();
