// Fuzzes the certificate parser: parsing the same bytes twice gives the same status and the same
// record, every slice of the record lies inside the input, and an entry loads exactly when the bytes
// parse.
#include "tvs/tvs_certificate.h"
#include "tvs_fuzz_slices.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// The bounds of the current run's bytes. They are set at the start of each run, before any slice
// is checked against them.
tvs_fuzz::Input input;

void Inside(const TvsSlice& s) {
    input.Inside(s);
}

// Every slice of a record, in field order.
std::vector<const TvsSlice*> Slices(const TvsCertificateRecord& r) {
    // The list holds pointers into the record, so it is valid only while the record exists and
    // keeps its purposes array. A slice field added to the record must be added here too, or it is
    // neither bounds-checked nor compared.
    std::vector<const TvsSlice*> all = {&r.serial_number,
                                        &r.signature_algorithm.identifier,
                                        &r.signature_algorithm.parameters,
                                        &r.issuer,
                                        &r.subject,
                                        &r.public_key,
                                        &r.public_key_algorithm.identifier,
                                        &r.public_key_algorithm.parameters,
                                        &r.authority_key_identifier.key_identifier,
                                        &r.authority_key_identifier.issuer_or_serial,
                                        &r.subject_key_identifier.key_identifier,
                                        &r.key_usage.bits,
                                        &r.crl_distribution_points.identifier,
                                        &r.crl_distribution_points.value,
                                        &r.signed_part,
                                        &r.outer_signature_algorithm.identifier,
                                        &r.outer_signature_algorithm.parameters,
                                        &r.signature_value};
    // The purposes follow the 18 fixed slices, so a record with two of them gives 20 entries, and
    // two lists differ in length only when their purpose counts differ.
    for (std::uint32_t i = 0; i < r.custom_purposes.count; ++i)
        all.push_back(&r.custom_purposes.purposes[i]);
    return all;
}

// Every number and flag of a record, in field order.
std::vector<std::uint64_t> Values(const TvsCertificateRecord& r) {
    const auto& e = r.extended_key_usage;
    // The casts bring the flags to the vector's element type, as a braced list refuses narrowing
    // conversions such as one from a signed integer variable.
    return {r.version,
            r.not_before,
            r.not_after,
            std::uint64_t(r.authority_key_identifier.present),
            std::uint64_t(r.authority_key_identifier.critical),
            std::uint64_t(r.subject_key_identifier.present),
            std::uint64_t(r.subject_key_identifier.critical),
            std::uint64_t(r.basic_constraints.present),
            std::uint64_t(r.basic_constraints.critical),
            std::uint64_t(r.basic_constraints.ca),
            r.basic_constraints.path_length,
            std::uint64_t(r.key_usage.present),
            std::uint64_t(r.key_usage.critical),
            r.key_usage.unused_bits,
            std::uint64_t(e.present),
            std::uint64_t(e.critical),
            std::uint64_t(e.server_auth),
            std::uint64_t(e.client_auth),
            std::uint64_t(e.code_signing),
            std::uint64_t(e.email_protection),
            std::uint64_t(e.time_stamping),
            std::uint64_t(e.ocsp_signing),
            std::uint64_t(e.any),
            e.count,
            std::uint64_t(r.crl_distribution_points.present),
            std::uint64_t(r.crl_distribution_points.critical),
            std::uint64_t(r.custom_purposes.present),
            std::uint64_t(r.custom_purposes.critical),
            r.custom_purposes.count,
            r.unrecognised_extensions,
            r.unrecognised_critical_extensions};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The parser takes a 32-bit length. A size of 0x100000000 would be cut to 0 by the cast below,
    // so such inputs are skipped.
    if (size > 0xFFFFFFFFu)
        return 0;
    input = tvs_fuzz::Input{data, data + size};
    const auto length = static_cast<std::uint32_t>(size);
    TvsCertificateRecord first, second;
    AsndCertificateRecordInit(&first);
    AsndCertificateRecordInit(&second);
    // The two records are parsed separately from the same bytes, so a difference in status shows
    // that the result depends on something other than the input.
    const int status = AsndParseAndValidateCertificate(&first, data, length);
    if (AsndParseAndValidateCertificate(&second, data, length) != status)
        std::abort();
    if (status == tvsParseOk) {
        // The same record twice (the purposes arrays apart, which hold the same slices).
        const auto a = Slices(first), b = Slices(second);
        // The sizes are compared first, so that an index into the first list is also valid in the
        // second.
        if (a.size() != b.size() || Values(first) != Values(second))
            std::abort();
        for (std::size_t i = 0; i < a.size(); ++i) {
            Inside(*a[i]);
            // Comparing addresses is enough because both records point into the same buffer: a
            // slice found at data + 4 by the first parse must be at data + 4 in the second, with
            // the same length.
            if (a[i]->data != b[i]->data || a[i]->length != b[i]->length)
                std::abort();
        }
    } else if (first.custom_purposes.purposes || first.version != 0) {
        // The purposes pointer and the version stand for the whole record here: both must still be
        // null and zero, as after initialisation.
        std::abort(); // a failed parse leaves the record as it was
    }
    // Both records are freed whether or not the parse succeeded.
    AsndCertificateRecordFree(&first);
    AsndCertificateRecordFree(&second);
    TvsCertificateEntry entry{};
    AsndCertificateRecordInit(&entry.record);
    const TvsResult loaded = TvsCertificateEntryLoad(data, length, &entry);
    // Zero means the entry loaded. The size is part of the condition because an entry must refuse
    // empty input even if the parser accepts it: with size 0 the right side is false, so any
    // result but a failure aborts.
    if ((loaded == 0) != (status == tvsParseOk && size > 0))
        std::abort();
    // The entry is freed after a failed load as well, which works on the record initialised above.
    TvsCertificateEntryFree(&entry);
    return 0;
}
