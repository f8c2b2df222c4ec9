// The fixtures of the signature library's verdict tests, written into the fixture folder:
//   verdict-keys/ the private keys of the certificates below (folder 0700, files 0600)
//   pki/          the trusted roots (<name>.der, all of them in roots.pem) and every certificate as PEM
//   cms/          objects with embedded signatures (<name>.bin); for the signer of each
//                 <name>.leaf.pem and <name>.untrusted.pem (its intermediates, when it has any), and
//                 the same for its time-stamp signer as <name>.tsa-leaf.pem and .tsa-untrusted.pem
//   catalogs/     signatures catalogs (<name>.cat)
//   revocation/   revocation databases with their own signature blocks (<name>.db) and containers
//                 (<name>.rdb)
//   additional.txt  the additional content the objects signed with one were signed with
// Every signature is made at the signing time 2025-06-01 12:00:00 UTC (the token's signingTime).
#pragma once

#include <string>

namespace tvs_fixture {

void WriteVerdictFixtures(const std::string& folder);

} // namespace tvs_fixture
