/*
 * Tests the bitmap font that platform::glyph returns for each char. Space must be blank, and every
 * other printable character must have ink and a glyph of its own. Bytes outside printable ASCII
 * must fall back to '?'. Listed look-alikes must differ in at least four pixels. Letters and
 * digits must end on row 12 unless they descend, and must keep the rightmost column dark. The
 * helpers render a glyph as text art, so each failure shows what was drawn.
 */
#include "platform/font.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <string>
#include <utility>

namespace {

using platform::Glyph;
using platform::glyph;

constexpr int Baseline = 12;  // the lowest row of letters without descenders

bool isPrintable(int code) { return code >= ' ' && code <= '~'; }

// True only when every row byte is zero.
bool isBlank(const Glyph& bits) {
    for (const auto row : bits) {
        if (row != 0) return false;
    }
    return true;
}

// XORs each pair of rows and counts the set bits: rows 0x3C and 0x18 give 0x24, two pixels apart.
int pixelsApart(const Glyph& a, const Glyph& b) {
    int count = 0;
    for (int row = 0; row < platform::GlyphHeight; ++row) {
        count += std::popcount(static_cast<std::uint8_t>(a[row] ^ b[row]));
    }
    return count;
}

// Text art of a glyph, so a failure shows what was drawn.
std::string picture(const Glyph& bits) {
    std::string art;
    for (const auto row : bits) {
        for (int column = 0; column < platform::GlyphWidth; ++column) {
            // Column 0 is bit 0x80; shifting the row left by the column brings that column into
            // bit 7, so a row of 0x40 lights column 1.
            art += (row << column) & 0x80 ? 'X' : '.';
        }
        art += '\n';
    }
    return art;
}

std::string name(int code) {
    // Builds "' ' (65)" and then puts the character over the space at index 1, giving "'A' (65)".
    std::string text = "' ' (" + std::to_string(code) + ")";
    text[1] = static_cast<char>(code);
    return text;
}

TEST(Font, SpaceIsBlankAndEveryOtherPrintableHasInk) {
    EXPECT_TRUE(isBlank(glyph(' '))) << "space draws\n" << picture(glyph(' '));
    for (int code = '!'; code <= '~'; ++code) {
        EXPECT_FALSE(isBlank(glyph(static_cast<char>(code)))) << name(code) << " draws nothing";
    }
}

TEST(Font, EveryPrintableCharacterHasItsOwnGlyph) {
    // Also shows that no printable character falls back to '?'.
    for (int a = ' '; a <= '~'; ++a) {
        // Starting b above a compares each unordered pair once: 95 printables give 4465
        // comparisons.
        for (int b = a + 1; b <= '~'; ++b) {
            const Glyph& first = glyph(static_cast<char>(a));
            EXPECT_NE(first, glyph(static_cast<char>(b)))
                << name(a) << " and " << name(b) << " both draw\n" << picture(first);
        }
    }
}

TEST(Font, CharactersOutsidePrintableAsciiDrawAsQuestionMark) {
    // All 256 byte values, through char whatever its signedness.
    for (int code = 0; code < 256; ++code) {
        if (isPrintable(code)) continue;
        const Glyph& drawn = glyph(static_cast<char>(code));
        EXPECT_EQ(drawn, glyph('?')) << "code " << code << " draws\n" << picture(drawn);
    }
}

TEST(Font, LookAlikesDifferInSeveralPixels) {
    // Unequal is not enough to read them apart: ask for a few pixels.
    constexpr int MinPixelsApart = 4;
    const std::pair<char, char> lookAlikes[] = {
        {'0', 'O'}, {'0', 'o'}, {'1', 'l'}, {'1', 'I'}, {'l', 'I'}, {'1', '|'}, {'l', '|'},
        {'5', 'S'}, {'8', 'B'}, {'2', 'Z'}, {'6', 'b'}, {'9', 'g'}, {'9', 'q'},
    };
    for (const auto& [a, b] : lookAlikes) {
        const int apart = pixelsApart(glyph(a), glyph(b));
        EXPECT_GE(apart, MinPixelsApart) << "'" << a << "' and '" << b << "' differ in only "
                                         << apart << " pixels:\n"
                                         << picture(glyph(a)) << "\n" << picture(glyph(b));
    }
}

TEST(Font, LettersAndDigitsShareABaselineAndKeepTheRightColumnDark) {
    const std::string descending = "gjpqyQ";  // Q's tail reaches below too
    for (int code = ' '; code <= '~'; ++code) {
        const char c = static_cast<char>(code);
        if (!std::isalnum(static_cast<unsigned char>(c))) continue;
        const Glyph& bits = glyph(c);
        // Rows are scanned top to bottom, so lowest ends as the last row with any pixel lit.
        int lowest = 0;
        for (int row = 0; row < platform::GlyphHeight; ++row) {
            if (bits[row] != 0) lowest = row;
            // Bit 0 is the last column picture draws, the one the message calls column 7.
            EXPECT_EQ(bits[row] & 1, 0)
                << name(code) << " lights column 7 in row " << row << ":\n" << picture(bits);
        }
        if (descending.find(c) == std::string::npos) {
            EXPECT_EQ(lowest, Baseline)
                << name(code) << " ends in row " << lowest << ":\n" << picture(bits);
        } else {
            EXPECT_GT(lowest, Baseline) << name(code) << " has no descender:\n" << picture(bits);
        }
    }
}

}  // namespace
