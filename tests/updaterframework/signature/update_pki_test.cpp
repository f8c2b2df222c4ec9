// The signing set of update sources against the bridge's signature services: its root as the main
// root, its revocation container in Data, its test-root holders built today, and what a verifier for
// trust class 1 says of index files it signed, for the purpose product-update-index signing.
#include "tvs_services.h"
#include "tvs_trusted_root_provider.h"

#include "../bridge_fixture.h"
#include "signature_files.h"

#include "tvs/itvs_service.h"
#include "tvs/tvs_flags.h"
#include "tvs/tvs_oid.h"

#include "rtl/file_io.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using bridge_test::BridgeTest;
using namespace signature_test;

// `content` signed by a signer of the set, through the generator's command.
QByteArray Signed(const QString& scratch, const char* signer, const QByteArray& content) {
    // The command signs the file in place: the plain content goes in, and the same path is read
    // back with the signature added. The caller gets the bytes themselves, so one scratch path can
    // serve any number of calls.
    WriteFile(scratch, content);
    // Waits for the program to end and returns its exit code. Qt gives a negative value when the
    // program crashes or can't be started, so the check below covers those cases too.
    const int rc = QProcess::execute(QStringLiteral(TVS_FIXTURE_PROGRAM),
                                     {QStringLiteral("--update-sign"), QStringLiteral(UPDATE_PKI_DIR),
                                      QString::fromUtf8(signer), scratch});
    EXPECT_EQ(rc, 0) << signer;
    return ReadFile(scratch);
}

// SetUp places the root and the revocation container in the data folder before it starts the
// locator and the services. Tests then either pass bytes through Verify or write a holder file and
// load it, since LoadTvsTestRoots is called by the test and not by SetUp.
class UpdatePkiTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        ::chmod(DataFolder().toLocal8Bit().constData(), 0700);
        WriteFile(DataFolder() + QStringLiteral("/TVSROOT/3520p1.cer"), ReadFile(Pki("root.der")));
        WriteFile(DataFolder() + QStringLiteral("/tvscrl.rdb"), ReadFile(Pki("tvscrl.rdb")));
        StartLocator();
        RegisterTvsTrustedRootProvider(Locator(), Start());
        SetUpTvsServices(Locator(), Start());
    }
    oru::wstring_t Start() const { return ToOruString(folder.path()); }

    // The zero defaults matter: when the verifier hands back no result object, the flags stay
    // clear and the verdict can't count as trusted.
    struct Verdict {
        oru::ResultCode rc = 0;
        std::uint32_t flags = 0;
        std::uint64_t checked = 0;
        std::uint64_t block = 0; // the embedded signature container's size
    };
    // Each call overwrites one file, opens it as a stream and asks a newly made verifier, so no
    // verifier state passes from one case to the next.
    Verdict Verify(const QByteArray& bytes) {
        const QString path = folder.path() + QStringLiteral("/checked.xml");
        WriteFile(path, bytes);
        oru::objptr_t<ITvsService> service = Get<ITvsService>();
        EXPECT_TRUE(service);
        oru::objptr_t<ITvsSignatureVerifier> verifier;
        EXPECT_EQ(service->CreateVerifier(1, RevocationDatabaseIsRequired, verifier.put()), 0);
        oru::objptr_t<oru::IIO> stream;
        EXPECT_EQ(oru::CreateFileIO(ToOruString(path).c_str(), oru::io_read, stream.put()), 0);
        ITvsVerificationResult* result = nullptr;
        const TvsSlice purpose = TvsCertificatePurposeProductUpdateIndexSign;
        Verdict verdict;
        // The purpose is passed as a begin and end pointer pair made from the slice's data and
        // length.
        verdict.rc =
            verifier->VerifyObject(stream.get(), {purpose.data, purpose.data + purpose.length}, &result);
        // The result is a raw pointer that may stay null. Its numbers are copied into the verdict
        // before Release gives up the reference.
        if (result) {
            result->VerificationResultFlags(&verdict.flags);
            result->CheckedContentSize(&verdict.checked);
            result->EmbeddedSignatureContainerSize(&verdict.block);
            result->Release();
        }
        return verdict;
    }
};

