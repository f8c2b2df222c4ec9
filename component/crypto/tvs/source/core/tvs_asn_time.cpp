/*
 * Turns the two DER time types into one number, the 100-nanosecond ticks since the start of 1601.
 * The text is split into fields, the fields are checked against the calendar, and only then does
 * the arithmetic run, which relies on that check and makes none of its own. Only times ending in Z
 * are accepted, so no zone offset is applied.
 */
#include "tvs/tvs_asn.h"

namespace {

// Ticks of 1601-01-01 00:00:00 on the day count below (584,694 days).
constexpr std::uint64_t ticks_of_1601 = 505175616000000000ull;

bool Digits(const std::uint8_t* p, int count, unsigned* value) {
    unsigned v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    *value = v;
    return true;
}

// Month, day, hour, minute and second from six pairs of digits starting at `p`.
bool ReadFields(const std::uint8_t* p, TvsTimeFields* f) {
    // Ten characters are read from p, so the caller must have checked the length first.
    unsigned month, day, hour, minute, second;
    if (!Digits(p, 2, &month) || !Digits(p + 2, 2, &day) || !Digits(p + 4, 2, &hour) ||
        !Digits(p + 6, 2, &minute) || !Digits(p + 8, 2, &second))
        return false;
    f->month = static_cast<std::uint8_t>(month);
    f->day = static_cast<std::uint8_t>(day);
    f->hour = static_cast<std::uint8_t>(hour);
    f->minute = static_cast<std::uint8_t>(minute);
    f->second = static_cast<std::uint8_t>(second);
    return true;
}

int ToTicks(TvsTimeFields* f, std::uint64_t* ticks) {
    if (!AsndTimeFieldsValid(f))
        return 0;
    *ticks = AsndTimeFieldsToTicks(f);
    return 1;
}

} // namespace

int AsndTimeFieldsValid(const TvsTimeFields* f) {
    // A year above 1600 keeps the later subtraction of ticks_of_1601 from going below zero; second
    // 60 admits a leap second.
    if (!f || f->year <= 1600 || f->month < 1 || f->month > 12 || f->day < 1 || f->hour > 23 ||
        f->minute > 59 || f->second > 60 || f->fraction > 9999999)
        return 0;
    static const std::uint8_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const unsigned y = f->year;
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    const unsigned limit = f->month == 2 && leap ? 29u : days[f->month - 1];
    return f->day <= limit;
}

std::uint64_t AsndTimeFieldsToTicks(const TvsTimeFields* f) {
    // March-based civil calendar: March is month 0, so the leap day ends a year.
    const std::int64_t y = f->month <= 2 ? std::int64_t{f->year} - 1 : f->year;
    const std::int64_t m = f->month <= 2 ? f->month + 9 : f->month - 3;
    const std::int64_t yoe = y % 400;
    // (153 * m + 2) / 5 is the number of days before month m: 0 for March, 31 for April, 61 for
    // May. For 1601-01-01, y is 1600 and m is 10, so doe is 306 and days 584,694, which ends as 0
    // ticks.
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + (153 * m + 2) / 5 + f->day - 1;
    const std::int64_t days = (y / 400) * 146097 + doe;
    // Second 60 carries over: 23:59:60 equals 00:00:00 of the next day.
    const std::uint64_t seconds =
        ((static_cast<std::uint64_t>(days) * 24 + f->hour) * 60 + f->minute) * 60 + f->second;
    return seconds * 10000000ull + f->fraction - ticks_of_1601;
}

int AsndReadGeneralizedTime(TvsSlice* cursor, std::uint64_t* ticks, int fraction_allowed) {
    TvsSlice content;
    if (!ticks || !AsndExpect(cursor, &content, tvsTagGeneralizedTime))
        return 0;
    // The cursor is already past the element here, so a failure over its text does not restore it.
    const std::uint32_t length = content.length;
    const std::uint8_t* p = content.data;
    if (length < 15 || (!fraction_allowed && length != 15) || p[length - 1] != 'Z')
        return 0;
    TvsTimeFields f{};
    unsigned year;
    if (!Digits(p, 4, &year) || !ReadFields(p + 4, &f))
        return 0;
    f.year = static_cast<std::uint16_t>(year);
    if (length > 15) {
        // "." then at least one digit, the last one not "0" (no trailing zeros in DER).
        if (p[14] != '.' || length == 16 || p[length - 2] == '0')
            return 0;
        std::uint32_t fraction = 0;
        std::uint32_t digits = 0;
        for (std::uint32_t i = 15; i < length - 1; ++i) {
            if (p[i] < '0' || p[i] > '9')
                return 0;
            // Seven digits reach the size of one tick; further ones are checked but dropped. For
            // .25 this loop gives 25, and the padding below turns it into 2500000.
            if (digits < 7) {
                fraction = fraction * 10 + (p[i] - '0');
                ++digits;
            }
        }
        for (; digits < 7; ++digits)
            fraction *= 10;
        f.fraction = fraction;
    }
    return ToTicks(&f, ticks);
}

int AsndReadTime(TvsSlice* cursor, std::uint64_t* ticks) {
    if (!ticks || !cursor)
        return 0;
    if (AsndPeekTag(cursor, tvsTagUtcTime)) {
        TvsSlice content;
        if (!AsndExpect(cursor, &content, tvsTagUtcTime) || content.length != 13 || content.data[12] != 'Z')
            return 0;
        TvsTimeFields f{};
        unsigned yy;
        if (!Digits(content.data, 2, &yy) || !ReadFields(content.data + 2, &f))
            return 0;
        // Two-digit years span 1950 to 2049: 50 becomes 1950 and 49 becomes 2049.
        f.year = static_cast<std::uint16_t>(yy >= 50 ? 1900 + yy : 2000 + yy);
        return ToTicks(&f, ticks);
    }
    // The 0 passed below refuses fractions, so the text must be exactly 15 characters long.
    if (AsndPeekTag(cursor, tvsTagGeneralizedTime))
        return AsndReadGeneralizedTime(cursor, ticks, 0);
    return 0;
}
