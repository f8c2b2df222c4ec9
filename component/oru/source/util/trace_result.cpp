#include "util/trace_result.h"

#include "rtl/text_conversion.h"

namespace oru::trace {

void PutResult(TraceLine& line, const ResultPrinter& result) {
    PutHex32(line, static_cast<std::uint32_t>(result.code));
    if (!result.text)
        return;
    const ResultCodeText text = result.text(result.code);
    if (!text.text || text.length == 0)
        return;
    PutText(line, " (");
    PutText(line, nullptr, 0, text.text, text.length);
    PutText(line, ")");
}

void PutResultWithText(TraceLine& line, ResultCode code) {
    PutHex32(line, static_cast<std::uint32_t>(code));
    const wstring_t text = WideFromMultibyte(GetResultCodeText(code).text);
    PutText(line, " (");
    PutUtf16(line, text.data(), text.size());
    PutText(line, ")");
}

} // namespace oru::trace
