// A root certificate parsed for the duration of a scope: whether the parser accepted it, and its serial
// number, which is the hierarchy id of the revocation database of the root's hierarchy.
#pragma once

#include "tvs/itvs_trusted_root_provider.h"
#include "tvs/tvs_certificate.h"

#include <cstdint>
#include <vector>

namespace crypto::tvs::common_objects {

class ParsedRoot {
public:
    explicit ParsedRoot(const RootCertificate& root) noexcept {
        AsndCertificateRecordInit(&m_record);
        m_ok = AsndParseAndValidateCertificate(&m_record, root.data(), root.size()) == 0;
    }
    ~ParsedRoot() { AsndCertificateRecordFree(&m_record); }
    ParsedRoot(const ParsedRoot&) = delete;
    ParsedRoot& operator=(const ParsedRoot&) = delete;

    bool ok() const noexcept { return m_ok; }
    // The INTEGER content octets of the serial number (empty when the parser refused the root).
    std::vector<std::uint8_t> Serial() const {
        return std::vector<std::uint8_t>(m_record.serial_number.data,
                                         m_record.serial_number.data + m_record.serial_number.length);
    }

private:
    TvsCertificateRecord m_record;
    bool m_ok = false;
};

} // namespace crypto::tvs::common_objects
