// A generated folder source of the product QuillgateShell (component QGS, the primary index), signed by
// the update signing set, beside a program folder that trusts the set's root, and the program folder's
// settings that mirror it into a folder beside it, with the tray icon off so that Exit ends the run.
#pragma once

#include "programfolder.h"

#include "sample_source.h"
#include "update_pki.h"

#include <QDirIterator>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class FolderMirror {
public:
    FolderMirror(const ProgramFolder& folder, std::uint64_t seed) {
        EXPECT_TRUE(m_outside.isValid());
        files = sample_source::Plan({"QGS"}, 5, 100, 30000, seed);
        std::string error;
        EXPECT_TRUE(sample_source::Write(filePath("source").toStdString(), "index/u0607g.xml", files, seed,
                                         {UPDATE_PKI_DIR, "index"}, &error))
            << error;
        tvs_fixture::InstallUpdateTrust(UPDATE_PKI_DIR, folder.path().toStdString());
        QSettings settings(folder.filePath("updater.ini"), QSettings::IniFormat);
        settings.setValue("ComponentSettings/QuillgateShell", true);
        settings.setValue("UpdatesSourceSettings/SourceTlabServer", false);
        settings.setValue("UpdatesSourceSettings/SourceCustom", true);
        settings.setValue("UpdatesSourceSettings/SourceCustomPath", filePath("source"));
        settings.setValue("DirectoriesSettings/MoveToCurrentFolder", false);
        settings.setValue("DirectoriesSettings/MoveToCustomFolder", true);
        settings.setValue("DirectoriesSettings/UpdatesFolder", filePath("mirror"));
        settings.setValue("DirectoriesSettings/TempFolder", filePath("temp"));
        settings.setValue("AdditionalSettings/AddIconToTray", false);
        settings.setValue("AdditionalSettings/MinimizeProgramUponTermination", false);
        settings.setValue("ReportSettings/ReportFileName", folder.filePath("report.txt"));
    }

    /// A path in the folder that holds the source, the mirror and the temporary files.
    QString filePath(const QString& name) const { return m_outside.filePath(name); }

    /// The files below the mirror's "Updates", sorted.
    QStringList mirrored() const {
        const QString root = filePath("mirror/Updates");
        QStringList found;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(root).relativeFilePath(it.next());
        found.sort();
        return found;
    }

    /// The files of the source, sorted: what a complete mirror holds.
    QStringList published() const {
        QStringList expected{"index/u0607g.xml"};
        for (const auto& file : files)
            expected << QString::fromStdString(file.path);
        expected.sort();
        return expected;
    }

    std::vector<sample_source::FileSpec> files;

private:
    QTemporaryDir m_outside;
};
