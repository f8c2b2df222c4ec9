// Certificates: serial, validity, subject and the maker's purposes.
#include "common_objects/printer_sink.h"
#include "common_objects/printers.h"
#include "tvs/tvs_certificate.h"

namespace crypto::tvs::common_objects {

// The caller's form governs only the purposes; attribute names in the subject are printed with
// form 0.
void PrintCertificate(oru::trace::TraceLine& line, const TvsCertificateRecord& certificate,
                      int purpose_form) {
    detail::LineSink out(line);
    out.Text("Serial=");
    PrintHexBytes(line, certificate.serial_number.data, certificate.serial_number.length);
    out.Text(", NotBefore=");
    PrintTime(line, certificate.not_before);
    out.Text(", NotAfter=");
    PrintTime(line, certificate.not_after);
    if (certificate.subject.length) {
        out.Text(", Subj='");
        NamePrinter names(line, 0);
        // The walk's result is not used: after a malformed attribute, the ones already printed
        // stay and the closing quote still follows.
        WalkDerName(certificate.subject, names);
        out.Text("'");
    }
    // Presence is tested apart from the count, so an extension that is present without purposes
    // prints Purposes='' and an absent one prints nothing.
    if (certificate.custom_purposes.present) {
        out.Text(", Purposes='");
        for (std::uint32_t i = 0;
             certificate.custom_purposes.purposes && i < certificate.custom_purposes.count; ++i) {
            if (i)
                out.Text(", ");
            PrintObjectId(line, certificate.custom_purposes.purposes[i], purpose_form);
        }
        out.Text("'");
    }
}

} // namespace crypto::tvs::common_objects
