// Object identifiers: dotted text, the name tables (recognised by their octets) and the identifier text.
#include "common_objects/printer_sink.h"
#include "common_objects/printers.h"
#include "tvs/tvs_asn.h"
#include "tvs/tvs_maker_arc.h"

#include <sstream>
#include <string>
#include <vector>

namespace crypto::tvs::common_objects {

namespace {

// The values index the rules table, so the order here and the order there must change together.
enum Group {
    maker,
    digest,
    encryption,
    signature,
    key_parameters,
    directory,
    extension,
    purpose,
    content,
};

// How a group's member names are turned into the two printed forms; WriteName applies it.
struct GroupRule {
    const char* prefix;       // of the long name
    const char* short_prefix; // of the short name
    bool dashes;              // "_" becomes "-" in the short name
};

// One entry for each Group value, in the same order. The prefixes also keep equal member names
// apart: Gost2012_256 prints as "hash-Gost2012_256", "encryption-Gost2012-256" or
// "signature-Gost2012-256", depending on its group.
constexpr GroupRule rules[] = {
    {"", "", false},
    {"digest_algorithms::", "hash-", false},
    {"encryption_algorithms::", "encryption-", true},
    {"signature_algorithms::", "signature-", true},
    {"key_parameters::", "key-params-", true},
    {"directory_names::", "", false},
    {"certificate_extensions::", "certificate-extensions-", false},
    {"key_purposes::", "", false},
    {"content_types::", "content-type-", false},
};

// One known identifier. The dotted text is only the source for the octets that are compared; the
// printed number is decoded from the identifier itself.
struct Row {
    Group group;
    const char* name;    // member name; the long name of a maker identifier
    const char* dotted;  // the suffix below P.1800 for a maker identifier
    const char* special; // the short name of a maker identifier, the abbreviation of a directory name
    // When set, only the std::ostream printers find the row; the trace line printers treat the
    // identifier as unknown and write its dotted number alone.
    bool stream_only;
};

// RowOctets builds its table in this order and Find pairs the two by index. Find returns the first
// match, so a second row with the same identifier in the same search would not be reached.
constexpr Row rows[] = {
    {maker, "TvsCertificateExtensionCustomPurposes", "2.1", "CertificateExtension-TvsPurposes", false},
    {maker, "TvsContentTypeEmbeddedSignature", "3.1", "ContentTypeEmbedded-TvsSignature", false},
    {maker, "TvsEncapsulatedContentTypeExternalSignature", "3.2",
     "EncapsulatedContentType-TvsExternalSignature", false},
    {maker, "TvsEncapsulatedContentTypeEmbeddedSignature", "3.3",
     "EncapsulatedContentType-TvsEmbeddedSignature", false},
    {maker, "TvsCertificatePurposeTlPublic", "1.1", "PurposeTlPublic", false},
    {maker, "TvsCertificatePurposeCodeSign", "1.1.1", "PurposeCodeSign", false},
    {maker, "TvsCertificatePurposeUpdateableBasesSign", "1.1.2", "PurposeUpdateableBasesSign", false},
    {maker, "TvsCertificatePurposeIpmSign", "1.1.4", "PurposeIpmSign", false},
    {maker, "TvsCertificatePurposeProductUpdateIndexSign", "1.1.5", "PurposeProductUpdateIndexSign", false},
    {maker, "TvsCertificatePurposeVnqFeatureFlagsSign", "1.1.6", "PurposeVnqFeatureFlagsSign", false},
    {maker, "TvsCertificatePurposeTlInternal", "1.2", "PurposeTlInternal", false},
    {maker, "TvsCertificatePurposePisSign", "1.2.1", "PurposePisSign", false},
    {maker, "TvsCertificatePurposeTestCertHolderSign", "1.2.2", "PurposeTestCertHolderSign", false},
    {digest, "Sha1", "1.3.14.3.2.26", nullptr, false},
    {digest, "Sha256", "2.16.840.1.101.3.4.2.1", nullptr, false},
    {digest, "Sha384", "2.16.840.1.101.3.4.2.2", nullptr, false},
    {digest, "Sha512", "2.16.840.1.101.3.4.2.3", nullptr, false},
    {digest, "Md2", "1.2.840.113549.2.2", nullptr, false},
    {digest, "Md5", "1.2.840.113549.2.5", nullptr, false},
    {digest, "Gost2012_256", "1.2.643.7.1.1.2.2", nullptr, false},
    {digest, "Gost2012_512", "1.2.643.7.1.1.2.3", nullptr, false},
    {encryption, "Rsa", "1.2.840.113549.1.1.1", nullptr, false},
    {encryption, "Dsa", "1.2.840.10040.4.1", nullptr, false},
    {encryption, "EcDsa", "1.2.840.10045.2.1", nullptr, false},
    {encryption, "Gost2012_256", "1.2.643.7.1.1.1.1", nullptr, false},
    {encryption, "Gost2012_512", "1.2.643.7.1.1.1.2", nullptr, false},
    {signature, "Gost2012_256", "1.2.643.7.1.1.3.2", nullptr, false},
    {signature, "Gost2012_512", "1.2.643.7.1.1.3.3", nullptr, false},
    {key_parameters, "Gost2001_256_CryptoPro_ParamSetA", "1.2.643.2.2.35.1", nullptr, false},
    {key_parameters, "Gost2001_256_CryptoPro_ParamSetB", "1.2.643.2.2.35.2", nullptr, false},
    {key_parameters, "Gost2001_256_CryptoPro_ParamSetC", "1.2.643.2.2.35.3", nullptr, false},
    {key_parameters, "Gost2012_256_Tc26_ParamSetA", "1.2.643.7.1.2.1.1.1", nullptr, false},
    {key_parameters, "Gost2012_512_Tc26_ParamSetA", "1.2.643.7.1.2.1.2.1", nullptr, false},
    {key_parameters, "Gost2012_512_Tc26_ParamSetB", "1.2.643.7.1.2.1.2.2", nullptr, false},
    {key_parameters, "Gost2012_512_Tc26_ParamSetC", "1.2.643.7.1.2.1.2.3", nullptr, false},
    {directory, "CommonName", "2.5.4.3", "CN", false},
    {directory, "LocalityName", "2.5.4.7", "L", false},
    {directory, "StateOrProvinceName", "2.5.4.8", "S", false},
    {directory, "OrganizationName", "2.5.4.10", "O", false},
    {directory, "OrganizationalUnitName", "2.5.4.11", "OU", false},
    {directory, "CountryName", "2.5.4.6", "C", false},
    {directory, "StreetAddress", "2.5.4.9", "STREET", false},
    {directory, "Title", "2.5.4.12", "T", false},
    {directory, "GivenName", "2.5.4.42", "G", false},
    {directory, "Initials", "2.5.4.43", "I", false},
    {directory, "Surname", "2.5.4.4", "SN", false},
    {directory, "SerialNumber", "2.5.4.5", "SERIALNUMBER", false},
    {directory, "Pseudonym", "2.5.4.65", "PSEUDONYM", false},
    {directory, "PostalAddress", "2.5.4.16", "POSTALADDRESS", false},
    {directory, "PostalCode", "2.5.4.17", "POSTALCODE", false},
    {directory, "Email", "1.2.840.113549.1.9.1", "E", false},
    {directory, "DomainComponent", "0.9.2342.19200300.100.1.25", "DC", false},
    {extension, "AuthorityKeyIdentifier", "2.5.29.35", nullptr, false},
    {extension, "SubjectKeyIdentifier", "2.5.29.14", nullptr, false},
    {extension, "KeyUsage", "2.5.29.15", nullptr, false},
    {extension, "CertificatePolicies", "2.5.29.32", nullptr, false},
    {extension, "PolicyMappings", "2.5.29.33", nullptr, false},
    {extension, "SubjectAlternativeName", "2.5.29.17", nullptr, false},
    {extension, "IssuerAlternativeName", "2.5.29.18", nullptr, false},
    {extension, "SubjectDirectoryAttributes", "2.5.29.9", nullptr, false},
    {extension, "BasicConstraints", "2.5.29.19", nullptr, false},
    {extension, "NameConstraints", "2.5.29.30", nullptr, false},
    {extension, "PolicyConstraints", "2.5.29.36", nullptr, false},
    {extension, "ExtendedKeyUsage", "2.5.29.37", nullptr, false},
    {extension, "CrlDistributionPoints", "2.5.29.31", nullptr, false},
    {extension, "InhibitAnyPolicy", "2.5.29.54", nullptr, false},
    {extension, "FreshestCrl", "2.5.29.46", nullptr, false},
    {extension, "AuthorityInformationAccess", "1.3.6.1.5.5.7.1.1", nullptr, false},
    {extension, "SubjectInformationAccess", "1.3.6.1.5.5.7.1.11", nullptr, false},
    {purpose, "AnyExtendedKeyUsage", "2.5.29.37.0", nullptr, false},
    {purpose, "ServerAuth", "1.3.6.1.5.5.7.3.1", nullptr, false},
    {purpose, "ClientAuth", "1.3.6.1.5.5.7.3.2", nullptr, false},
    {purpose, "CodeSigning", "1.3.6.1.5.5.7.3.3", nullptr, false},
    {purpose, "EmailProtection", "1.3.6.1.5.5.7.3.4", nullptr, false},
    {purpose, "TimeStamping", "1.3.6.1.5.5.7.3.8", nullptr, false},
    {purpose, "OcspSigning", "1.3.6.1.5.5.7.3.9", nullptr, false},
    {content, "Data", "1.2.840.113549.1.7.1", nullptr, false},
    {content, "SignedData", "1.2.840.113549.1.7.2", nullptr, false},
    {content, "EnvelopedData", "1.2.840.113549.1.7.3", nullptr, false},
    {content, "DigestedData", "1.2.840.113549.1.7.5", nullptr, false},
    {content, "EncryptedData", "1.2.840.113549.1.7.6", nullptr, false},
    {content, "AuthenticatedData", "1.2.840.113549.1.9.16.1.2", nullptr, false},
    {content, "TimestampTokenInfo", "1.2.840.113549.1.9.16.1.4", nullptr, true},
};

constexpr std::size_t row_count = sizeof(rows) / sizeof(rows[0]);

// The content octets of dotted text: the first two arcs as one number (40 a + b), each number in
// base 128, high groups first, all but the last group with the high bit set.
std::vector<std::uint8_t> DottedToOctets(const std::string& dotted) {
    // Every arc must be a decimal number, since std::stoull throws on other text. Fewer than two
    // arcs give no octets at all.
    std::vector<std::uint64_t> arcs;
    std::istringstream in(dotted);
    for (std::string arc; std::getline(in, arc, '.');)
        arcs.push_back(std::stoull(arc));
    std::vector<std::uint8_t> octets;
    for (std::size_t i = 1; i < arcs.size(); ++i) {
        const std::uint64_t number = i == 1 ? arcs[0] * 40 + arcs[1] : arcs[i];
        // Ten groups of seven bits hold 70 bits, enough for any 64-bit number.
        std::uint8_t groups[10];
        int n = 0;
        // Groups are collected low first. The test for n == 0 lets the number 0 still produce one
        // octet, as the last arc of "2.5.29.37.0" needs.
        for (std::uint64_t rest = number; n == 0 || rest; rest >>= 7)
            groups[n++] = static_cast<std::uint8_t>(rest & 0x7F);
        // Writes the groups in reverse and sets the high bit on all but the last: 840 is 6 * 128 +
        // 72, collected as 48 06 and written as 86 48.
        while (n--)
            octets.push_back(static_cast<std::uint8_t>(groups[n] | (n ? 0x80 : 0)));
    }
    return octets;
}

// The content octets of every row, the maker's below the configured arc.
const std::vector<std::vector<std::uint8_t>>& RowOctets() {
    // Built once, on the first lookup, and shared afterwards; initialisation of a local static is
    // thread-safe.
    static const std::vector<std::vector<std::uint8_t>> octets = [] {
        std::vector<std::vector<std::uint8_t>> out;
        // Keeps the order of the rows, because Find uses one index for both tables.
        for (const Row& r : rows)
            out.push_back(DottedToOctets(
                r.group == maker ? std::string(TVS_MAKER_ARC_TEXT) + ".1800." + r.dotted : r.dotted));
        return out;
    }();
    return octets;
}

// Linear search for the row whose complete octets equal the identifier; an identifier that merely
// lies below a known one is not matched. Null means unknown.
const Row* Find(const TvsSlice& oid, bool stream_copy) {
    const auto& table = RowOctets();
    for (std::size_t i = 0; i < row_count; ++i)
        if ((stream_copy || !rows[i].stream_only) &&
            AsndBlobEqual(&oid, table[i].data(), static_cast<std::uint32_t>(table[i].size())))
            return &rows[i];
    return nullptr;
}

// Form 1 gives the long name and any other value the short one: Sha256 becomes
// "digest_algorithms::Sha256()" or "hash-Sha256".
void WriteName(detail::Sink& out, const Row& row, int form) {
    const GroupRule& rule = rules[row.group];
    if (form == 1) {
        out.Text(rule.prefix);
        out.Text(row.name);
        // Maker names stand bare in the long form; the other groups take "()" after the member
        // name.
        if (row.group != maker)
            out.Text("()");
        return;
    }
    // A special name replaces the prefix and member name together, so CommonName is just "CN" in
    // the short form.
    if (row.special) {
        out.Text(row.special);
        return;
    }
    out.Text(rule.short_prefix);
    // Goes character by character so that underscores can be exchanged on the way:
    // Gost2012_256_Tc26_ParamSetA becomes "key-params-Gost2012-256-Tc26-ParamSetA".
    for (const char* p = row.name; *p; ++p)
        out.Write(rule.dashes && *p == '_' ? "-" : p, 1);
}

// Two digits for each octet without separators. A length of 0 writes nothing and leaves the
// pointer unread, which the callers rely on for null.
void WriteHex(detail::Sink& out, const std::uint8_t* bytes, std::uint32_t length) {
    for (std::uint32_t i = 0; i < length; ++i)
        out.Hex(bytes[i], 2);
}

void WriteObjectId(detail::Sink& out, const TvsSlice& oid, int form, bool stream_copy) {
    const Row* row = Find(oid, stream_copy);
    if (row) {
        WriteName(out, *row, stream_copy ? 1 : form);
        // Only the short form on a trace line stops at the name; the stream copy uses the long
        // name with the number whatever the form.
        if (form != 1 && !stream_copy)
            return;
        out.Text("[");
    }
    oru::string_t dotted;
    if (ObjectIdToDotted(oid, dotted)) {
        // Octets that cannot be decoded are still shown, as hexadecimal in braces, so the reader
        // sees what was there; an empty identifier writes nothing.
        out.Write(dotted.c_str(), dotted.size());
    } else if (oid.data && oid.length) {
        out.Text("{");
        WriteHex(out, oid.data, oid.length);
        out.Text("}");
    }
    if (row)
        out.Text("]");
}

} // namespace

// Decodes the content octets, without tag and length. The text is composed in a local sink and
// moved out at the end, so `dotted` keeps its old value on a false return.
bool ObjectIdToDotted(const TvsSlice& oid, oru::string_t& dotted) {
    if (!oid.data || !oid.length)
        return false;
    detail::StringSink out;
    std::uint32_t i = 0;
    bool first = true;
    while (i < oid.length) {
        // A number that begins with 0x80 has a leading group of zero bits, which the encoding
        // rules forbid.
        if (oid.data[i] == 0x80)
            return false;
        std::uint64_t number = 0;
        std::uint32_t octets = 0;
        for (;;) {
            // Refuses content that ends inside a number, and a number that goes on after four
            // octets. Four groups of seven bits make 268435455 the largest arc accepted.
            if (i >= oid.length || octets == 4)
                return false;
            const std::uint8_t octet = oid.data[i++];
            ++octets;
            number = number << 7 | (octet & 0x7F);
            if (!(octet & 0x80))
                break;
        }
        if (first) {
            // Undoes the 40 a + b packing. The first arc is at most 2, and only below 2 is the
            // second limited to 39, so everything from 80 up belongs to arc 2: 42 gives "1.2", 85
            // gives "2.5" and 120 gives "2.40".
            const std::uint64_t a = number >= 80 ? 2 : number / 40;
            out.Unsigned(a);
            out.Text(".");
            out.Unsigned(number - a * 40);
            first = false;
        } else {
            out.Text(".");
            out.Unsigned(number);
        }
    }
    dotted = std::move(out.Result());
    return true;
}

// Writes the name without the number. An unknown identifier writes nothing and returns false, so
// the caller can choose its own fallback.
bool PrintObjectIdName(oru::trace::TraceLine& line, const TvsSlice& oid, int form) {
    const Row* row = Find(oid, false);
    if (row) {
        detail::LineSink out(line);
        WriteName(out, *row, form);
    }
    return row != nullptr;
}

// Uses the long name whatever form is passed, and also finds the rows kept for streams.
bool PrintObjectIdName(std::ostream& out, const TvsSlice& oid, int) {
    const Row* row = Find(oid, true);
    if (row) {
        detail::StreamSink sink(out);
        WriteName(sink, *row, 1);
    }
    return row != nullptr;
}

// With form 1 the long name is followed by the number in brackets; with other forms a known
// identifier is its short name only.
void PrintObjectId(oru::trace::TraceLine& line, const TvsSlice& oid, int form) {
    detail::LineSink out(line);
    WriteObjectId(out, oid, form, false);
}

void PrintObjectId(std::ostream& out, const TvsSlice& oid, int form) {
    detail::StreamSink sink(out);
    WriteObjectId(sink, oid, form, true);
}

// Joins the stream form of each purpose with ", "; a null list or a count of 0 gives an empty
// string.
std::string PrintPurposeList(const TvsSlice* purposes, std::uint32_t count) {
    std::ostringstream out;
    for (std::uint32_t i = 0; purposes && i < count; ++i) {
        if (i)
            out << ", ";
        PrintObjectId(out, purposes[i], 1);
    }
    return out.str();
}

// Null bytes count as length 0 in all three overloads, whatever length is passed.
void PrintHexBytes(oru::trace::TraceLine& line, const std::uint8_t* bytes, std::uint32_t length) {
    detail::LineSink out(line);
    WriteHex(out, bytes, bytes ? length : 0);
}

void PrintHexBytes(std::ostream& out, const std::uint8_t* bytes, std::uint32_t length) {
    detail::StreamSink sink(out);
    WriteHex(sink, bytes, bytes ? length : 0);
}

oru::string_t PrintHexBytes(const std::uint8_t* bytes, std::uint32_t length) {
    detail::StringSink out;
    WriteHex(out, bytes, bytes ? length : 0);
    return std::move(out.Result());
}

// The size printed is the full length even when the data is shortened; null bytes are reported as
// size 0.
void PrintSizedBytes(oru::trace::TraceLine& line, const std::uint8_t* bytes, std::uint32_t length) {
    detail::LineSink out(line);
    if (!bytes)
        length = 0;
    out.Text("size: ");
    out.Unsigned(length);
    out.Text(", data: ");
    // 528 is the 512 leading plus the 16 trailing octets, so up to that length everything is
    // printed. At 529 the first 512 and the last 16 are written, and the single octet at offset
    // 512 is replaced by "...".
    if (length > 528) {
        WriteHex(out, bytes, 512);
        out.Text("...");
        WriteHex(out, bytes + length - 16, 16);
    } else {
        WriteHex(out, bytes, length);
    }
}

} // namespace crypto::tvs::common_objects
