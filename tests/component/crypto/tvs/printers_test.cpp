/*
 * Checks the exact text written by the printers for status flags, file formats, hash algorithms,
 * object identifiers, byte dumps, times, certificates and names. Most cases pass through OnLine,
 * which runs one printer on a trace line and hands back what the recording tracer received; the
 * rest compare a returned string or a string stream. Identifier cases are given as raw DER content
 * octets, either as hex or built by MakerOctets under the maker arc. The expected texts are
 * literal, so a change of wording, separator or digit count in a printer shows up here.
 */
#include "common_objects/printers.h"

#include "recording_tracer.h"
#include "tvs/tvs_certificate.h"
#include "tvs/tvs_maker_arc.h"
#include "tvs_test_support.h"
#include "util/trace_line.h"

#include <functional>
#include <sstream>

namespace {

using namespace crypto::tvs::common_objects;
using tvs_test::Bytes;
using tvs_test::Hex;
using tvs_test::Slice;

// The text one printer writes into a fresh trace line.
std::string OnLine(const std::function<void(oru::trace::TraceLine&)>& print) {
    // Level 700 lies under the recording tracer's default threshold of 1000, so the record is
    // accepted. The inner scope ends the line before the tracer is read, and at(0) throws if no
    // line was committed. A printer that writes nothing still yields an empty line, which the
    // timestamp test relies on.
    tvs_test::RecordingTracer tracer;
    oru::trace::TraceRecord record;
    record.Begin(&tracer, 700);
    {
        oru::trace::TraceLine line(record);
        print(line);
        line.Commit();
    }
    return tracer.lines.at(0);
}

// Form 1 asks for the long name followed by the dotted text in brackets, form 0 for the short
// display name alone. Octets with no known name fall back to dotted text, and octets that do not
// decode fall back to hex in braces.
std::string IdText(const Bytes& octets, int form) {
    return OnLine([&](oru::trace::TraceLine& l) { PrintObjectId(l, Slice(octets), form); });
}

std::string Arc() {
    return TVS_MAKER_ARC_TEXT;
}

Bytes MakerOctets(const std::string& suffix) {
    // The arc's octets followed by 1800 (8e 08) and the suffix's small arcs.
    Bytes out{TVS_MAKER_ARC_OCTETS};
    // 1800 is 14 * 128 + 8, so it takes two base-128 octets: 0x80 | 14 = 8e with the continuation
    // bit, then 08.
    out.push_back(0x8e);
    out.push_back(0x08);
    std::stringstream s(suffix);
    std::string arc;
    // Each suffix arc becomes exactly one octet, so it has to stay below 128; a larger one would
    // set the continuation bit and merge with the arc after it.
    while (std::getline(s, arc, '.'))
        out.push_back(static_cast<std::uint8_t>(std::stoi(arc)));
    return out;
}

// Named bits are joined with a bar and whatever remains follows as one hex number. 0x41 is Signed
// (0x1) plus the unnamed 0x40, giving "Signed|0x40", while 0x800c0 has no named bit at all and
// stays a single number instead of being split by bit.
TEST(Printers, StatusWordsNameSeventeenBitsAndWriteTheRestInHex) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "None"},
        {0x80000, "0x80000"},
        {0x40001, "Signed|InvalidPurpose"},
        {0x3, "Signed|Trusted"},
        {0x41, "Signed|0x40"},
        {0x800c0, "0x800c0"},
        {0x20000, "InvalidBasicContraints"},
    };
    for (const auto& [flags, text] : cases)
        EXPECT_STREQ(PrintStatusFlags(flags).c_str(), text) << std::hex << flags;
}

TEST(Printers, FileFormatsAndHashAlgorithms) {
    EXPECT_STREQ(PrintFileFormat(0).c_str(), "Unspecified");
    EXPECT_STREQ(PrintFileFormat(2).c_str(), "PortableExecutable64");
    EXPECT_STREQ(PrintFileFormat(3).c_str(), "Unexpected:3");
    // An unknown file format is printed as unsigned, so all ones reads 4294967295. The unknown
    // hash algorithm below prints the same bits as signed decimal, -1, next to eight hex digits.
    EXPECT_STREQ(PrintFileFormat(static_cast<std::uint32_t>(-1)).c_str(), "Unexpected:4294967295");
    const std::pair<std::uint32_t, std::string> algorithms[] = {
        {0, "tvsHashAlgorithmInvalid"},
        {1, "tvsGost3411_2012_256"},
        {2, "tvsGost3411_2012_512"},
        {3, "Unknown TVS hash algorithm id: 3 (0x00000003)"},
        {0xFFFFFFFF, "Unknown TVS hash algorithm id: -1 (0xffffffff)"},
    };
    for (const auto& [algorithm, text] : algorithms)
        EXPECT_EQ(OnLine([&](oru::trace::TraceLine& l) { PrintHashAlgorithm(l, algorithm); }), text);
}

