// The printed forms of the signature library's trace lines: status words, file formats, hash
// algorithms, object identifiers, byte strings, times, certificates and distinguished names.
//
// Printers write into a trace line or, where a text is prepared first, into a narrow standard stream
// or a narrow framework string. They never fail loudly: malformed input is written as far as it goes.
// The trace-line copy of the identifier table knows 82 identifiers with long and short names; the
// stream copy knows long names only and one more, TimestampTokenInfo.
#pragma once

#include "rtl/string.h"
#include "tvs/tvs_types.h"

#include <cstdint>
#include <ostream>
#include <string>

struct TvsCertificateRecord;

namespace oru::trace {
class TraceLine;
}

namespace crypto::tvs::common_objects {

// "None" for 0; the 17 named bits in ascending order joined by "|", remaining bits as "0x" hex.
oru::string_t PrintStatusFlags(std::uint32_t flags);
// "Unspecified", "PortableExecutable32", "PortableExecutable64"; otherwise "Unexpected:" and the value.
oru::string_t PrintFileFormat(std::uint32_t format);
// "tvsHashAlgorithmInvalid", "tvsGost3411_2012_256", "tvsGost3411_2012_512"; otherwise
// "Unknown TVS hash algorithm id: " value " (0x" 8 digits ")".
void PrintHashAlgorithm(oru::trace::TraceLine& line, std::uint32_t algorithm);

// The name of a known identifier (form 1 long, any other form short); false when not known.
bool PrintObjectIdName(oru::trace::TraceLine& line, const TvsSlice& oid, int form);
// The standard-stream copy: long names only.
bool PrintObjectIdName(std::ostream& out, const TvsSlice& oid, int form);
// The dotted text of the identifier's content octets; false when they are not a valid identifier.
bool ObjectIdToDotted(const TvsSlice& oid, oru::string_t& dotted);
// Known: form 0 the short name; form 1 the long name, "[", dotted text, "]". Unknown: the dotted text,
// or "{" hex "}" for octets that are no identifier; nothing for empty octets.
void PrintObjectId(oru::trace::TraceLine& line, const TvsSlice& oid, int form);
void PrintObjectId(std::ostream& out, const TvsSlice& oid, int form);
// Every purpose in the long form of the standard-stream copy, separated by ", ".
std::string PrintPurposeList(const TvsSlice* purposes, std::uint32_t count);

// Two lower-case hexadecimal digits per byte, no separators.
void PrintHexBytes(oru::trace::TraceLine& line, const std::uint8_t* bytes, std::uint32_t length);
void PrintHexBytes(std::ostream& out, const std::uint8_t* bytes, std::uint32_t length);
oru::string_t PrintHexBytes(const std::uint8_t* bytes, std::uint32_t length);
// "size: " n ", data: " hex; above 528 bytes the first 512, "..." and the last 16.
void PrintSizedBytes(oru::trace::TraceLine& line, const std::uint8_t* bytes, std::uint32_t length);

// The calendar text of a tick count in UTC: "YYYY-MM-DDThh:mm:ss" and the fraction (mode 1 always
// ".mmmuuu"; mode 0 ".mmm" only when needed and "uuu" only when not 0).
void FormatTime(oru::trace::TraceLine& line, std::uint64_t ticks, int mode);
// FormatTime in mode 0; a count of 2^63 or more as " (0x" hex " = " decimal ")".
void PrintTime(oru::trace::TraceLine& line, std::uint64_t ticks);
void PrintTime(std::ostream& out, std::uint64_t ticks);

// "Serial=" hex ", NotBefore=" time ", NotAfter=" time, then ", Subj='" name "'" and ", Purposes='"
// purposes "'" when present.
void PrintCertificate(oru::trace::TraceLine& line, const TvsCertificateRecord& certificate, int purpose_form);

// Sees the attributes of a distinguished name one by one; false ends the walk with failure.
class DerNameVisitor {
public:
    virtual ~DerNameVisitor() = default;
    // The attribute type's identifier content octets and the whole value element.
    virtual bool VisitAttribute(const TvsSlice& oid, const TvsSlice& value) = 0;
};

// Walks a Name element (exactly one SEQUENCE of SETs of {OBJECT IDENTIFIER, value} SEQUENCEs).
bool WalkDerName(const TvsSlice& name, DerNameVisitor& visitor);

// Writes "TYPE=value;TYPE=value": the type by PrintObjectId in its form, value octets below 0x80 as
// characters and others as "{" two hex digits "}".
class NamePrinter : public DerNameVisitor {
public:
    NamePrinter(oru::trace::TraceLine& line, int form) noexcept
        : m_line(line)
        , m_form(form) {}
    bool VisitAttribute(const TvsSlice& oid, const TvsSlice& value) override;

private:
    oru::trace::TraceLine& m_line;
    int m_form;
    std::uint32_t m_written = 0;
};

} // namespace crypto::tvs::common_objects
