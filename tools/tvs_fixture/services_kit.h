// A small signing kit for the tests of the signature services' users (the bridge, the engine
// stand-in, the demo source): one root, a signer for files and test-root holders, a time-stamp signer
// and a revocation database signer, kept in a folder so that later commands sign with the same keys.
//   <kit>/keys/    private keys (0700, files 0600); <kit>/<name>.der the certificates
#pragma once

#include <string>
#include <vector>

namespace tvs_fixture {

// New keys and certificates: root.der (self-signed, serial 7e01) and, under it, signer.der (code
// signing and holder-signing purposes), tsa.der and db.der.
void MakeKit(const std::string& kit);
// `input` followed by an embedded signature block of the kit's signer, time-stamped 2025-06-01 12:00.
void SignFile(const std::string& kit, const std::string& input, const std::string& output);
// A revocation container with one database for the kit's root, issued on `issued` ("YYYY-MM-DD"),
// listing the serial numbers (hexadecimal INTEGER octets) as revoked at 2025-01-01.
void MakeContainer(const std::string& kit, const std::string& output, const std::string& issued,
                   const std::vector<std::string>& revoked_serials);
// A test-root holder built on `built` ("YYYY-MM-DD"), holding the DER certificates of the files.
void MakeHolder(const std::string& kit, const std::string& output, const std::string& built,
                const std::vector<std::string>& roots);

} // namespace tvs_fixture