TEST(Printers, DottedIdentifiers) {
    // The first number packs two arcs as 40 * first + second, with the first capped at 2. 2A is
    // 42, giving 1.2. 88 37 is 8 * 128 + 55 = 1079, and 1079 - 80 gives 2.999. 8F FF FF 7F is 2^25
    // - 1 = 33554431, less 80 gives 33554351, which shows that a four-octet number is accepted.
    const std::pair<std::string, const char*> valid[] = {
        {"2A 86 48 86 F7 0D 01 07 02", "1.2.840.113549.1.7.2"},
        {"88 37", "2.999"},
        {"00", "0.0"},
        {"8F FF FF 7F", "2.33554351"},
    };
    for (const auto& [hex, dotted] : valid) {
        oru::string_t out;
        EXPECT_TRUE(ObjectIdToDotted(Slice(Hex(hex)), out)) << hex;
        EXPECT_STREQ(out.c_str(), dotted);
    }
    // Among the refused inputs, 80 01 starts a number with a padding octet, 2A 86 ends while the
    // continuation bit still promises more, and the last one spreads an arc over five octets, one
    // more than the longest accepted case above.
    for (const char* hex : {"", "80 01", "2A 86", "2A 81 80 80 80 01"}) {
        oru::string_t out;
        EXPECT_FALSE(ObjectIdToDotted(Slice(Hex(hex)), out)) << hex;
    }
}

TEST(Printers, IdentifierTextsInBothForms) {
    const Bytes code_sign = MakerOctets("1.1.1");
    EXPECT_EQ(IdText(code_sign, 1), "TvsCertificatePurposeCodeSign[" + Arc() + ".1800.1.1.1]");
    EXPECT_EQ(IdText(code_sign, 0), "PurposeCodeSign");
    EXPECT_EQ(IdText(MakerOctets("2.1"), 0), "CertificateExtension-TvsPurposes");
    // 2A gives 1.2 and 85 03 gives 5 * 128 + 3 = 643; the remaining octets are below 128 and stand
    // for one arc each.
    const Bytes streebog = Hex("2A 85 03 07 01 01 02 02");
    EXPECT_EQ(IdText(streebog, 1), "digest_algorithms::Gost2012_256()[1.2.643.7.1.1.2.2]");
    EXPECT_EQ(IdText(streebog, 0), "hash-Gost2012_256");
    EXPECT_EQ(IdText(Hex("2A 85 03 07 01 01 03 02"), 0), "signature-Gost2012-256");
    EXPECT_EQ(IdText(Hex("2A 85 03 02 02 23 01"), 0), "key-params-Gost2001-256-CryptoPro-ParamSetA");
    EXPECT_EQ(IdText(Hex("55 04 03"), 0), "CN");
    EXPECT_EQ(IdText(Hex("55 04 03"), 1), "directory_names::CommonName()[2.5.4.3]");
    // 55 is 85 = 2 * 40 + 5, so this is 2.5.29.37.0. The trailing zero arc is significant: it is a
    // different identifier from 2.5.29.37.
    EXPECT_EQ(IdText(Hex("55 1D 25 00"), 0), "AnyExtendedKeyUsage");
    EXPECT_EQ(IdText(Hex("55 1D 13"), 0), "certificate-extensions-BasicConstraints");
    EXPECT_EQ(IdText(Hex("2A 86 48 86 F7 0D 01 07 02"), 0), "content-type-SignedData");
    // Outside the table, not an identifier, empty.
    EXPECT_EQ(IdText(Hex("2A 03"), 1), "1.2.3");
    // The second octet has its continuation bit set and nothing follows, so there is no dotted
    // form to fall back on and the raw octets are shown.
    EXPECT_EQ(IdText(Hex("2A 86"), 0), "{2a86}");
    EXPECT_EQ(IdText(Bytes{}, 1), "");
}

