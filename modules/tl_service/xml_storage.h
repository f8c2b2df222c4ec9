// oru::IStorage over an XML document held in memory, bound to a file or a byte stream.
//
// Every node of one document shares it and its lock; a node stays usable after it was removed from
// its parent (it then belongs to no document text). Flush on any node writes the whole document when
// something changed since it was read or last written (a node made or removed, a value set to another
// text or removed), and nothing otherwise: to a file through a temporary file in the same folder that
// then replaces the file (a crash leaves either the old or the new file whole), to a stream from its
// start, cut to the new length. A node or value name that would not read back, a value text that XML
// cannot carry, or a node deeper than xml::max_depth, is refused when it is set (0x80000046), so that
// Flush only ever writes text that opens again.
#pragma once

#include "rtl/io.h"
#include "rtl/storage.h"
#include "rtl/string.h"

namespace tl_service::xml {

// The XML file at `path` as a storage (flags: oru::xml_storage_read_only). A missing file gives an
// empty document whose root is named "root" (0x80010102 "File not found" when read-only; an empty
// file or stream is taken the same way), a file
// that cannot be read 0x80000045, text that is not XML or that xml::Parse refuses 0x80000310.
oru::ResultCode OpenXmlFile(const oru::wstring_t& path, std::uint32_t flags, oru::IStorage** out) noexcept;

// The XML text of the stream, read from its start, as a storage that keeps the stream.
oru::ResultCode OpenXmlStream(oru::IIO* stream, std::uint32_t flags, oru::IStorage** out) noexcept;

} // namespace tl_service::xml
