// The fixture set itself: private keys stay private, and OpenSSL takes every certificate.
#include "openssl_signer.h"
#include "tvs_test_support.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(TvsFixtures, PrivateKeysAreOnlyTheOwners) {
    struct stat st {};
    ASSERT_EQ(stat(tvs_test::FixturePath("keys").c_str(), &st), 0);
    // The mask drops the file type from the mode, so only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::size_t keys = 0;
    for (const auto& entry : fs::directory_iterator(tvs_test::FixturePath("keys"))) {
        ASSERT_EQ(stat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path();
        ++keys;
    }
    // An exact count, because the loop above would also pass on an empty folder.
    EXPECT_EQ(keys, 7u);
}

TEST(TvsFixtures, OpensslParsesEveryCertificateAndVerifiesTheGoodChains) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(tvs_test::FixturePath("certs"))) {
        // A command that fails makes Run throw, which is what turns an unreadable certificate into
        // a test failure.
        EXPECT_NO_THROW(tvs_fixture::Run(
            {"openssl", "x509", "-engine", "gost", "-inform", "DER", "-in", entry.path().string(), "-noout"},
            {}, nullptr))
            << entry.path();
        ++count;
    }
    EXPECT_GE(count, 20u);
    // The process id keeps test processes running side by side out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("tvs_fixture_" + std::to_string(getpid()));
    fs::create_directories(folder);
    // Writes a PEM copy of a DER fixture into the temporary folder and returns its path, ready for
    // the verify commands below.
    auto pem = [&](const std::string& name) {
        const std::string out = (folder / (name + ".pem")).string();
        tvs_fixture::Run({"openssl", "x509", "-inform", "DER", "-in",
                          tvs_test::FixturePath("certs/" + name + ".der"), "-out", out},
                         {}, nullptr);
        return out;
    };
    // Each root is self-signed, so the same file serves as the trust anchor and as the certificate
    // under test.
    for (const char* set : {"cp-a", "cp-b", "cp-c", "tc26-256-a", "tc26-512-a", "tc26-512-b", "tc26-512-c"}) {
        const std::string root = pem(std::string("root-") + set);
        EXPECT_NO_THROW(
            tvs_fixture::Run({"openssl", "verify", "-engine", "gost", "-CAfile", root, root}, {}, nullptr))
            << set;
    }
    const std::string root = pem("root-cp-a");
    const std::string inter = pem("inter");
    for (const char* leaf : {"leaf"}) {
        // The intermediate is passed as untrusted: it may help to build the path from leaf to
        // root, but it cannot end the path itself.
        EXPECT_NO_THROW(tvs_fixture::Run(
            {"openssl", "verify", "-engine", "gost", "-CAfile", root, "-untrusted", inter, pem(leaf)}, {},
            nullptr));
    }
    EXPECT_NO_THROW(tvs_fixture::Run({"openssl", "verify", "-engine", "gost", "-CAfile", root, pem("plain")},
                                     {}, nullptr));
    // The counterpart to the checks above: a verify command that accepted everything would fail
    // here.
    EXPECT_ANY_THROW(tvs_fixture::Run(
        {"openssl", "verify", "-engine", "gost", "-CAfile", root, pem("bad-signature")}, {}, nullptr));
    fs::remove_all(folder);
}

} // namespace
