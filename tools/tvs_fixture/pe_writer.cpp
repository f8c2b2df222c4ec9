/*
 * Lays PE header fields over filler bytes and cuts the result to the requested size.
 */
#include "pe_writer.h"

#include "block_writer.h"

namespace tvs_fixture {

namespace {

void Put(Bytes& b, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        if (at + i < b.size())
            b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::uint32_t PeChecksumOffset(const PeOptions& o) {
    return o.lfanew + 88;
}

std::uint32_t PeCertificateEntryOffset(const PeOptions& o) {
    // The optional header starts 24 bytes in; its data directory begins at 112 in PE32+ or 96 in
    // PE32, and entry 4 lies 32 further on: 24 + 112 + 32 = 168.
    return o.lfanew + (o.pe32_plus ? 168 : 152);
}

Bytes PeImage(const PeOptions& o) {
    Bytes b = Filler(o.size > 4096 ? o.size : 4096, 0x5045 + o.lfanew);
    Put(b, 0, 0x5A4D, 2);    // e_magic
    Put(b, 24, 0x40, 2);     // e_lfarlc
    Put(b, 60, o.lfanew, 4); // e_lfanew
    const std::size_t l = o.lfanew;
    Put(b, l, 0x00004550, 4);                   // "PE\0\0"
    Put(b, l + 4, 0x8664, 2);                   // Machine
    Put(b, l + 20, o.pe32_plus ? 240 : 224, 2); // SizeOfOptionalHeader
    Put(b, l + 24, o.pe32_plus ? 0x20B : 0x10B, 2);
    Put(b, l + 88, o.checksum, 4);
    Put(b, o.pe32_plus ? l + 132 : l + 116, o.rva_count, 4);
    Put(b, PeCertificateEntryOffset(o), o.certificate_entry, 8);
    // Cutting comes last, so a short size gives a prefix of the full image.
    b.resize(o.size);
    return b;
}

} // namespace tvs_fixture
