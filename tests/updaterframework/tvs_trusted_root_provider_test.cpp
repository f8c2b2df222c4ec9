// The file-based trusted-root provider in a real locator: root selection by trust class, the main
// root's load and its refusals, the test roots, and its place before the configurable provider.
#include "tvs_trusted_root_provider.h"

#include "bridge_fixture.h"

#include "rtl/objptr.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using bridge_test::BridgeTest;
using crypto::tvs::RootCertificate;
using crypto::tvs::RootCertificates;

// Builds a certificate from literal bytes; the tests use short made-up values, as the provider
// hands the bytes on without parsing them.
RootCertificate Cert(std::initializer_list<std::uint8_t> bytes) {
    RootCertificate out;
    for (std::uint8_t b : bytes)
        out.push_back(b);
    return out;
}

// Keeps the order given, which matters because the tests compare lists element by element.
RootCertificates Certs(std::initializer_list<RootCertificate> certs) {
    RootCertificates out;
    for (const RootCertificate& c : certs)
        out.push_back(c);
    return out;
}

// Copies the lists into standard vectors, which gtest can compare and print when an expectation
// fails.
std::vector<std::vector<std::uint8_t>> Plain(const RootCertificates& certs) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const RootCertificate& c : certs)
        out.emplace_back(c.begin(), c.end());
    return out;
}

// The two held pointers are two interfaces of one object: roots added or set through the loader
// are what the provider interfaces hand out afterwards.
class TvsTrustedRootProviderTest : public BridgeTest {
protected:
    // Both folders are set to 0700 so that the process's umask can't make the provider refuse
    // them. No root file exists yet: registration succeeds without one, since the file is read
    // only when roots are asked for.
    void SetUp() override {
        BridgeTest::SetUp();
        ::chmod(folder.path().toLocal8Bit().constData(), 0700);
        ::chmod(DataFolder().toLocal8Bit().constData(), 0700);
        StartLocator();
        RegisterTvsTrustedRootProvider(Locator(), ToOruString(folder.path()));
        provider = Get<ITvsTrustedRootProvider>();
        ASSERT_TRUE(provider);
        ASSERT_EQ(oru::QueryInterface(provider.get(), loader), 0);
    }
    // Both references are dropped, because either of them alone would keep the provider alive.
    void ReleaseHeld() override {
        loader.reset();
        provider.reset();
    }

