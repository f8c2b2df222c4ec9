// Status words, file formats and hash algorithms.
#include "common_objects/printer_sink.h"
#include "common_objects/printers.h"

namespace crypto::tvs::common_objects {

namespace {

// Pairs one status bit with its printed name. PrintStatusFlags walks the table from the top, so
// the order of the rows is the order of the names in the text.
struct BitName {
    std::uint32_t bit;
    const char* name;
};

// The core's per-step status words; InvalidCertificateSign (0x80000) is not named here.
constexpr BitName status_names[] = {
    {0x1, "Signed"},
    {0x2, "Trusted"},
    {0x4, "Embedded"},
    {0x8, "Catalog"},
    {0x10, "RevocationCheckSkipped"},
    {0x20, "CounterSignatureUsed"},
    {0x100, "SignatureValueNotMatched"},
    {0x200, "MalformedContent"},
    {0x400, "IncompleteChain"},
    {0x800, "Revoked"},
    {0x1000, "Expired"},
    {0x2000, "InvalidExtension"},
    {0x4000, "UnconsumedCriticalExtension"},
    {0x8000, "InvalidUsage"},
    {0x10000, "InvalidIssuer"},
    {0x20000, "InvalidBasicContraints"},
    {0x40000, "InvalidPurpose"},
};

} // namespace

// Takes out each named bit as it is printed and shows what is left as one hexadecimal number. For
// 0x80003 the result is "Signed|Trusted|0x80000"; for 0x80000 alone it is "0x80000".
oru::string_t PrintStatusFlags(std::uint32_t flags) {
    detail::StringSink out;
    if (flags == 0) {
        out.Text("None");
        // Result returns a reference to the sink's own string, so without the move the return
        // would copy it.
        return std::move(out.Result());
    }
    bool first = true;
    for (const BitName& n : status_names) {
        if (flags & n.bit) {
            out.Text(first ? "" : "|");
            out.Text(n.name);
            first = false;
            flags &= ~n.bit;
        }
    }
    if (flags) {
        out.Text(first ? "0x" : "|0x");
        out.Hex(flags);
    }
    return std::move(out.Result());
}

oru::string_t PrintFileFormat(std::uint32_t format) {
    static const char* const names[] = {"Unspecified", "PortableExecutable32", "PortableExecutable64"};
    detail::StringSink out;
    // The bound must equal the number of names, as the value is used directly as the index.
    if (format < 3) {
        out.Text(names[format]);
    } else {
        out.Text("Unexpected:");
        out.Unsigned(format);
    }
    return std::move(out.Result());
}

void PrintHashAlgorithm(oru::trace::TraceLine& line, std::uint32_t algorithm) {
    static const char* const names[] = {"tvsHashAlgorithmInvalid", "tvsGost3411_2012_256",
                                        "tvsGost3411_2012_512"};
    detail::LineSink out(line);
    if (algorithm < 3) {
        out.Text(names[algorithm]);
        return;
    }
    const auto value = static_cast<std::int32_t>(algorithm);
    out.Text("Unknown TVS hash algorithm id: ");
    if (value < 0)
        out.Text("-");
    // The value is widened to 64 bits before it is negated, so even the lowest 32-bit number has a
    // magnitude: 0x80000000 prints as -2147483648. An id of 0xffffffff prints as "-1
    // (0xffffffff)".
    out.Unsigned(value < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
                           : static_cast<std::uint64_t>(value));
    out.Text(" (0x");
    out.Hex(algorithm, 8);
    out.Text(")");
}

} // namespace crypto::tvs::common_objects
