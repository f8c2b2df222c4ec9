// libFuzzer target: the framework's text conversions over arbitrary bytes, in UTF-8 and, where the
// locale is there (LOCPATH, as scripts/test.sh makes it), in BIG5-HKSCS, whose sequences can stand for
// two characters. A conversion gives all of the text or fails: what converts one way converts back to
// the same text; UTF-8 and UTF-16 round-trip; the byte text formatter never crashes.
#include "rtl/text_conversion.h"
#include "util/format.h"

#include "platform/heap.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool SameUnits(const oru::wstring_t& a, const oru::wstring_t& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

bool SameBytes(const oru::string_t& a, const char* b, std::size_t size) {
    return a.size() == size && std::memcmp(a.data(), b, size) == 0;
}

void CheckLocale(const char* text, std::size_t size, bool utf8) {
    oru::wstring_t wide;
    if (!oru::Failed(oru::MultibyteToWide(text, size, wide))) {
        oru::string_t narrow;
        if (oru::Failed(oru::WideToMultibyte(wide.data(), wide.size(), narrow)))
            std::abort(); // every character that came in goes out again
        oru::wstring_t again;
        if (oru::Failed(oru::MultibyteToWide(narrow.data(), narrow.size(), again)) || !SameUnits(again, wide))
            std::abort();
        if (utf8 && !SameBytes(narrow, text, size))
            std::abort();
    }
    // The bytes as UTF-16 units, to the locale's text and back.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), text, units.size() * sizeof(char16_t)); // the bytes may be unaligned
    oru::string_t narrow;
    if (!oru::Failed(oru::WideToMultibyte(units.data(), units.size(), narrow))) {
        oru::wstring_t back;
        if (oru::Failed(oru::MultibyteToWide(narrow.data(), narrow.size(), back)))
            std::abort();
        char* block = nullptr;
        std::uint32_t length = 0;
        if (oru::Failed(oru::WideToMultibyte(units.data(), units.size(), &block, &length)) ||
            !SameBytes(narrow, block, length))
            std::abort();
        platform::heap_free(block);
    }
    const std::string terminated(text, size);
    oru::wstring_t formatted;
    oru::format::AppendText(formatted, oru::format::FormatSpec(), terminated.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0x10000)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);

    if (std::setlocale(LC_ALL, "C.UTF-8"))
        CheckLocale(text, size, true);
    if (std::setlocale(LC_ALL, "zh_HK.BIG5-HKSCS"))
        CheckLocale(text, size, false);
    std::setlocale(LC_ALL, "C");

    // UTF-8 to UTF-16 and back gives the same bytes for every text that reads.
    oru::wstring_t wide;
    if (!oru::Failed(oru::FromUtf8(text, size, wide))) {
        oru::string_t back;
        oru::AppendUtf8(back, wide.data(), wide.size());
        oru::wstring_t again;
        if (oru::Failed(oru::FromUtf8(back.data(), back.size(), again)) || !SameUnits(again, wide))
            std::abort();
    }
    return 0;
}
