// Skeleton PE images: a DOS header ("MZ", e_lfarlc 0x40, e_lfanew), the PE signature, a COFF header
// and an optional header of PE32 (magic 0x10B) or PE32+ (0x20B) with its data directory, then filler.
#pragma once

#include "der_writer.h"

#include <cstdint>

namespace tvs_fixture {

struct PeOptions {
    bool pe32_plus = false;
    std::uint32_t lfanew = 0x80;
    std::uint32_t rva_count = 16;        // NumberOfRvaAndSizes
    std::uint32_t checksum = 0;          // optional header CheckSum
    std::uint64_t certificate_entry = 0; // the data directory's certificate-table entry (8 bytes)
    std::size_t size = 2048;             // total size (cut short to test truncated images)
};

Bytes PeImage(const PeOptions& options);
// The offset of the optional header CheckSum and of the certificate-table entry.
std::uint32_t PeChecksumOffset(const PeOptions& options);
std::uint32_t PeCertificateEntryOffset(const PeOptions& options);

} // namespace tvs_fixture