// The trace-line and stream overloads of PrintObjectIdName do not know the same identifiers. An
// identifier added to one of them is not thereby known to the other, and this test pins the one
// difference it checks.
TEST(Printers, TimestampTokenInfoIsKnownToTheStreamCopyOnly) {
    const Bytes tst_info = Hex("2A 86 48 86 F7 0D 01 09 10 01 04");
    EXPECT_EQ(IdText(tst_info, 1), "1.2.840.113549.1.9.16.1.4");
    // The name printer reports an unknown identifier by returning false and must leave the line
    // untouched, so that a caller can still write its own fallback there.
    EXPECT_FALSE(OnLine([&](oru::trace::TraceLine& l) {
                     EXPECT_FALSE(PrintObjectIdName(l, Slice(tst_info), 1));
                 }).size());
    std::ostringstream out;
    EXPECT_TRUE(PrintObjectIdName(out, Slice(tst_info), 0));
    EXPECT_EQ(out.str(), "content_types::TimestampTokenInfo()");
    const Bytes code_sign = MakerOctets("1.1.1");
    const TvsSlice purposes[] = {Slice(tst_info), Slice(code_sign)};
    // The list names the timestamp identifier, as the stream overload does, and writes each entry
    // in the long form with its dotted text, joined by a comma and a space.
    EXPECT_EQ(PrintPurposeList(purposes, 2),
              "content_types::TimestampTokenInfo()[1.2.840.113549.1.9.16.1.4], "
              "TvsCertificatePurposeCodeSign[" +
                  Arc() + ".1800.1.1.1]");
}

// The total is made of two parts: 70 dotted identifiers, of which the last is the timestamp one
// that the trace-line overload does not name, leaving 69, and 13 under the maker arc. 69 + 13 =
// 82.
TEST(Printers, TheTraceLineTableHoldsEightyTwoIdentifiers) {
    // Every arc of the table's groups, counted by what the trace-line copy names.
    const char* dotted[] = {"1.3.14.3.2.26",
                            "2.16.840.1.101.3.4.2.1",
                            "2.16.840.1.101.3.4.2.2",
                            "2.16.840.1.101.3.4.2.3",
                            "1.2.840.113549.2.2",
                            "1.2.840.113549.2.5",
                            "1.2.643.7.1.1.2.2",
                            "1.2.643.7.1.1.2.3",
                            "1.2.840.113549.1.1.1",
                            "1.2.840.10040.4.1",
                            "1.2.840.10045.2.1",
                            "1.2.643.7.1.1.1.1",
                            "1.2.643.7.1.1.1.2",
                            "1.2.643.7.1.1.3.2",
                            "1.2.643.7.1.1.3.3",
                            "1.2.643.2.2.35.1",
                            "1.2.643.2.2.35.2",
                            "1.2.643.2.2.35.3",
                            "1.2.643.7.1.2.1.1.1",
                            "1.2.643.7.1.2.1.2.1",
                            "1.2.643.7.1.2.1.2.2",
                            "1.2.643.7.1.2.1.2.3",
                            "2.5.4.3",
                            "2.5.4.7",
                            "2.5.4.8",
                            "2.5.4.10",
                            "2.5.4.11",
                            "2.5.4.6",
                            "2.5.4.9",
                            "2.5.4.12",
                            "2.5.4.42",
                            "2.5.4.43",
                            "2.5.4.4",
                            "2.5.4.5",
                            "2.5.4.65",
                            "2.5.4.16",
                            "2.5.4.17",
                            "1.2.840.113549.1.9.1",
                            "0.9.2342.19200300.100.1.25",
                            "2.5.29.35",
                            "2.5.29.14",
                            "2.5.29.15",
                            "2.5.29.32",
                            "2.5.29.33",
                            "2.5.29.17",
                            "2.5.29.18",
                            "2.5.29.9",
                            "2.5.29.19",
                            "2.5.29.30",
                            "2.5.29.36",
                            "2.5.29.37",
                            "2.5.29.31",
                            "2.5.29.54",
                            "2.5.29.46",
                            "1.3.6.1.5.5.7.1.1",
                            "1.3.6.1.5.5.7.1.11",
                            "2.5.29.37.0",
                            "1.3.6.1.5.5.7.3.1",
                            "1.3.6.1.5.5.7.3.2",
                            "1.3.6.1.5.5.7.3.3",
                            "1.3.6.1.5.5.7.3.4",
                            "1.3.6.1.5.5.7.3.8",
                            "1.3.6.1.5.5.7.3.9",
                            "1.2.840.113549.1.7.1",
                            "1.2.840.113549.1.7.2",
                            "1.2.840.113549.1.7.3",
                            "1.2.840.113549.1.7.5",
                            "1.2.840.113549.1.7.6",
                            "1.2.840.113549.1.9.16.1.2",
                            "1.2.840.113549.1.9.16.1.4"};
    int known = 0;
    for (const char* d : dotted) {
        Bytes octets;
        // Encode the dotted text.
        std::vector<std::uint64_t> arcs;
        std::stringstream s(d);
        std::string a;
        while (std::getline(s, a, '.'))
            arcs.push_back(std::stoull(a));
        arcs[1] += arcs[0] * 40;
        for (std::size_t i = 1; i < arcs.size(); ++i) {
            Bytes digits;
            std::uint64_t v = arcs[i];
            // Groups of seven bits come out lowest first and are put in front; only the first one
            // produced, which ends up last, goes without the continuation bit. 840 gives 48 and
            // then 86, stored as 86 48. The test sits at the end of the loop so that a zero arc
            // still yields one octet, as 2.5.29.37.0 needs.
            do {
                digits.insert(digits.begin(),
                              static_cast<std::uint8_t>((v & 0x7F) | (digits.empty() ? 0 : 0x80)));
                v >>= 7;
            } while (v);
            octets.insert(octets.end(), digits.begin(), digits.end());
        }
        // The returned bool counts as 0 or 1. Capturing by reference is fine because OnLine runs
        // the function before it returns.
        OnLine([&](oru::trace::TraceLine& l) { known += PrintObjectIdName(l, Slice(octets), 0); });
    }
    for (const char* suffix : {"2.1", "3.1", "3.2", "3.3", "1.1", "1.1.1", "1.1.2", "1.1.4", "1.1.5", "1.1.6",
                               "1.2", "1.2.1", "1.2.2"}) {
        const Bytes octets = MakerOctets(suffix);
        OnLine([&](oru::trace::TraceLine& l) { known += PrintObjectIdName(l, Slice(octets), 1); });
    }
    // A mismatch gives only the total, not which identifier was lost or gained, so adding a name
    // to the table means extending the lists above as well as this number.
    EXPECT_EQ(known, 82);
}