    QString RootFolder() const { return DataFolder() + QStringLiteral("/TVSROOT"); }
    QString RootPath() const { return RootFolder() + QStringLiteral("/3520p1.cer"); }
    // Sets the folder and file modes explicitly, so that a test's result does not depend on the
    // umask. The file's mode comes last, after the content is written and closed. An existing file
    // is replaced, which lets a test change the root between two calls.
    void WriteRoot(const QByteArray& bytes, mode_t mode = 0644) {
        QDir().mkpath(RootFolder());
        ::chmod(RootFolder().toLocal8Bit().constData(), 0700);
        QFile file(RootPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        ::chmod(RootPath().toLocal8Bit().constData(), mode);
    }
    // The provider appends to the list, so a caller that wants only the new roots must pass an
    // empty one.
    oru::ResultCode Roots(std::uint32_t trustClass, RootCertificates& out) {
        return provider->GetTrustedRootCertificates(trustClass, &out);
    }

    oru::objptr_t<ITvsTrustedRootProvider> provider;
    oru::objptr_t<product_platform::ITvsAdditionalRootsLoader> loader;
};

TEST_F(TvsTrustedRootProviderTest, SelectsRootsByTrustClass) {
    WriteRoot(QByteArray("\x30\x01\x01", 3));
    const RootCertificate main = Cert({0x30, 0x01, 0x01});
    RootCertificates roots;
    ASSERT_EQ(Roots(0, roots), 0);
    EXPECT_EQ(Plain(roots), Plain(Certs({main})));

    // Class 9 is added before class 5 and then again. The expected list for class 0 below still
    // has both 5s before both 9s, so the order is by class first and by time of adding within a
    // class.
    ASSERT_EQ(loader->AddTrustedRoots(9, Certs({Cert({9, 1})})), 0);
    ASSERT_EQ(loader->AddTrustedRoots(5, Certs({Cert({5, 1}), Cert({5, 2})})), 0);
    ASSERT_EQ(loader->AddTrustedRoots(9, Certs({Cert({9, 2})})), 0);
    ASSERT_EQ(loader->AddTrustedRoots(7, RootCertificates()), 0); // changes nothing
    struct Case {
        std::uint32_t trustClass;
        RootCertificates expected;
    };
    // Class 0 collects everything: the main root, then {5,1}, {5,2}, {9,1}, {9,2}. Class 1 and
    // 0xd6e715de get the main root alone, 5 only its own two without the main root, and 7 succeeds
    // with none.
    const Case cases[] = {
        {0, Certs({main, Cert({5, 1}), Cert({5, 2}), Cert({9, 1}), Cert({9, 2})})},
        {1, Certs({main})},
        {0xd6e715de, Certs({main})},
        {5, Certs({Cert({5, 1}), Cert({5, 2})})},
        {7, RootCertificates()},
    };
    for (const Case& c : cases) {
        RootCertificates found = Certs({Cert({0xee})}); // appended to, never cleared
        ASSERT_EQ(Roots(c.trustClass, found), 0) << c.trustClass;
        RootCertificates expected = Certs({Cert({0xee})});
        for (const RootCertificate& r : c.expected)
            expected.push_back(r);
        EXPECT_EQ(Plain(found), Plain(expected)) << c.trustClass;
    }
    // Six requests were made by now, one before the roots were added and five in the loop, yet the
    // file was loaded once.
    const auto loads = locator->LinesWith("Loading root certificate: '");
    ASSERT_EQ(loads.size(), 1u); // kept after the first load
    // The closing quote is part of the searched text, so the path must end there and not merely
    // begin alike.
    EXPECT_NE(loads[0].find((RootPath() + QStringLiteral("'")).toStdString()), std::string::npos) << loads[0];
}

TEST_F(TvsTrustedRootProviderTest, AMissingOrEmptyRootFailsEveryClassAndIsLoadedAgain) {
    RootCertificates roots;
    // Class 7 would not get the main root anyway, but the call still fails: the main root is
    // loaded before the class is looked at.
    EXPECT_EQ(Roots(7, roots), oru::codes::path_not_found); // no TVSROOT folder
    QDir().mkpath(RootFolder());
    ::chmod(RootFolder().toLocal8Bit().constData(), 0700);
    // With the folder present and only the file missing, the code changes from path_not_found to
    // file_not_found.
    EXPECT_EQ(Roots(1, roots), oru::codes::file_not_found);
    EXPECT_TRUE(roots.empty());
    WriteRoot(QByteArray()); // an empty certificate, read again at the next call
    ASSERT_EQ(Roots(1, roots), 0);
    // An empty file gives a list with one empty certificate, not an empty list.
    EXPECT_EQ(Plain(roots), Plain(Certs({RootCertificate()})));
    // The length is given because the second byte is zero, where a plain C string would end.
    WriteRoot(QByteArray("\x30\x00", 2));
    // The list still holds the empty certificate from the call before, and the provider would
    // append to it.
    roots = RootCertificates();
    ASSERT_EQ(Roots(1, roots), 0);
    EXPECT_EQ(Plain(roots), Plain(Certs({Cert({0x30, 0x00})})));
}

// The trust anchor lives in a folder the program writes: only the process's own, not group- or
// world-writable, no symbolic link, is taken.
TEST_F(TvsTrustedRootProviderTest, RefusesARootThatOthersCouldHaveReplaced) {
    // The link's target lies outside TVSROOT, so clearing that folder does not remove it and the
    // loop deletes it separately.
    const QString elsewhere = folder.path() + QStringLiteral("/elsewhere.cer");
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // Each case starts from a sound layout and spoils a single thing, so the refusal can be traced
    // to that one condition.
    const Case cases[] = {
        {"file mode 0666", [&] { WriteRoot("\x30\x00", 0666); }},
        {"file mode 0620", [&] { WriteRoot("\x30\x00", 0620); }},
        {"symbolic link",
         [&] {
             WriteRoot("\x30\x00");
             // The target is a copy of the root just written, so the link leads to a real file and
             // the refusal comes from the link itself.
             QFile::copy(RootPath(), elsewhere);
             QFile::remove(RootPath());
             ASSERT_EQ(::symlink(elsewhere.toLocal8Bit().constData(), RootPath().toLocal8Bit().constData()),
                       0);
         }},
        {"a folder in place of the file",
         [&] {
             // The loop has removed TVSROOT, so this creates it again along with a folder named
             // like the certificate file.
             QDir().mkpath(RootPath());
             ::chmod(RootPath().toLocal8Bit().constData(), 0700);
         }},
        {"group-writable TVSROOT",
         [&] {
             WriteRoot("\x30\x00");
             ::chmod(RootFolder().toLocal8Bit().constData(), 0770);
         }},
        {"world-writable Data",
         [&] {
             WriteRoot("\x30\x00");
             ::chmod(DataFolder().toLocal8Bit().constData(), 0777);
         }},
    };
    // The cleanup comes before each case: a mode or link left from the previous one would cause
    // the refusal by itself. The copy is deleted because QFile::copy does not overwrite an
    // existing file.
    for (const Case& c : cases) {
        QDir(RootFolder()).removeRecursively();
        QFile::remove(elsewhere);
        ::chmod(DataFolder().toLocal8Bit().constData(), 0700);
        c.arrange();
        // The trace grows over the whole test, so each case is measured by the difference: exactly
        // one new line.
        const std::size_t before = locator->LinesWith("Refused root certificate path").size();
        RootCertificates roots;
        EXPECT_EQ(Roots(1, roots), oru::codes::access_denied) << c.what;
        EXPECT_TRUE(roots.empty()) << c.what;
        EXPECT_EQ(locator->LinesWith("Refused root certificate path").size(), before + 1) << c.what;
    }
    // A symbolic link in place of Data itself.
    QDir(DataFolder()).removeRecursively();
    const QString realData = folder.path() + QStringLiteral("/real");
    QDir().mkpath(realData + QStringLiteral("/TVSROOT"));
    // The target has a TVSROOT folder but no certificate. Getting access_denied and not
    // file_not_found shows that the link is refused before the missing file is reported.
    ASSERT_EQ(::symlink(realData.toLocal8Bit().constData(), DataFolder().toLocal8Bit().constData()), 0);
    RootCertificates roots;
    EXPECT_EQ(Roots(0, roots), oru::codes::access_denied);
    // Once the root is sound it is taken.
    QFile::remove(DataFolder());
    // Removing the link leaves its target alone; a real folder now takes its place. The same
    // provider object then accepts the root, so earlier refusals are not remembered.
    QDir().mkpath(DataFolder());
    ::chmod(DataFolder().toLocal8Bit().constData(), 0700);
    WriteRoot("\x30\x00", 0600);
    EXPECT_EQ(Roots(1, roots), 0);
}

TEST_F(TvsTrustedRootProviderTest, HandsOutTestRootsOnceSet) {
    oru::objptr_t<ITvsTestRootProvider> tests = Get<ITvsTestRootProvider>();
    ASSERT_TRUE(tests);
    // The marker certificate and the policy 77 show whether the call touches its outputs; before
    // any test roots are set it succeeds and leaves both as they were.
    RootCertificates roots = Certs({Cert({0xee})});
    std::uint32_t policy = 77;
    ASSERT_EQ(tests->GetTestRootCertificates(1, &roots, &policy), 0);
    EXPECT_EQ(Plain(roots), Plain(Certs({Cert({0xee})}))); // untouched before any are set
    EXPECT_EQ(policy, 77u);
    ASSERT_EQ(loader->SetTestRoots(Certs({Cert({1}), Cert({2})})), 0);
    ASSERT_EQ(loader->SetTestRoots(RootCertificates()), 0); // keeps the earlier ones
    // Class 42 gets the same roots as class 1 would, so the class plays no part here. The marker
    // is gone from the result: unlike the trusted roots, test roots replace the caller's list.
    ASSERT_EQ(tests->GetTestRootCertificates(42, &roots, &policy), 0);
    EXPECT_EQ(Plain(roots), Plain(Certs({Cert({1}), Cert({2})})));
    EXPECT_EQ(policy, 0u);
    ASSERT_EQ(loader->SetTestRoots(Certs({Cert({3})})), 0); // replaces them
    ASSERT_EQ(tests->GetTestRootCertificates(1, &roots, &policy), 0);
    EXPECT_EQ(Plain(roots), Plain(Certs({Cert({3})})));
}

TEST_F(TvsTrustedRootProviderTest, AnswersItsThreeInterfacesAndComesBeforeALaterProvider) {
    void* raw = nullptr;
    EXPECT_EQ(provider->QueryInterface(0x12345678, &raw), oru::codes::interface_not_supported);
    oru::objptr_t<ITvsTestRootProvider> tests;
    ASSERT_EQ(oru::QueryInterface(provider.get(), tests), 0);
    oru::objptr_t<oru::IObject> primary;
    // Interface id 0 asks for the object's primary interface, which must be the same address as
    // the provider pointer.
    ASSERT_EQ(provider->QueryInterface(0, reinterpret_cast<void**>(primary.put())), 0);
    EXPECT_EQ(static_cast<void*>(primary.get()), static_cast<void*>(provider.get()));
    oru::objptr_t<ITvsTrustedRootProvider> byClass;
    // The lookup by class id reaches the same object that SetUp() found by interface id.
    ASSERT_EQ(oru::GetInterface(Locator(), product_platform::TvsTrustedRootProvider::clsid, byClass), 0);
    EXPECT_EQ(byClass.get(), provider.get());
}

} // namespace
