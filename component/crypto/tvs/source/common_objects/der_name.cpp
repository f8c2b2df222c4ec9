// Distinguished names: the walk over a Name element and the printer of its attributes.
#include "common_objects/printer_sink.h"
#include "common_objects/printers.h"
#include "tvs/tvs_asn.h"

namespace crypto::tvs::common_objects {

// Descends SEQUENCE, SET, SEQUENCE and hands over each identifier and value pair as it is reached.
// A false return can therefore come after the visitor has already received earlier attributes. A
// name with an empty outer sequence is accepted without a visit.
bool WalkDerName(const TvsSlice& name, DerNameVisitor& visitor) {
    TvsSlice cursor = name;
    TvsSlice sequence;
    std::uint32_t tag = 0;
    std::uint32_t header = 0;
    // The element must fill the slice exactly; octets left in the cursor after it refuse the name.
    if (!name.data || !AsndReadElement(&cursor, &sequence, &tag, &header) || cursor.length != 0 ||
        tag != tvsTagSequence)
        return false;
    TvsSlice sets{sequence.data + header, sequence.length - header};
    while (sets.length) {
        TvsSlice set;
        // A set no longer than its own header holds no attribute and is refused.
        if (!AsndReadElement(&sets, &set, &tag, &header) || tag != tvsTagSet || set.length == header)
            return false;
        TvsSlice attributes{set.data + header, set.length - header};
        while (attributes.length) {
            TvsSlice attribute;
            if (!AsndReadElement(&attributes, &attribute, &tag, &header) || tag != tvsTagSequence)
                return false;
            TvsSlice inner{attribute.data + header, attribute.length - header};
            TvsSlice oid;
            TvsSlice value;
            std::uint32_t oid_header = 0;
            // The identifier must be followed by exactly one value, whose tag is not checked here.
            if (!AsndReadElement(&inner, &oid, &tag, &oid_header) || tag != tvsTagObjectIdentifier ||
                !AsndReadElement(&inner, &value, nullptr, nullptr) || inner.length != 0)
                return false;
            if (!visitor.VisitAttribute(TvsSlice{oid.data + oid_header, oid.length - oid_header}, value))
                return false;
        }
    }
    return true;
}

// The identifier arrives without its header but the value with it, so the value's header is read
// here and skipped.
bool NamePrinter::VisitAttribute(const TvsSlice& oid, const TvsSlice& value) {
    TvsSlice cursor = value;
    TvsSlice element;
    std::uint32_t header = 0;
    if (!AsndReadElement(&cursor, &element, nullptr, &header))
        return false;
    detail::LineSink out(m_line);
    if (m_written++)
        out.Text(";");
    PrintObjectId(m_line, oid, m_form);
    out.Text("=");
    for (std::uint32_t i = header; i < element.length; ++i) {
        const std::uint8_t octet = element.data[i];
        if (octet < 0x80) {
            const char c = static_cast<char>(octet);
            out.Write(&c, 1);
        } else {
            // Octets from 0x80 up are written one by one in braces whatever the string type, so
            // 0x90 becomes "{90}".
            out.Text("{");
            out.Hex(octet, 2);
            out.Text("}");
        }
    }
    return true;
}

} // namespace crypto::tvs::common_objects
