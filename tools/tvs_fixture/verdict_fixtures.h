// The fixtures of the signature library's verdict tests, written into the fixture folder:
//   verdict-keys/ the private keys of the certificates below (folder 0700, files 0600)
//   pki/          every certificate as <name>.der and <name>.pem, all trusted roots in roots.pem, and
//                 three certificates a verifier refuses as roots (refused-*)
//   cms/          objects with embedded signatures (<name>.bin); for the signer of each
//                 <name>.leaf.pem and <name>.untrusted.pem (its intermediates, when it has any), and
//                 the same for its time-stamp signer as <name>.tsa-leaf.pem and .tsa-untrusted.pem
//   catalogs/     signatures catalogs (<name>.cat)
//   revocation/   revocation databases with their own signature blocks (<name>.db) and containers
//                 (<name>.rdb)
//   holders/      test-root holders (<name>.json): JSON text and a block signed for the holder-signing
//                 purpose by "holder-signer" under "root" (or by another signer where a case says so)
//   additional.txt  the additional content the objects signed with one were signed with
// Every signature is made at the signing time 2025-06-01 12:00:00 UTC (the token's signingTime).
#pragma once

#include <string>

namespace tvs_fixture {

void WriteVerdictFixtures(const std::string& folder);
// Fuzz seeds from them (no keys): cms/ (objects and catalogs) and revocation/ (databases and
// containers) under `seeds`.
void WriteVerdictSeeds(const std::string& folder, const std::string& seeds);

} // namespace tvs_fixture
