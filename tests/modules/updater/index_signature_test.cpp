// Signed update indexes in whole runs: a destination mirrored from a good index is offered a new
// version of the source whose index is signed, unsigned or tampered with in each way an attacker or
// an accident can; only a trusted index that ends in its signature block publishes anything.
#include "run_fixture.h"

#include <algorithm>

namespace engine_test {
namespace {

const std::string index_path = "index/u0607g.xml";

class IndexSignature : public RunTest {
protected:
    // Version 1 (mirrored first) and version 2 (offered next) of a source folder with two files.
    struct Version {
        std::string a, b;
    };
    static Version First() { return {"alpha-1", "bravo-1"}; }
    static Version Second() { return {"alpha-22", "bravo-22"}; }
    // Version 1 is published before every index the test makes.
    std::string FirstIndex() { return SignedIndex(Lines(First()), "index", "2023-06-01T00:00:00Z"); }

    std::vector<sample_source::IndexLine> Lines(const Version& v) {
        return {Line("bases/a.bin", "A", v.a), Line("bases/b.bin", "A", v.b)};
    }
    void WriteSource(const std::string& folder, const Version& v, const std::string& index) {
        WriteFile(folder + "/bases/a.bin", v.a);
        WriteFile(folder + "/bases/b.bin", v.b);
        WriteFile(folder + "/" + index_path, index);
    }
    // The failure texts of the run's report.
    static std::vector<std::string> Refusals(EngineHarness& engine) {
        std::vector<std::string> texts;
        for (const std::string& text : engine.Events().Texts())
            if (text.rfind("The update index is refused: ", 0) == 0)
                texts.push_back(text);
        return texts;
    }
};

TEST_F(IndexSignature, OnlyATrustedIndexEndingInItsSignaturePublishes) {
    const std::string published = NextPublished();
    const std::string text = sample_source::IndexText(Lines(Second()), published);
    const std::string good = SignedIndex(Lines(Second()), "index", published);
    const std::string block = good.substr(text.size());
    std::string changed = good;
    changed[text.find("streebog256=\"") + 13] ^= 0x01; // one digit of a digest: still a valid index
    // The tampered file listed with its own digest, the index's old signature kept.
    Version tampered = Second();
    tampered.b = "bravo-XX";
    const std::string rewritten = sample_source::IndexText(Lines(tampered), published) + block;

    struct Case {
        const char* what;
        std::string index;
        Version files;
        const char* reason; // nullptr: published
    };
    const Case cases[] = {
        {"good", good, Second(), nullptr},
        {"unsigned", text, Second(), "it carries no signature"},
        {"chained to an untrusted root", SignedIndex(Lines(Second()), "untrusted"), Second(),
         "its signer is not trusted"},
        {"signer revoked", SignedIndex(Lines(Second()), "revoked"), Second(),
         "its signer's certificate is revoked"},
        {"one byte changed", changed, Second(), "its signature does not match its content"},
        {"bytes after the block", good + "<!-- -->\n", Second(), "it holds bytes after its signature"},
        {"another purpose", SignedIndex(Lines(Second()), "other-purpose"), Second(),
         "its signer may not sign update indexes"},
        {"rewritten with a tampered file", rewritten, tampered, "its signature does not match its content"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = Path("source-" + std::to_string(n));
        const std::string dest = Path("dest-" + std::to_string(n++));
        WriteSource(source, First(), FirstIndex());
        EngineHarness engine;
        UseSource(engine, source);
        engine.AddRetranslation(index_path, dest, "A");
        ASSERT_EQ(engine.Run().result, 0);
        const auto before = Tree(dest);
        const auto stamps = Stamps(dest);

        WriteSource(source, c.files, c.index);
        const Outcome outcome = engine.Run();
        if (!c.reason) {
            EXPECT_EQ(outcome.result, 0);
            EXPECT_EQ(Tree(dest), Tree(source));
            EXPECT_TRUE(Refusals(engine).empty());
            continue;
        }
        EXPECT_EQ(outcome.result, -5);
        EXPECT_EQ(outcome.text, "Update files are damaged");
        EXPECT_EQ(Tree(dest), before);
        EXPECT_EQ(Stamps(dest), stamps);
        ExpectNoStaging(dest, Path("temp"));
        EXPECT_EQ(Refusals(engine),
                  std::vector<std::string>{"The update index is refused: " + std::string(c.reason)});
    }
}

// Without the signature services, or without the revocation container the update trust class
// requires, no index can be verified: nothing is fetched or published.
TEST_F(IndexSignature, NothingIsPublishedWithoutTheSignatureServicesOrTheRevocationContainer) {
    WriteSource(Path("source"), First(), SignedIndex(Lines(First())));
    struct Case {
        const char* what;
        EngineHarness::Options options;
        const char* reason;
    };
    EngineHarness::Options none;
    none.signing_set.clear();
    EngineHarness::Options no_container;
    no_container.revocation_container = false;
    const Case cases[] = {
        {"no signature services", none, "no signature service is available to verify it"},
        {"no revocation container", no_container, "the signature service makes no verifier ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineHarness engine(c.options);
        UseSource(engine, Path("source"));
        engine.AddRetranslation(index_path, Path("dest"), "A");
        EXPECT_EQ(engine.Run().result, -5);
        EXPECT_TRUE(Tree(Path("dest")).empty());
        const std::vector<std::string> refusals = Refusals(engine);
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals[0].rfind("The update index is refused: " + std::string(c.reason), 0), 0u)
            << refusals[0];
    }
}

// Without a hasher nothing can be checked: the index is refused, with nothing published, whether the
// destination is new or holds an earlier mirror.
TEST_F(IndexSignature, NothingIsPublishedWhenNoHasherCanBeHad) {
    WriteSource(Path("source"), First(), SignedIndex(Lines(First())));
    EngineHarness::Options refusing;
    refusing.refusing_hashers = true;
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "an earlier mirror" : "a new destination");
        if (earlier) {
            EngineHarness good;
            UseSource(good, Path("source"));
            good.AddRetranslation(index_path, Path("dest"), "A");
            ASSERT_EQ(good.Run().result, 0);
            WriteSource(Path("source"), Second(), SignedIndex(Lines(Second())));
        }
        const auto before = Tree(Path("dest"));
        EngineHarness engine(refusing);
        UseSource(engine, Path("source"));
        engine.AddRetranslation(index_path, Path("dest"), "A");
        const Outcome outcome = engine.Run();
        EXPECT_EQ(outcome.result, -5);
        EXPECT_EQ(Refusals(engine),
                  std::vector<std::string>{"The update index is refused: no hasher of the "
                                           "signature services is available for its files"});
        EXPECT_EQ(Tree(Path("dest")), before);
        ExpectNoStaging(Path("dest"), Path("temp"));
    }
}

} // namespace
} // namespace engine_test
