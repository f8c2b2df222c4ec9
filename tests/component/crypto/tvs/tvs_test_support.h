// Helpers of the signature library's tests: fixture files, byte strings, the library's count.
#pragma once

#include "tvs/tvs_library.h"
#include "tvs/tvs_types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace tvs_test {

using Bytes = std::vector<std::uint8_t>;

inline std::string FixturePath(const std::string& relative) {
    return std::string(TVS_FIXTURE_DIR) + "/" + relative;
}

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The expectation does not stop the test: a file that cannot be opened is reported by its path
    // and then read as empty bytes.
    EXPECT_TRUE(in.good()) << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Bytes Fixture(const std::string& relative) {
    return ReadFile(FixturePath(relative));
}

// Bytes from hexadecimal digits (blanks ignored).
inline Bytes Hex(const std::string& text) {
    Bytes out;
    // -1 means that no first digit is waiting, since 0 is a valid digit value. A digit left over
    // at the end is dropped, so "4a f" gives the single byte 0x4a.
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

inline std::string ToHex(const std::uint8_t* p, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

inline std::string ToHex(const Bytes& b) {
    return ToHex(b.data(), b.size());
}

// Borrows the vector's storage without copying, so the bytes must outlive the slice and must not
// be resized while it is used.
inline TvsSlice Slice(const Bytes& b) {
    return TvsSlice{b.data(), static_cast<std::uint32_t>(b.size())};
}

inline Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Lines of a tab-separated fixture table.
inline std::vector<std::vector<std::string>> ReadTable(const std::string& relative) {
    std::ifstream in(FixturePath(relative));
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream cell(line);
        std::string c;
        // Empty cells between tabs are kept, but nothing follows a final tab: "a\t\tb" gives three
        // cells and "a\t" gives one. A blank line becomes a row without cells.
        while (std::getline(cell, c, '\t'))
            cells.push_back(c);
        rows.push_back(cells);
    }
    return rows;
}

// Keeps the library initialised for a test.
struct LibraryScope {
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    LibraryScope() { EXPECT_EQ(TvsInitializeLibrary(), 0); }
    ~LibraryScope() { TvsUninitializeLibrary(); }
};

} // namespace tvs_test
