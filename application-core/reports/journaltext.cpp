/*
 * Builds tab-separated journal text: thread id 255, tag "rp" and message "x" give "\t0xff\trp\tx".
 */
#include "reports/journaltext.h"

#include "platform/thread.h"

QString sourcedJournalText(const QString& tag, const QString& message) {
    return QStringLiteral("\t0x") + QString::number(platform::current_thread_id(), 16) + QLatin1Char('\t') +
           tag + QLatin1Char('\t') + message;
}
