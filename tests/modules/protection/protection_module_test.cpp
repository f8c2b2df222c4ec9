// The stand-in protection module through its exported entry point: its factories, the protect and
// unprotect round trip through the adaptors, refused protected forms, the codec's strictness, the
// protected string, and the key file with its folder.
#include "module_services.h"

#include "crypto_utils.h"

#include "rtl/exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>
#include <vector>

namespace {

using protection_test::ModuleLocator;
using protection_test::ProtectionModule;
using protection_test::TemporaryHome;
using Bytes = std::vector<std::uint8_t>;

// The text's UTF-16 units and the NUL unit.
Bytes Units(const QString& text) {
    // The bytes are in the machine's own order, as the module receives them: "ab" gives 61 00 62
    // 00 on a little-endian machine, then 00 00.
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.utf16());
    // size() counts UTF-16 units, not characters, so a character outside the basic plane
    // contributes four bytes.
    Bytes bytes(p, p + text.size() * 2);
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// Uses lstat, so a symbolic link is reported itself and not its target. The mask drops the file
// type and keeps the permission bits; a path that does not exist gives 0.
mode_t ModeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Removing the old file first means its mode cannot block the write and a link is not written
// through. The chmod comes last so that the mode is exact whatever the umask is. A failed ASSERT
// here leaves only this helper, not the calling test.
void WriteFile(const QString& path, const QByteArray& bytes, mode_t mode) {
    QFile::remove(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

class ProtectionModuleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module.loaded()) << ::dlerror(); }

    // Runs crypto_utils::Protect on the text with its closing NUL unit. The result is copied to
    // out on failure too, so the tests can check that a refused call produced nothing.
    oru::ResultCode protect(const QString& text, Bytes& out) {
        const Bytes units = Units(text);
        crypto_utils::wiping_byte_vector_t result;
        const oru::ResultCode rc =
            crypto_utils::Protect(units.data(), units.data() + units.size(), &locator, result);
        out.assign(result.begin(), result.end());
        return rc;
    }
    oru::ResultCode unprotect(const Bytes& protectedBytes, Bytes& out) {
        crypto_utils::wiping_byte_vector_t result;
        const oru::ResultCode rc = crypto_utils::Unprotect(
            protectedBytes.data(), protectedBytes.data() + protectedBytes.size(), &locator, result);
        out.assign(result.begin(), result.end());
        return rc;
    }

    // Every test has its own empty HOME, so no key exists until a test writes one or a first
    // protect call makes one.
    TemporaryHome home;
    ProtectionModule module;
    ModuleLocator locator{module};
};

TEST_F(ProtectionModuleTest, EntryPointHandsOutTheFactoriesOfItsTwoClasses) {
    struct Case {
        oru::clsid_t clsid;
        bool nullOut;
        oru::ResultCode rc;
    };
    // The last case asks for a known class but passes no place for the result, which must be
    // answered with an error code.
    const std::vector<Case> cases = {
        {protection_module::text_codec_clsid, false, 0},
        {protection_module::data_protection_clsid, false, 0},
        {0x12345678, false, oru::codes::class_not_found},
        {protection_module::text_codec_clsid, true, oru::codes::invalid_argument},
    };
    for (const Case& c : cases) {
        oru::objptr_t<oru::IObjectFactory> factory;
        EXPECT_EQ(module.entry()(nullptr, c.clsid, c.nullOut ? nullptr : factory.put()), c.rc)
            << std::hex << c.clsid;
        // The factory pointer must be set exactly when the call succeeds; in the null case it was
        // never passed and stays empty.
        EXPECT_EQ(static_cast<bool>(factory), c.rc == 0);
    }
    // Each class answers its own interface only.
    ASSERT_TRUE(locator.codec && locator.protection);
    void* other = nullptr;
    EXPECT_EQ(locator.codec->QueryInterface(oru::IDataProtection::IID, &other),
              oru::codes::interface_not_supported);
    EXPECT_EQ(locator.protection->QueryInterface(oru::ITextCodec::IID, &other),
              oru::codes::interface_not_supported);
}

TEST_F(ProtectionModuleTest, UnprotectGivesBackTheProtectedText) {
    for (const QString& text :
         {QString(), QStringLiteral("proxy-user"), QString::fromUtf16(u"пароль \U0001F511 ü")}) {
        Bytes protectedBytes;
        ASSERT_EQ(protect(text, protectedBytes), 0) << text.toStdString();
        // The stored form holds UTF-8 without the NUL unit. The third text has 20 such bytes,
        // giving 1 + 12 + 20 + 16 = 49, and the empty text gives 29. Unprotect must put the NUL
        // unit back, which the comparison with Units checks.
        const std::size_t encoded = static_cast<std::size_t>(text.toUtf8().size());
        EXPECT_EQ(protectedBytes.size(), 1 + 12 + encoded + 16) << text.toStdString();
        EXPECT_EQ(protectedBytes[0], protection_module::format_version);
        Bytes back;
        ASSERT_EQ(unprotect(protectedBytes, back), 0) << text.toStdString();
        EXPECT_EQ(back, Units(text)) << text.toStdString();
    }
    // A fresh nonce each time: the same text never gives the same bytes twice.
    Bytes first, second;
    ASSERT_EQ(protect(QStringLiteral("same"), first), 0);
    ASSERT_EQ(protect(QStringLiteral("same"), second), 0);
    EXPECT_NE(first, second);
}

