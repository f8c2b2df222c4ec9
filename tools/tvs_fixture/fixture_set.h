// The fixture set of the signature library's tests, written into one folder:
//   keys/           private keys (folder 0700, files 0600), one per parameter set
//   signatures/     per parameter set <set>.msg, .digest (Streebog of the key's size), .key (X || Y as
//                   certificates store it), .sig (the engine's raw signature, s || r big-endian)
//   certs/          root-<set>.der (self-signed authorities), inter.der and leaf.der (a chain under
//                   root-cp-a), and one certificate per parser defect (see fixture_set.cpp)
//   blocks/         objects with embedded signature blocks; expected.tsv: name, offset and length of
//                   the last valid block ("-" for none)
//   pe/             skeleton PE images; expected.tsv: name, format, checksum and certificate-entry offsets
//   complete        written last; a folder with it newer than the generator is not made again
#pragma once

#include <string>

namespace tvs_fixture {

void WriteFixtures(const std::string& folder);
// Fuzz seeds (no keys): der/, certificate/ and signature_block/ under `folder`.
void WriteSeeds(const std::string& fixtures, const std::string& folder);

} // namespace tvs_fixture
