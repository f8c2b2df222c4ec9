// What the engine's run tests share: a temporary folder of their own (also HOME, for the protection
// module's key), generated sources, and checks of destinations.
#pragma once

#include "engine_harness.h"
#include "published_time.h"
#include "sample_source.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace engine_test {

class RunTest : public ::testing::Test {
protected:
    RunTest() {
        ::setenv("HOME", Root().c_str(), 1);
        ::unsetenv("http_proxy");
        ::unsetenv("https_proxy");
        ::unsetenv("HTTP_PROXY");
        ::unsetenv("HTTPS_PROXY");
        ::unsetenv("all_proxy");
        ::unsetenv("ALL_PROXY");
        ::unsetenv("no_proxy");
    }

    std::string Root() const { return m_folder.path().toStdString(); }
    std::string Path(const std::string& name) const { return Root() + "/" + name; }

    // A generated source with `count` files over the components, its index at `index` published
    // after every index made before in the test.
    std::vector<sample_source::FileSpec> MakeSource(const std::string& folder, const std::string& index,
                                                    const std::vector<std::string>& components,
                                                    std::size_t count, std::uint64_t size,
                                                    std::uint64_t seed = 1) {
        const auto files = sample_source::Plan(components, count, size, size, seed);
        std::string error;
        EXPECT_TRUE(sample_source::Write(folder, index, files, seed, Signer(), &error, NextPublished()))
            << error;
        return files;
    }

    // A signer of the update signing set the harness trusts ("index" signs update indexes).
    static sample_source::Signing Signer(const std::string& name = "index") { return {UPDATE_PKI_DIR, name}; }
    // The index text of the lines, signed by the signer and published after every index made before
    // in the test (or at `published`).
    std::string SignedIndex(const std::vector<sample_source::IndexLine>& lines,
                            const std::string& signer = "index", const std::string& published = {}) {
        return sample_source::SignedIndex(Signer(signer), lines,
                                          published.empty() ? NextPublished() : published);
    }
    // A publication time a second after the last one handed out.
    std::string NextPublished() { return updater_engine::PublishedTimeText(m_published++); }

    // An index line for a file of the given content.
    static sample_source::IndexLine Line(const std::string& path, const std::string& component,
                                         const std::string& content) {
        return {path, component, content.size(), sample_source::Streebog256Hex(content)};
    }

    // What a folder holds, byte for byte: its files with their inodes and modification times, and its
    // folders (links not followed).
    struct Snapshot {
        std::map<std::string, std::string> files;
        std::map<std::string, std::pair<std::uint64_t, std::int64_t>> stamps;
        std::vector<std::string> folders;
        friend bool operator==(const Snapshot& a, const Snapshot& b) {
            return a.files == b.files && a.stamps == b.stamps && a.folders == b.folders;
        }
    };
    static Snapshot Take(const std::string& folder) {
        return {Tree(folder), Stamps(folder), Folders(folder)};
    }

    // No staging folder is left in the destination or the temporary folder.
    void ExpectNoStaging(const std::string& destination, const std::string& temp) {
        for (const auto& [path, content] : Tree(destination))
            EXPECT_EQ(path.find(".replivo-staging"), std::string::npos) << path;
        EXPECT_TRUE(Tree(temp).empty());
    }

    // A harness with one folder-or-address source, the temporary and backup folders below Root().
    void UseSource(EngineHarness& engine, const std::string& location) {
        engine.SetSources({{3, AsciiText(location), u"diffs/", false}});
        engine.SetFolders(Path("base"), Path("data"), Path("temp"), Path("backup"));
    }

    static oru::wstring_t AsciiText(const std::string& text) {
        oru::wstring_t out;
        for (const char c : text)
            out.append(static_cast<char16_t>(static_cast<unsigned char>(c)));
        return out;
    }

private:
    QTemporaryDir m_folder;
    std::int64_t m_published = 1704067200; // 2024-01-01T00:00:00Z
};

} // namespace engine_test
