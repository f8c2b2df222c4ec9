// Fuzzes the certificate parser: parsing the same bytes twice gives the same status and the same
// record, every slice of the record lies inside the input, and an entry loads exactly when the bytes
// parse.
#include "tvs/tvs_certificate.h"

#include <cstdlib>
#include <cstring>

namespace {

const std::uint8_t* begin_of_input;
const std::uint8_t* end_of_input;

void Inside(const TvsSlice& s) {
    if (s.length && (s.data < begin_of_input || s.data + s.length > end_of_input))
        std::abort();
}

void AllInside(const TvsCertificateRecord& r) {
    for (const TvsSlice* s :
         {&r.serial_number, &r.signature_algorithm.identifier, &r.signature_algorithm.parameters, &r.issuer,
          &r.subject, &r.public_key, &r.public_key_algorithm.identifier, &r.public_key_algorithm.parameters,
          &r.authority_key_identifier.key_identifier, &r.authority_key_identifier.issuer_or_serial,
          &r.subject_key_identifier.key_identifier, &r.key_usage.bits, &r.crl_distribution_points.identifier,
          &r.crl_distribution_points.value, &r.signed_part, &r.outer_signature_algorithm.identifier,
          &r.outer_signature_algorithm.parameters, &r.signature_value})
        Inside(*s);
    for (std::uint32_t i = 0; i < r.custom_purposes.count; ++i)
        Inside(r.custom_purposes.purposes[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    begin_of_input = data;
    end_of_input = data + size;
    const auto length = static_cast<std::uint32_t>(size);
    TvsCertificateRecord first, second;
    AsndCertificateRecordInit(&first);
    AsndCertificateRecordInit(&second);
    const int status = AsndParseAndValidateCertificate(&first, data, length);
    if (AsndParseAndValidateCertificate(&second, data, length) != status)
        std::abort();
    if (status == tvsParseOk) {
        AllInside(first);
        // The records are equal but for the purposes arrays, which hold equal slices.
        TvsCertificateRecord a = first, b = second;
        a.custom_purposes.purposes = b.custom_purposes.purposes = nullptr;
        if (std::memcmp(&a, &b, sizeof(a)) != 0)
            std::abort();
        for (std::uint32_t i = 0; i < first.custom_purposes.count; ++i)
            if (std::memcmp(&first.custom_purposes.purposes[i], &second.custom_purposes.purposes[i],
                            sizeof(TvsSlice)))
                std::abort();
    } else if (first.custom_purposes.purposes || first.version != 0) {
        std::abort(); // a failed parse leaves the record as it was
    }
    AsndCertificateRecordFree(&first);
    AsndCertificateRecordFree(&second);
    TvsCertificateEntry entry{};
    AsndCertificateRecordInit(&entry.record);
    const TvsResult loaded = TvsCertificateEntryLoad(data, length, &entry);
    if ((loaded == 0) != (status == tvsParseOk && size > 0))
        std::abort();
    TvsCertificateEntryFree(&entry);
    return 0;
}
