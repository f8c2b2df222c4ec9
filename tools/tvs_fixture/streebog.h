// Streebog digests for the fixtures, straight from libgcrypt.
#pragma once

#include "der_writer.h"

namespace tvs_fixture {

// The GOST R 34.11-2012 digest of 256 or 512 bits.
Bytes Streebog(unsigned bits, const Bytes& data);

} // namespace tvs_fixture
