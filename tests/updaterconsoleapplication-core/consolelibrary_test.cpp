// libreplivo-console-core.so exports run() alone.
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

TEST(ConsoleLibraryTest, ExportsRunAlone) {
    QProcess symbols;
    symbols.start(QStringLiteral("nm"), {"-D", "--defined-only", QStringLiteral(CONSOLE_LIBRARY)});
    ASSERT_TRUE(symbols.waitForFinished(30000));
    QStringList names;
    for (const QByteArray& line : symbols.readAllStandardOutput().split('\n')) {
        // nm prints a defined symbol as address, type and name, so the name is the third field;
        // the empty piece after the last newline simplifies to one empty field and is skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 3)
            names.append(QString::fromLatin1(fields[2]));
    }
    EXPECT_EQ(names, QStringList{"run"});
}
