// The signature library's built-in trusted roots: three public self-signed certificates of fixed
// sizes, made once and committed (their keys are made in a temporary folder and deleted).
#pragma once

#include <string>

namespace tvs_fixture {

// Writes <folder>/3020d1.der, 3520p1.der and 4820d1.der (471, 470 and 481 bytes).
void WriteBuiltInRoots(const std::string& folder);

} // namespace tvs_fixture