TEST_F(UpdatePkiTest, OnlyAnIndexSignedForIndexesUnderTheRootIsTrusted) {
    namespace flags = VerificationResultFlags;
    const QString scratch = folder.path() + QStringLiteral("/scratch.xml");
    const QByteArray index("<?xml version=\"1.0\"?>\n<index format=\"1\"/>\n");
    const QByteArray good = Signed(scratch, "index", index);
    // QByteArray copies on write, so changing this copy leaves the good bytes intact for the other
    // cases. Offset 10 lies in the signed content ahead of the block: it is the "i" of "version".
    QByteArray changed = good;
    changed[10] = 'X';
    struct Case {
        const char* what;
        QByteArray bytes;
        bool trusted;
        std::uint32_t forbidden; // bits that must be set when not trusted (0: any)
    };
    const Case cases[] = {
        {"good", good, true, 0},
        {"bytes after the block", good + QByteArray("<file/>"), false, 0},
        {"unsigned", index, false, 0},
        {"chained to an untrusted root", Signed(scratch, "untrusted", index), false, 0},
        {"signer revoked", Signed(scratch, "revoked", index), false, flags::Revoked},
        {"one byte changed", changed, false, 0},
        {"another purpose", Signed(scratch, "other-purpose", index), false, 0},
    };
    // What an index must be: trusted, and ending in its signature block (a verifier looks at the last
    // valid block, so bytes after it are outside the check).
    for (const Case& c : cases) {
        const Verdict v = Verify(c.bytes);
        const bool trusted = v.rc == 0 && (v.flags & flags::Signed) && (v.flags & flags::Trusted) &&
                             TvsFlagsGood(v.flags) &&
                             v.checked + v.block == static_cast<std::uint64_t>(c.bytes.size());
        EXPECT_EQ(trusted, c.trusted) << c.what << " rc " << std::hex << v.rc << " flags " << v.flags;
        // Only the revoked signer names a bit, which shows that it was rejected for revocation and
        // not for some other reason.
        if (c.forbidden) {
            EXPECT_TRUE(v.flags & c.forbidden) << c.what << " flags " << std::hex << v.flags;
        }
        if (c.trusted) {
            // The signature must cover the whole index, all 42 bytes, and not just a part of it.
            EXPECT_EQ(v.checked, static_cast<std::uint64_t>(index.size())) << c.what;
        }
    }
}

TEST_F(UpdatePkiTest, AHolderWithoutRootsSetsNone) {
    WriteFile(folder.path() + QStringLiteral("/tvs_test_roots.json"), ReadFile(Pki("holder-empty.json")));
    LoadTvsTestRoots(Locator(), Start());
    // An empty holder is still a successful load, and the line is written with a count of zero.
    EXPECT_EQ(locator->LinesWith("Rpvo\t0 test TVS roots were successfully set").size(), 1u);
    crypto::tvs::RootCertificates roots;
    // The marker 5 must survive, because without roots the policy is not written. With one root,
    // in the next test, it is replaced by 0.
    std::uint32_t policy = 5;
    ASSERT_EQ(Get<ITvsTestRootProvider>()->GetTestRootCertificates(1, &roots, &policy), 0);
    EXPECT_TRUE(roots.empty());
    EXPECT_EQ(policy, 5u);
}

TEST_F(UpdatePkiTest, AHolderWithARootHandsItToTheFileBasedProvider) {
    WriteFile(folder.path() + QStringLiteral("/tvs_test_roots.json"), ReadFile(Pki("holder-one.json")));
    LoadTvsTestRoots(Locator(), Start());
    EXPECT_EQ(locator->LinesWith("Rpvo\t1 test TVS roots were successfully set").size(), 1u);
    crypto::tvs::RootCertificates roots;
    std::uint32_t policy = 5;
    ASSERT_EQ(Get<ITvsTestRootProvider>()->GetTestRootCertificates(1, &roots, &policy), 0);
    // Guards the access to the first element below.
    ASSERT_EQ(roots.size(), 1u);
    // The provider must return the certificate byte for byte as in the DER file.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(roots[0].data()), static_cast<int>(roots[0].size())),
              ReadFile(Pki("identities/test-root.der")));
    EXPECT_EQ(policy, 0u);
}

} // namespace
