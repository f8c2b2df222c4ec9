// Leak checking of the GUI test programs: Qt 5.15's offscreen platform never frees its screen and cursor
// (a cycle of objects made when the application starts), which LeakSanitizer reports as indirect leaks
// when the program ends; on a real X display its xcb platform and the X libraries under it keep theirs
// (the connection's caches, the keyboard tables, the input method). Their allocations start in these Qt
// frames only; a leak of our own keeps its direct report, since its block is allocated from our code.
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