TEST_F(ProtectionModuleTest, ChangedOrForeignProtectedFormsAreRefused) {
    Bytes good;
    ASSERT_EQ(protect(QStringLiteral("secret"), good), 0);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        oru::ResultCode rc;
    };
    // For "secret" the form has 35 bytes: version at 0, nonce at 1 to 12, ciphertext at 13 to 18,
    // tag at 19 to 34. Cutting one byte leaves 34, enough to pass the size check, so the tag check
    // refuses it. 28 is one below the minimum of 29 and fails on size alone.
    const std::vector<Case> cases = {
        {"version byte", [](Bytes& b) { b[0] = 0x02; }, oru::codes::invalid_version},
        {"nonce", [](Bytes& b) { b[5] ^= 0x01; }, oru::codes::invalid_signature},
        {"ciphertext", [](Bytes& b) { b[13] ^= 0x80; }, oru::codes::invalid_signature},
        {"tag", [](Bytes& b) { b.back() ^= 0x01; }, oru::codes::invalid_signature},
        {"one byte cut off", [](Bytes& b) { b.pop_back(); }, oru::codes::invalid_signature},
        {"shorter than version, nonce and tag", [](Bytes& b) { b.resize(28); }, oru::codes::invalid_size},
        {"empty", [](Bytes& b) { b.clear(); }, oru::codes::invalid_size},
    };
    for (const Case& c : cases) {
        // Each case changes its own copy, so exactly one thing is wrong at a time.
        Bytes changed = good;
        c.change(changed);
        Bytes out{1, 2, 3};
        EXPECT_EQ(unprotect(changed, out), c.rc) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

TEST_F(ProtectionModuleTest, TextProtectedUnderAnotherKeyIsRefused) {
    Bytes protectedBytes;
    ASSERT_EQ(protect(QStringLiteral("secret"), protectedBytes), 0);
    // The new key has the right length and mode, so it is accepted and only the tag check can
    // fail. The same service object is used before and after, so this also requires the key file
    // to be read again for the second call.
    WriteFile(home.keyFile(), QByteArray(32, '\x5a'), 0600);
    Bytes out;
    EXPECT_EQ(unprotect(protectedBytes, out), oru::codes::invalid_signature);
}

TEST_F(ProtectionModuleTest, KeyIsMadeOnceInAPrivateFileAndFolder) {
    ::umask(022);
    Bytes protectedBytes;
    ASSERT_EQ(protect(QStringLiteral("secret"), protectedBytes), 0);
    // A umask of 022 would let default modes through as 0755 and 0644, so these tighter modes must
    // come from the module itself.
    EXPECT_EQ(ModeOf(home.keyFolder()), 0700u);
    EXPECT_EQ(ModeOf(home.keyFile()), 0600u);
    const QByteArray key = ReadFile(home.keyFile());
    EXPECT_EQ(key.size(), 32);
    // Guards against a key buffer that was written out without being filled.
    EXPECT_NE(key, QByteArray(32, '\0'));
    // Reused, not replaced; no temporary file is left behind.
    ASSERT_EQ(protect(QStringLiteral("again"), protectedBytes), 0);
    EXPECT_EQ(ReadFile(home.keyFile()), key);
    // QDir::Hidden is needed so that a leftover file whose name starts with a dot would be listed
    // too.
    EXPECT_EQ(QDir(home.keyFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"protection.key"});
}

TEST_F(ProtectionModuleTest, UnusableKeyFilesAreRefusedAndLeftAsTheyAre) {
    struct Case {
        const char* name;
        QByteArray contents;
        mode_t mode;
        oru::ResultCode rc;
    };
    // Each case breaks one rule only: a good length with a mode that is too open, or a private
    // mode with a length just beside the required 32.
    const std::vector<Case> cases = {
        {"readable by the group", QByteArray(32, 'k'), 0640, oru::codes::access_denied},
        {"readable by others", QByteArray(32, 'k'), 0604, oru::codes::access_denied},
        {"too short", QByteArray(31, 'k'), 0600, oru::codes::invalid_size},
        {"too long", QByteArray(33, 'k'), 0600, oru::codes::invalid_size},
        {"empty", QByteArray(), 0600, oru::codes::invalid_size},
    };
    QDir().mkpath(home.keyFolder());
    for (const Case& c : cases) {
        WriteFile(home.keyFile(), c.contents, c.mode);
        Bytes out;
        EXPECT_EQ(protect(QStringLiteral("secret"), out), c.rc) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
        // A refused key must not be repaired or regenerated, because everything protected under it
        // would become unreadable.
        EXPECT_EQ(ReadFile(home.keyFile()), c.contents) << c.name;
        EXPECT_EQ(ModeOf(home.keyFile()), c.mode) << c.name;
    }
}

TEST_F(ProtectionModuleTest, SymbolicLinksAreNotFollowed) {
    const QString elsewhere = home.path() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    // The link's target is a key that would be accepted in place, with 32 bytes and mode 0600, so
    // the link is the only reason left to refuse it.
    WriteFile(elsewhere + QStringLiteral("/key"), QByteArray(32, 'k'), 0600);
    QDir().mkpath(home.keyFolder());
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/key"), home.keyFile()));
    Bytes out;
    EXPECT_EQ(protect(QStringLiteral("secret"), out), oru::codes::access_denied);

    // This removes the link and not its target. The folder then has to go as well, to free its
    // name for the second link.
    QFile::remove(home.keyFile());
    QDir(home.keyFolder()).removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere, home.keyFolder()));
    EXPECT_EQ(protect(QStringLiteral("secret"), out), oru::codes::access_denied);
    // Refusing is not enough: no key may have been created through the linked folder either.
    EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral("/protection.key")));
}

