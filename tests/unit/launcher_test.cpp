// The launcher's pure pieces: the command-tail rule, the sysop-name decoding
// and the drop-file lines.

#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "../support/door_sys.h"
#include "../support/texts.h"

namespace kestrin {
namespace {

using test::str;

Text tailOf(const std::string& raw) {
    uint8_t buf[127] = {};
    std::memcpy(buf, raw.data(), raw.size() < 127 ? raw.size() : 127);
    return commandTail(buf);
}

TEST(CommandTail, Rule) {
    struct Case {
        std::string raw;
        std::string expected;
    } cases[] = {
        {"\r", ""},
        {"    \r", ""},
        {" c:\\bbs\\\r", "C:\\BBS\\"},
        {" C:\\BBS\r", "C:\\BBS"},
        {" d:\r", "D:"},
        {" C:\\BBS\\  \r", "C:\\BBS\\"},      // trailing blanks go too
        {" C:\\BBS\\ \t\r", "C:\\BBS\\ \t"},  // but only blanks at the very end
        {" a b \r", "A B"},                   // inner blanks stay
        {std::string(" x  \0", 5), "X"},      // also before a 0
        {"\tc:\\x\r", "\tC:\\X"},             // a tab is not skipped
        {" \x82t\xe9z{}\r", "\x82T\xe9Z{}"},  // 128 and up unchanged, only a-z upper-cased
        {" abc\rdef\r", "ABC"},               // stops at the first 13
        {std::string(" ab\0cd\r", 7), "AB"},  // and at a 0
        {" `az{\r", "`AZ{"},                  // the bytes around a-z stay
    };
    for (const auto& c : cases) EXPECT_EQ(str(tailOf(c.raw)), c.expected) << c.raw;
}

TEST(CommandTail, NeverReadsPastOffsetFFh) {
    uint8_t buf[127];
    std::memset(buf, 'q', sizeof buf);  // no 13 or 0 anywhere
    Text t = commandTail(buf);
    EXPECT_EQ(t.length(), 127u);
    EXPECT_EQ(t[126], 'Q');
}

TEST(SysopName, EveryByteAgreesWithSinglePrecisionTiesToEven) {
    for (int b = 0; b < 256; ++b) {
        if (b == 32) continue;
        float q = (static_cast<float>(b) + 1.0f) / 2.0f;
        int expected = static_cast<int>(std::nearbyintf(q));  // default rounding: ties to even
        EXPECT_EQ(decodeSysopByte(static_cast<uint8_t>(b)), expected) << b;
    }
}

TEST(SysopName, WorkedValues) {
    struct Case {
        uint8_t stored;
        uint8_t code;
    } cases[] = {{0, 0},   {2, 2},   {3, 2},     {4, 2},     {6, 4},     {8, 4},   {62, 32},
                 {63, 32}, {64, 32}, {253, 127}, {254, 128}, {255, 128}, {18, 10}, {19, 10},
                 {20, 10}, {25, 13}, {50, 26},   {51, 26},   {52, 26}};
    for (auto c : cases) EXPECT_EQ(decodeSysopByte(c.stored), c.code) << int(c.stored);
}

struct Field {
    uint8_t record[204];
    explicit Field(std::initializer_list<uint8_t> bytes, uint8_t fill = 32, uint8_t head = 0xAA) {
        std::memset(record, head, 172);
        std::memset(record + 172, fill, 32);
        std::size_t i = 172;
        for (uint8_t b : bytes) record[i++] = b;
    }
};

TEST(SysopName, Fields) {
    EXPECT_EQ(str(decodeSysopName(Field({167, 207, 201, 63, 165, 241, 229, 221, 223}).record)),
              "The Sysop");
    EXPECT_EQ(str(decodeSysopName(Field({}).record)), "");              // 32 blanks
    EXPECT_EQ(str(decodeSysopName(Field({32, 131, 131}).record)), "");  // first byte a blank
    EXPECT_EQ(str(decodeSysopName(Field({131, 32, 131}, 0).record)),
              "B");  // bytes after the blank ignored
    const uint8_t zeros[32] = {};
    EXPECT_EQ(decodeSysopName(Field({}, 0).record), Text(zeros, 32));  // zero bytes do not end it
    Text all = decodeSysopName(Field({}, 131).record);                 // no blank: 32 characters
    EXPECT_EQ(str(all), std::string(32, 'B'));
    EXPECT_EQ(str(decodeSysopName(Field({131, 63, 131}, 32).record)),
              "B B");  // 63 is a blank in the name
}

TEST(SysopName, FirstBytesOfTheRecordNeverMatter) {
    Field a({167, 207}, 32, 0x00), b({167, 207}, 32, 0xFF);
    EXPECT_EQ(decodeSysopName(a.record), decodeSysopName(b.record));
}

std::string fileOf(const Text& player, const Text& sysop) {
    std::string out;
    DropFileLines lines = buildDropFileLines(player, sysop);
    for (std::size_t i = 0; i < DropFileLines::count; ++i) out += str(lines[i]) + "\r\n";
    return out;
}

TEST(DropFile, TheLinesOfTheLayout) {
    EXPECT_EQ(fileOf(Text("Ace"), Text("The Sysop")), test::doorSys("Ace", "The Sysop"));
    EXPECT_EQ(fileOf(Text(""), Text("")), test::doorSys("", ""));
}

TEST(DropFile, NamesCutToWhatAFieldHolds) {
    // A reader's 255-byte line buffer holds 252 bytes of a name with the line
    // end and a zero: lines 10 and 36 hold at most that much of the player's
    // name, and the rest of the file is as ever.
    struct Case {
        std::string player, sysop;
        std::size_t field;  // bytes of the player's name on lines 10 and 36
    } cases[] = {{"", "", 0},
                 {"Ace", "The Sysop", 3},
                 {std::string(252, 'x'), std::string(32, '\0'), 252},
                 {std::string(253, 'y'), "S", 252},
                 {"\xff" + std::string(254, 'x'), std::string(32, '\0'), 252},
                 {"a", "", 1}};
    for (const auto& c : cases) {
        Text p(reinterpret_cast<const uint8_t*>(c.player.data()), c.player.size());
        Text s(reinterpret_cast<const uint8_t*>(c.sysop.data()), c.sysop.size());
        EXPECT_EQ(fileOf(p, s), test::doorSys(c.player, c.sysop)) << c.player.size();
        DropFileLines lines = buildDropFileLines(p, s);
        const Text field(reinterpret_cast<const uint8_t*>(c.player.data()), c.field);
        EXPECT_EQ(lines[9], field);
        EXPECT_EQ(lines[35], field);
        EXPECT_EQ(lines[34], s);
        EXPECT_EQ(p.length(), c.player.size());  // the name itself is unchanged
    }
}

TEST(DropFile, LineBreaksAndEndMarksInNamesBecomeBlanks) {
    const uint8_t player[] = {'B', 'o', 'b', 13, 10, '2', '5', '5', 26, 0, 0xFF};
    const uint8_t sysop[] = {10, 'S', 13};
    Text p(player, sizeof player), s(sysop, sizeof sysop);
    DropFileLines lines = buildDropFileLines(p, s);
    const uint8_t cleanPlayer[] = {'B', 'o', 'b', ' ', ' ', '2', '5', '5', ' ', 0, 0xFF};
    const uint8_t cleanSysop[] = {' ', 'S', ' '};
    EXPECT_EQ(lines[9], Text(cleanPlayer, sizeof cleanPlayer));
    EXPECT_EQ(lines[35], Text(cleanPlayer, sizeof cleanPlayer));
    EXPECT_EQ(lines[34], Text(cleanSysop, sizeof cleanSysop));
    const std::string f = fileOf(p, s);
    EXPECT_EQ(f, test::doorSys(str(p), str(s)));
    std::size_t crlf = 0;
    for (std::size_t i = 0; i + 1 < f.size(); ++i) crlf += f[i] == '\r' && f[i + 1] == '\n';
    EXPECT_EQ(crlf, test::doorSysLineCount());  // no extra line break
    EXPECT_EQ(f.find('\x1a'), std::string::npos);
    // Every byte value: only 10, 13 and 26 become blanks on the lines, and
    // the names handed in are untouched (the lines are cleaned copies).
    for (int b = 0; b < 256; ++b) {
        const uint8_t raw[] = {'<', static_cast<uint8_t>(b), '>'};
        const bool blank = b == 10 || b == 13 || b == 26;
        const uint8_t shown[] = {'<', blank ? uint8_t{' '} : raw[1], '>'};
        Text name(raw, sizeof raw);
        const DropFileLines each = buildDropFileLines(name, name);
        for (std::size_t line : {9, 34, 35}) EXPECT_EQ(each[line], Text(shown, sizeof shown)) << b;
        EXPECT_EQ(name, Text(raw, sizeof raw)) << b;
    }
}

}  // namespace
}  // namespace kestrin
