// Leak checking of the GUI test programs: Qt 5.15's offscreen platform never frees its screen and cursor
// (a cycle of objects made when the application starts), which LeakSanitizer reports as indirect leaks
// when the program ends; on a real X display its xcb platform and the X libraries under it keep theirs
// (the connection's caches, the keyboard tables, the input method). A rule drops a leak when any frame of
// the stack that allocated it matches. Offscreen, where no frame of these libraries is above our code, a
// leak of our own keeps its report; in the launcher on a real display the xcb platform's event dispatcher
// is below every event handler, so there the check covers what runs outside event handling (start-up,
// the end) and leaks made in a handler go unreported.
// Fontconfig's own blocks (its configuration, which Qt's font database holds) are left when a process ends
// through exit() without tearing the application down, as a declined EULA ends it. Unused without the
// sanitizer.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\n"
           "leak:libqxcb.so\n"
           "leak:libQt5XcbQpa.so\n"
           "leak:libxcb\n"
           "leak:libX11\n"
           "leak:libxkbcommon\n"
           "leak:libdbus-1.so\n"
           "leak:libQt5DBus.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QPlatformCursor::QPlatformCursor\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:QObject::QObject\n"
           "leak:libfontconfig.so\n";
}
