/*
 * Checks the text and the returned length of wsprintfA against a table of formats, then checks
 * where its output stops. Each table row wraps one call in a lambda without captures, so a single
 * loop can run calls whose argument types differ. Buffers are filled with '#' before each call,
 * which makes a missing terminator or a byte written too far visible in the comparison that
 * follows.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/win32.h"

using namespace win32;

namespace {

struct FormatCase {
    const char* what;
    // Must convert to a plain function pointer, so a row's lambda cannot capture; its arguments
    // are written into the call itself.
    int (*format)(char* buffer);
    const char* expected;
};

const FormatCase kFormatCases[] = {
    {"negative number", [](char* b) { return wsprintfA(b, "%d", -42); }, "-42"},
    {"smallest int", [](char* b) { return wsprintfA(b, "%d", INT_MIN); }, "-2147483648"},
    {"%i is %d", [](char* b) { return wsprintfA(b, "%i", 7); }, "7"},
    {"%u of -1", [](char* b) { return wsprintfA(b, "%u", -1); }, "4294967295"},
    {"hex lower and upper", [](char* b) { return wsprintfA(b, "%x %X", 0xBEEF, 0xBEEF); }, "beef BEEF"},
    {"hex of -1", [](char* b) { return wsprintfA(b, "%x", -1); }, "ffffffff"},
    {"zero", [](char* b) { return wsprintfA(b, "%d%u%x", 0, 0, 0); }, "000"},
    {"width pads left", [](char* b) { return wsprintfA(b, "[%5d]", 42); }, "[   42]"},
    {"'-' pads right", [](char* b) { return wsprintfA(b, "[%-5d]", -42); }, "[-42  ]"},
    {"'0' pads after the sign", [](char* b) { return wsprintfA(b, "[%05d]", -42); }, "[-0042]"},
    {"'-' wins over '0'", [](char* b) { return wsprintfA(b, "[%-05x]", 10); }, "[a    ]"},
    {"width below the length", [](char* b) { return wsprintfA(b, "[%2d]", 12345); }, "[12345]"},
    {"string with width", [](char* b) { return wsprintfA(b, "[%4s][%-4s]", "ab", "ab"); }, "[  ab][ab  ]"},
    {"null string", [](char* b) { return wsprintfA(b, "%s", static_cast<const char*>(nullptr)); }, "(null)"},
    {"character", [](char* b) { return wsprintfA(b, "%c%3c", 'A', 'B'); }, "A  B"},
    {"percent sign", [](char* b) { return wsprintfA(b, "100%%"); }, "100%"},
    {"length prefixes are ignored", [](char* b) { return wsprintfA(b, "%ld %hu %lx", -1, 65536u, 255u); }, "-1 65536 ff"},
    {"unknown type prints itself", [](char* b) { return wsprintfA(b, "%q"); }, "q"},
    {"format ends after '%'", [](char* b) { return wsprintfA(b, "abc%"); }, "abc"},
    {"format ends inside a field", [](char* b) { return wsprintfA(b, "abc%-08l"); }, "abc"},
    {"selection line",
     [](char* b) { return wsprintfA(b, "(%d,%d)->(%d,%d) Width:%d Height:%d Zoom:%d%%", 3, 10, 10, 20, 7, 10, 100); },
     "(3,10)->(10,20) Width:7 Height:10 Zoom:100%"},
    {"selection line while dragging backwards",
     [](char* b) { return wsprintfA(b, "(%d,%d)->(%d,%d) Width:%d Height:%d Zoom:%d%%", 10, 10, 3, 20, -7, 10, 50); },
     "(10,10)->(3,20) Width:-7 Height:10 Zoom:50%"},
    {"progress text in UTF-8", [](char* b) { return wsprintfA(b, "色の反転... %d%%", 33); }, "色の反転... 33%"},
    {"UTF-8 argument", [](char* b) { return wsprintfA(b, "[%s]", "ぼかし"); }, "[ぼかし]"},
};

TEST(Wsprintf, FormatsWhatTheProgramUses) {
    for (const FormatCase& c : kFormatCases) {
        char buffer[256];
        std::memset(buffer, '#', sizeof buffer);
        int length = c.format(buffer);
        EXPECT_STREQ(buffer, c.expected) << c.what;
        // The return value counts bytes without the terminator. In "色の反転... 33%" the four Japanese
        // characters take 3 bytes each, so the length is 12 + 4 + 3 = 19.
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected))) << c.what;
    }
}

TEST(Wsprintf, NeverWritesMoreThan1024Bytes) {
    // Longer than both the limit and the 2048-byte buffer below, so the text has to be cut.
    const std::string longText(5000, 'x');
    struct BoundCase {
        const char* what;
        int (*format)(char* buffer, const char* text);
    };
    // The huge width, 99999999999, does not fit a 32-bit int, so that row also covers reading an
    // oversized number.
    const BoundCase cases[] = {
        {"long argument", [](char* b, const char* text) { return wsprintfA(b, "ab%s", text); }},
        {"long format", [](char* b, const char* text) { return wsprintfA(b, text); }},
        {"huge width", [](char* b, const char*) { return wsprintfA(b, "%99999999999d", 5); }},
        {"many fields", [](char* b, const char*) {
             // The first field fills 900 bytes, so the limit falls 123 bytes into the second one
             // and the third adds nothing.
             return wsprintfA(b, "%900d%900d%900s", 1, 2, "three");
         }},
    };
    for (const BoundCase& c : cases) {
        char buffer[2048];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(c.format(buffer, longText.c_str()), 1023) << c.what;
        EXPECT_EQ(buffer[1023], '\0') << c.what;
        EXPECT_EQ(std::strlen(buffer), 1023u) << c.what;
        // 1023 characters and the terminator fill bytes 0 to 1023; byte 1024 is the first that
        // must keep its fill.
        EXPECT_EQ(buffer[1024], '#') << c.what;
    }
}

}  // namespace
