#pragma once

#include <QString>

/// A journal text that names its source: a tab, "0x" and the calling thread's operating-system id in
/// lower-case hexadecimal, a tab, the source tag, a tab and the message. The journal prefixes the time.
QString sourcedJournalText(const QString& tag, const QString& message);
