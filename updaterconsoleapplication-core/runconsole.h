#pragma once

class QPlimbContainer;

/// The console run after the composition: registers the presenter and its visitors, parses the options,
/// checks the settings file, obtains the agreements, starts the update and waits for its result text.
/// Returns the update's result code (-3 until one arrives), 0 when no update was asked for, -2 after an
/// error it printed as "Replivo error: " and the text. Framework and standard exceptions are printed here;
/// anything raised while printing one passes on.
int runConsole(int argc, char** argv, QPlimbContainer& container);