TEST(Printers, SizedBytesAreShortenedAbove528) {
    Bytes data(529);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i);
    const std::string all = tvs_test::ToHex(data);
    auto sized = [&](std::uint32_t n) {
        return OnLine([&](oru::trace::TraceLine& l) { PrintSizedBytes(l, data.data(), n); });
    };
    // 528 octets are still written whole, as 1056 digits. From 529 on, the first 512 octets (1024
    // digits) and the last 16 (32 digits) are kept around the dots, so at 529 just one octet is
    // dropped. The size in front is the full one either way.
    EXPECT_EQ(sized(528), "size: 528, data: " + all.substr(0, 1056));
    EXPECT_EQ(sized(529), "size: 529, data: " + all.substr(0, 1024) + "..." + all.substr(1058 - 32, 32));
    EXPECT_EQ(sized(0), "size: 0, data: ");
    EXPECT_STREQ(PrintHexBytes(Hex("01 ab 00").data(), 3).c_str(), "01ab00");
}

TEST(Printers, TimesInBothModesAndTheRawForm) {
    // Times are counts of 100-nanosecond ticks since 1601, and this constant is 1970-01-01 on that
    // scale. A day is 86400 * 10^7 ticks.
    constexpr std::uint64_t epoch = 116444736000000000ull;
    constexpr std::uint64_t day = 864000000000ull;
    const std::uint64_t noon = epoch + 18779 * day + 12 * 36000000000ull; // 2021-06-01T12:00:00
    // Mode 0 writes as few fraction digits as it can: none for whole seconds, three for whole
    // milliseconds (2500000 ticks are 250 ms), six otherwise (70 ticks are 7 microseconds). Mode 1
    // writes six digits even when they are zero.
    const std::tuple<std::uint64_t, int, std::string> cases[] = {
        {epoch, 0, "1970-01-01T00:00:00"},
        {epoch, 1, "1970-01-01T00:00:00.000000"},
        {noon, 0, "2021-06-01T12:00:00"},
        {noon + 2500000, 0, "2021-06-01T12:00:00.250"},
        {noon + 70, 0, "2021-06-01T12:00:00.000007"},
        {noon + 2500070, 1, "2021-06-01T12:00:00.250007"},
        {0, 0, "1601-01-01T00:00:00"},
    };
    for (const auto& [ticks, mode, text] : cases)
        EXPECT_EQ(OnLine([&](oru::trace::TraceLine& l) { FormatTime(l, ticks, mode); }), text) << ticks;
    // A value with the top bit set gets no calendar text from PrintTime, just the raw count in hex
    // and decimal, whereas an ordinary time prints as the date alone.
    const std::uint64_t big = 1ull << 63;
    EXPECT_EQ(OnLine([&](oru::trace::TraceLine& l) { PrintTime(l, big); }),
              " (0x8000000000000000 = 9223372036854775808)");
    std::ostringstream out;
    PrintTime(out, noon);
    EXPECT_EQ(out.str(), "2021-06-01T12:00:00");
}

