// The signing set of update sources and program folders, made at test time (and by the demo), never
// kept in the source tree:
//   keys/          private keys (folder 0700, files 0600)
//   identities/    <id>.der, the certificate, and <id>.txt: parameter set, subject, serial (hex)
//   root.der       the trusted root, what a program folder keeps as Data/TVSROOT/3520p1.cer
//   tvscrl.rdb     a revocation container (one database signed by "db") that revokes "revoked"
//   holder-empty.json, holder-one.json  test-root holders built today, with no test root and with
//                  the root "test-root"
// Signers: "index" (purpose product-update-index signing), "other-purpose" (code signing), "revoked"
// (index signing, revoked in tvscrl.rdb), "untrusted" (index signing under "foreign-root", which
// nobody trusts), "test-signer" (index signing under "test-root"). Every signature carries a
// time-stamp token of "tsa" at 2025-06-01 12:00:00 UTC.
#pragma once

#include "der_writer.h"

#include <string>

namespace tvs_fixture {

void WriteUpdatePki(const std::string& folder);

// Puts the set's root and revocation container where a program folder's signature services take
// them: <program>/Data/TVSROOT/3520p1.cer and <program>/Data/tvscrl.rdb (without the container when
// `revocation_container` is false). The folders are made 0755 and the files 0644, as the root
// provider requires. Throws std::runtime_error when they cannot be written.
void InstallUpdateTrust(const std::string& folder, const std::string& program_folder,
                        bool revocation_container = true);

// `content` followed by an embedded signature block of `signer` of the set in `folder`.
Bytes SignedByUpdatePki(const std::string& folder, const std::string& signer, const Bytes& content);

} // namespace tvs_fixture
