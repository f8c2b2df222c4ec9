// Keys and raw signatures from OpenSSL's gost engine ("openssl genpkey/pkey/pkeyutl -engine gost"),
// run without a shell. Private keys stay in the key folder (0700, files 0600).
#pragma once

#include "der_writer.h"

#include <string>

namespace tvs_fixture {

struct GostKey {
    std::string name;      // file name stem, e.g. "cp-a"
    std::string algorithm; // "gost2012_256" or "gost2012_512"
    std::string paramset;  // the engine's paramset: A, B, C, TCA
    std::string curve_oid; // dotted
    unsigned bits;         // 256 or 512
    std::string pem;       // private key file
    Bytes public_key;      // X then Y, each little-endian, as certificates store them
};

// The seven parameter sets, in GOST id order (CryptoPro A, B, C, tc26 256 A, tc26 512 A, B, C).
std::vector<GostKey> GostKeySets();

// Runs a program (looked up in PATH) with the arguments, feeding `input`; its standard output goes
// to `output`. Throws std::runtime_error when it cannot run or exits non-zero.
void Run(const std::vector<std::string>& arguments, const Bytes& input, Bytes* output);

// Makes the private key in `key_folder` and reads its public key.
void MakeKey(GostKey& key, const std::string& key_folder);
// Reads the public key of a private key made before in `key_folder`.
void LoadKey(GostKey& key, const std::string& key_folder);
// The engine's raw signature (s then r, each big-endian) of a digest of exactly the key's length.
Bytes Sign(const GostKey& key, const Bytes& digest);

} // namespace tvs_fixture
