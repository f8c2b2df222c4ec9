/*
 * Appends the service layer's pieces to trace lines and chooses the root lists for a class id. The
 * Write functions add to a line the caller has opened and return it, so calls chain and the caller
 * decides when to commit. ManagedException and InvalidArgument open and commit a line of their own
 * and hand back the code the operation should return. GetRequiredAndOptionalRoots asks the
 * trusted-root provider, then the test-root provider if there is one, and touches the caller's
 * lists only after both lookups have succeeded.
 */
#include "service/utils.h"

#include "rtl/exception_to_result.h"
#include "tvs/tvs_flags.h"

#include <cstdio>

namespace crypto::tvs::service {

namespace {

using trace::FlagName;
using trace::TvsTraceLine;

// Pairs each flag with the text traced for it. WriteVerificationResultFlags passes the table with
// its computed length, so a row added here is picked up without another change.
constexpr FlagName result_flag_names[] = {
    {VerificationResultFlags::Signed, "Signed"},
    {VerificationResultFlags::Trusted, "Trusted"},
    {VerificationResultFlags::Embedded, "Embedded"},
    {VerificationResultFlags::Catalog, "Catalog"},
    {VerificationResultFlags::RevocationCheckSkipped, "RevocationCheckSkipped"},
    {VerificationResultFlags::CounterSignatureUsed, "CounterSignatureUsed"},
    {VerificationResultFlags::SignatureValueNotMatched, "SignatureValueNotMatched"},
    {VerificationResultFlags::MalformedContent, "MalformedContent"},
    {VerificationResultFlags::IncompleteChain, "IncompleteChain"},
    {VerificationResultFlags::Revoked, "Revoked"},
    {VerificationResultFlags::Expired, "Expired"},
    {VerificationResultFlags::InvalidExtension, "InvalidExtension"},
    {VerificationResultFlags::UnconsumedCriticalExtension, "UnconsumedCriticalExtension"},
    {VerificationResultFlags::InvalidUsage, "InvalidUsage"},
    {VerificationResultFlags::InvalidIssuer, "InvalidIssuer"},
    {VerificationResultFlags::InvalidBasicContraints, "InvalidBasicContraints"},
    {VerificationResultFlags::InvalidPurpose, "InvalidPurpose"},
    {VerificationResultFlags::InvalidCertificateSign, "InvalidCertificateSign"},
};

// Fills the buffer from its right end, lowest digit first. `digits` is a minimum, not a limit:
// 0x1f with 4 digits gives "001f", and with 1 digit "1f". The loop body runs before the test, so 0
// still gives one digit. A 64-bit value needs at most 16 digits, which is the buffer's size, so
// `digits` must not exceed 16.
TvsTraceLine& Hex(TvsTraceLine& line, std::uint64_t value, int digits) noexcept {
    char out[16];
    int n = 0;
    do {
        out[15 - n++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value || n < digits);
    return line.Text(out + 16 - n, static_cast<std::size_t>(n));
}

// Tests the getter's code first, so the placeholder 0 of a failed getter is not shown as a size. A
// size of 26 is written as "26 (0x1a)".
TvsTraceLine& Size(TvsTraceLine& line, oru::ResultCode rc, std::uint64_t size) noexcept {
    if (oru::Failed(rc))
        return line.Text("ERROR:").Result(rc);
    return Hex(line.Unsigned(size).Text(" (0x"), size, 1).Text(")");
}

} // namespace

TvsTraceLine& WriteEnd(TvsTraceLine& line, oru::ResultCode code) noexcept {
    return line.Text("END: ").Result(code).Text(". ");
}

TvsTraceLine& WriteReturn(TvsTraceLine& line, oru::ResultCode code) noexcept {
    return line.Text("RETURN: ").Result(code).Text(". ");
}

oru::ResultCode ManagedException(oru::ITracer* tracer, const char* function, const char* what,
                                 const void* core) noexcept {
    const oru::ResultCode code = oru::HandleCurrentException(tracer, "tvs");
    // The file and line recorded are those of this helper; only `function` points to the operation
    // that caught the exception.
    TvsTraceLine line(tracer, FailureLevel(code), __FILE__, __LINE__, function);
    if (line) {
        WriteReturn(line, code).Text("Exception managed! ");
        if (what)
            line.Text(what).Address(core);
        line.Commit();
    }
    return code;
}

oru::ResultCode InvalidArgument(oru::ITracer* tracer, const char* function) noexcept {
    TvsTraceLine line(tracer, oru::trace::level_error, __FILE__, __LINE__, function);
    if (line)
        WriteReturn(line, oru::codes::invalid_argument).Commit();
    return oru::codes::invalid_argument;
}

// A null pointer counts as length 0 whatever `length` says and gives "Size:0, Data []". The bytes
// 0a ff give "Size:2, Data [0x0a 0xff ]", with the blank kept after the last byte.
TvsTraceLine& WriteDigestText(TvsTraceLine& line, const std::uint8_t* bytes, std::size_t length) noexcept {
    line.Text("Size:").Unsigned(bytes ? length : 0).Text(", Data [");
    for (std::size_t i = 0; bytes && i < length; ++i)
        Hex(line.Text("0x"), bytes[i], 2).Text(" ");
    return line.Text("]");
}

TvsTraceLine& WriteVerificationResultFlags(TvsTraceLine& line, std::uint32_t flags) noexcept {
    return line.Flags(flags, result_flag_names, sizeof(result_flag_names) / sizeof(result_flag_names[0]),
                      "Unsigned");
}

TvsTraceLine& WriteVerificationResult(TvsTraceLine& line, ITvsVerificationResult* result) noexcept {
    if (!result)
        return line.Text("{}");
    std::uint64_t checked = 0;
    std::uint64_t container = 0;
    std::uint32_t flags = 0;
    TvsFileFormat format = 0;
    // Each getter keeps its own code, so one that fails puts an error in its own place and the
    // other values are still written.
    const oru::ResultCode checked_rc = result->CheckedContentSize(&checked);
    const oru::ResultCode container_rc = result->EmbeddedSignatureContainerSize(&container);
    const oru::ResultCode flags_rc = result->VerificationResultFlags(&flags);
    const oru::ResultCode format_rc = result->FileFormat(&format);
    Size(line.Text("{CheckedContentSize="), checked_rc, checked);
    Size(line.Text(", EmbeddedSignatureContainerSize="), container_rc, container);
    line.Text(", VerificationResultFlags=");
    if (oru::Failed(flags_rc))
        line.Text("ERROR:").Result(flags_rc);
    else
        WriteVerificationResultFlags(line, flags);
    // An unspecified format is left out entirely, while a failed getter is still shown. A value
    // that matches neither name is written in decimal and in 8 hex digits, as in "200
    // (0x000000c8)".
    if (oru::Failed(format_rc)) {
        line.Text(", FileFormat=ERROR:").Result(format_rc);
    } else if (format != tvsFileFormatUnspecified) {
        line.Text(", FileFormat=");
        if (format == tvsFileFormatPortableExecutable32)
            line.Text("tvsFileFormatPortableExecutable32");
        else if (format == tvsFileFormatPortableExecutable64)
            line.Text("tvsFileFormatPortableExecutable64");
        else
            Hex(line.Text("Unknown TVS file format id: ").Unsigned(format).Text(" (0x"), format, 8).Text(")");
    }
    return line.Text("}");
}

trace::TvsTraceLine& WriteTvsResult(trace::TvsTraceLine& line, TvsResult result) noexcept {
    return line.Tvs(result).Text(" (").Decimal(result).Text(")");
}

trace::TvsTraceLine& WriteTestRootPolicy(trace::TvsTraceLine& line, std::uint32_t policy) noexcept {
    static constexpr FlagName names[] = {{CrlMustExist, "CrlMustExist"}};
    return line.Flags(policy, names, 1, "None");
}

namespace utils {

namespace {

// "0x" and the class id in 8 lower-case digits.
TvsTraceLine& ClassId(TvsTraceLine& line, std::uint32_t class_id) noexcept {
    // Holds "0x", 8 digits and the terminator, 11 characters in all. A 32-bit value has at most 8
    // hex digits, so the text is not cut.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08x", class_id);
    return line.Text(text);
}

} // namespace

oru::ResultCode GetRequiredAndOptionalRoots(oru::ITracer* tracer, ITvsTrustedRootProvider* trusted,
                                            ITvsTestRootProvider* test, std::uint32_t class_id,
                                            RootCertificates* required, RootCertificates* optional) {
    // Tested apart from the other arguments because `fail` needs the tracer to write its line; a
    // null tracer is refused without a trace.
    if (!tracer)
        return oru::codes::invalid_argument;
    // Writes the failure line and returns the same code, so each exit below is a single statement.
    // With a null message the class id is left out too.
    const auto fail = [&](oru::ResultCode rc, const char* message) {
        TVS_TRACE_LINE(line, tracer, FailureLevel(rc));
        if (line) {
            WriteReturn(line, rc);
            if (message)
                ClassId(line.Text(message), class_id);
            line.Commit();
        }
        return rc;
    };
    if (!trusted || !required || !optional)
        return fail(oru::codes::invalid_argument, nullptr);
    RootCertificates roots;
    oru::ResultCode rc = trusted->GetTrustedRootCertificates(class_id, &roots);
    if (oru::Failed(rc))
        return fail(rc, "failed to get trusted roots for class ");
    // Test roots cannot stand in for missing trusted ones: an empty trusted list ends the call
    // before the test-root provider is asked.
    if (roots.empty())
        return fail(oru::codes::unspecified_error, "no trusted roots for class ");
    RootCertificates test_roots;
    // Stays 0 without a test-root provider, which leads to the last branch below: the trusted
    // roots are required and the optional list becomes empty.
    std::uint32_t policy = 0;
    if (test) {
        rc = test->GetTestRootCertificates(class_id, &test_roots, &policy);
        if (oru::Failed(rc))
            return fail(rc, "failed to get test roots for class ");
        TVS_TRACE_LINE(line, tracer, oru::trace::level_detail);
        if (line)
            WriteTestRootPolicy(line.Text("TestRootHandlingPolicyFlags: "), policy).Commit();
    }
    // With 3 trusted and 2 test roots, CrlMustExist gives 5 required roots, trusted ones first,
    // and no optional ones. Without the flag the result is 3 required and 2 optional.
    if (policy & CrlMustExist) {
        // The sum is formed in std::size_t so that a narrower size type cannot wrap. The joined
        // list is built from the local lists, so an exception here leaves the caller's lists as
        // they were.
        RootCertificates joined(oru::reserve_tag, std::size_t{roots.size()} + test_roots.size());
        for (RootCertificate& root : roots)
            joined.push_back(std::move(root));
        for (RootCertificate& root : test_roots)
            joined.push_back(std::move(root));
        *required = std::move(joined);
        *optional = RootCertificates();
    } else {
        *required = std::move(roots);
        *optional = std::move(test_roots);
    }
    return oru::codes::no_error;
}

} // namespace utils

} // namespace crypto::tvs::service