TEST(Printers, CertificatesWithAndWithoutPurposes) {
    tvs_test::LibraryScope library;
    auto text = [](const std::string& file) {
        const Bytes der = tvs_test::Fixture("certs/" + file);
        TvsCertificateRecord record;
        AsndCertificateRecordInit(&record);
        EXPECT_EQ(
            AsndParseAndValidateCertificate(&record, der.data(), static_cast<std::uint32_t>(der.size())), 0);
        // The text is taken before the record is freed, and the DER buffer outlives both steps.
        const std::string s = OnLine([&](oru::trace::TraceLine& l) { PrintCertificate(l, record, 1); });
        AsndCertificateRecordFree(&record);
        return s;
    };
    EXPECT_EQ(text("leaf.der"), "Serial=30, NotBefore=2020-01-01T00:00:00, NotAfter=2049-12-31T23:59:59, "
                                "Subj='CN=Fixture Leaf', Purposes='TvsCertificatePurposeCodeSign[" +
                                    Arc() + ".1800.1.1.1]'");
    // This certificate prints with no Purposes part at all, rather than with an empty one.
    EXPECT_EQ(text("root-cp-a.der"), "Serial=10, NotBefore=2020-01-01T00:00:00, "
                                     "NotAfter=2049-12-31T23:59:59, Subj='CN=Fixture Root cp-a'");
}

TEST(Printers, NamesWriteHighOctetsInBracesAndStopAtMalformedElements) {
    // Returns the walker's verdict along with the text. The malformed cases below look at the
    // verdict alone, so they do not fix what may already have been written when the walk stops.
    auto name = [](const Bytes& der) {
        bool ok = false;
        const std::string s = OnLine([&](oru::trace::TraceLine& l) {
            NamePrinter printer(l, 0);
            ok = WalkDerName(Slice(der), printer);
        });
        return std::make_pair(ok, s);
    };
    // CN = "A" D0 9F, then C = "RU" in a second SET.
    const Bytes two =
        Hex("30 1A 31 0C 30 0A 06 03 55 04 03 0C 03 41 D0 9F 31 0A 30 08 06 03 55 04 06 13 01 52");
    // The two SETs take 14 and 12 octets, together the 1A of the outer length. Octets above ASCII
    // are written one by one in braces, not decoded as UTF-8, and a semicolon separates the SETs.
    EXPECT_EQ(name(two), std::make_pair(true, std::string("CN=A{d0}{9f};C=R")));
    EXPECT_EQ(name(Hex("30 00")), std::make_pair(true, std::string()));
    EXPECT_FALSE(name(Hex("30 02 31 00")).first);                               // an empty SET
    EXPECT_FALSE(name(Hex("30 00 00")).first);                                  // bytes after the name
    // The inner SEQUENCE claims 8 octets, but the identifier takes 5 and the empty string 2, so
    // one octet is left and the name is refused although every outer length agrees.
    EXPECT_FALSE(name(Hex("30 0C 31 0A 30 08 06 03 55 04 03 0C 00 00")).first); // a left-over byte
}

} // namespace
