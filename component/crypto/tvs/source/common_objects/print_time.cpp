// Times: the core's tick counts as calendar text in UTC.
#include "common_objects/printer_sink.h"
#include "common_objects/printers.h"
#include "platform/file_time.h"

namespace crypto::tvs::common_objects {

namespace {

// Writes the date text piece by piece into the sink. A nonzero return from the conversion means t
// holds no usable date, so nothing of it is printed: FormatTime then leaves the line untouched,
// while both PrintTime overloads ask for the raw count.
void WriteTime(detail::Sink& out, std::uint64_t ticks, int mode, bool raw_when_unconvertible) {
    platform::system_time t;
    if (platform::file_time_to_system_time(ticks, t) != 0) {
        // 2^63 and above (and the last ticks before it, past the year 30827) have no calendar date.
        if (raw_when_unconvertible) {
            out.Text(" (0x");
            out.Hex(ticks);
            out.Text(" = ");
            out.Unsigned(ticks);
            out.Text(")");
        }
        return;
    }
    out.Unsigned(t.year);
    out.Text("-");
    out.Unsigned(t.month, 10, 2);
    out.Text("-");
    out.Unsigned(t.day, 10, 2);
    out.Text("T");
    out.Unsigned(t.hour, 10, 2);
    out.Text(":");
    out.Unsigned(t.minute, 10, 2);
    out.Text(":");
    out.Unsigned(t.second, 10, 2);
    // The fraction is cut from the tick count itself, one tick being 100 ns. If the ticks within
    // the second are 1234567, ms is 123 and us is 456; the last digit, 7, is dropped.
    const std::uint64_t ms = ticks / 10000 % 1000;
    const std::uint64_t us = ticks / 10 % 1000;
    // In mode 0, ms 0 with us 5 still needs the milliseconds as a placeholder and gives ".000005".
    if (mode == 1 || ms || us) {
        out.Text(".");
        out.Unsigned(ms, 10, 3);
        if (mode == 1 || us)
            out.Unsigned(us, 10, 3);
    }
}

} // namespace

void FormatTime(oru::trace::TraceLine& line, std::uint64_t ticks, int mode) {
    detail::LineSink out(line);
    WriteTime(out, ticks, mode, false);
}

void PrintTime(oru::trace::TraceLine& line, std::uint64_t ticks) {
    detail::LineSink out(line);
    WriteTime(out, ticks, 0, true);
}

void PrintTime(std::ostream& out, std::uint64_t ticks) {
    detail::StreamSink sink(out);
    WriteTime(sink, ticks, 0, true);
}

} // namespace crypto::tvs::common_objects