TEST_F(ProtectionModuleTest, AWiderKeyFolderOfTheUserIsMadePrivate) {
    QDir().mkpath(home.keyFolder());
    ::chmod(QFile::encodeName(home.keyFolder()).constData(), 0755);
    Bytes out;
    ASSERT_EQ(protect(QStringLiteral("secret"), out), 0);
    // A folder that is too open is tightened and used, unlike a key file that is too open, which
    // is refused.
    EXPECT_EQ(ModeOf(home.keyFolder()), 0700u);
}

TEST_F(ProtectionModuleTest, CodecRefusesWhatDoesNotConvertExactly) {
    struct Case {
        const char* name;
        bool decode;
        Bytes bytes;
    };
    // Encode takes little-endian UTF-16 and Decode takes UTF-8. In the second case 0xD800 is
    // followed by 'a' and not by a low surrogate. C0 80 is a two-byte spelling of U+0000, ED A0 80
    // spells 0xD800, F4 90 80 80 spells 0x110000, and E2 82 lacks its third byte.
    const std::vector<Case> cases = {
        {"odd byte count", false, {'a', 0, 'b'}},
        {"unpaired high surrogate", false, {0x00, 0xD8, 'a', 0, 0, 0}},
        {"unpaired low surrogate", false, {0x00, 0xDC, 0, 0}},
        {"overlong form", true, {0xC0, 0x80}},
        {"encoded surrogate", true, {0xED, 0xA0, 0x80}},
        {"above 0x10FFFF", true, {0xF4, 0x90, 0x80, 0x80}},
        {"cut character", true, {'a', 0xE2, 0x82}},
        {"stray continuation byte", true, {0x80}},
    };
    for (const Case& c : cases) {
        // The codec reports bad input by throwing, so reaching the line after the call means that
        // the input was accepted.
        try {
            const std::uint8_t* first = c.bytes.data();
            const std::uint8_t* last = first + c.bytes.size();
            if (c.decode)
                locator.codec->Decode(first, last);
            else
                locator.codec->Encode(first, last);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const oru::ResultCodeException& e) {
            EXPECT_EQ(e.Code(), oru::codes::invalid_argument) << c.name;
        }
    }
}

TEST_F(ProtectionModuleTest, ProtectedStringIsTheBase64OfTheProtectedText) {
    oru::ProtectedString holder;
    const QString text = QString::fromUtf16(u"pässwörd");
    ASSERT_EQ(crypto_utils::MakeProtectedString(&locator, text, &holder), 0);
    // The length is passed explicitly, so the conversion does not depend on a closing NUL in the
    // holder.
    const QString base64 = QString::fromUtf16(holder.value.data(), static_cast<int>(holder.value.size()));
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_TRUE(decoded);
    Bytes back;
    // Ten UTF-8 bytes make a 39-byte form and thus 52 Base64 characters; decoding them must give
    // back something that unprotect accepts unchanged.
    ASSERT_EQ(unprotect(Bytes(decoded.decoded.begin(), decoded.decoded.end()), back), 0);
    EXPECT_EQ(back, Units(text));
}

} // namespace
