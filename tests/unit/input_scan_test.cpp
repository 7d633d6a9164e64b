// Taking the text item from a typed line: blanks, quotes and commas.

#include <gtest/gtest.h>

#include <string>

#include "services/console/name_input.h"

namespace kestrin {
namespace {

TEST(ScanTextItem, Cases) {
    struct Case {
        std::string line;
        std::string item;
        bool accepted;
    } cases[] = {
        {"", "", true},
        {"     ", "", true},  // blanks only
        {"Ace", "Ace", true},
        {"   Ace  ", "Ace", true},               // leading skipped, trailing dropped
        {"Ace  Ventura", "Ace  Ventura", true},  // inner blanks stay
        {"aCe", "aCe", true},                    // case as typed
        {"Ace,Ventura", "Ace", false},           // a comma refuses
        {"Ace ,", "Ace", false},
        {",", "", false},
        {"\"Ace, Ventura\"", "Ace, Ventura", true},  // comma inside quotes
        {"  \"Ace\"   ", "Ace", true},               // closing quote then blanks
        {"\"Ace\"x", "Ace", false},                  // closing quote then another byte
        {"\"Ace\" ,", "Ace", false},
        {"\"Ace\"\"", "Ace", false},
        {"\"Ace  ", "Ace  ", true},  // no closing quote: all, blanks kept
        {"\"", "", true},
        {"\"\"", "", true},
        {"A\"ce\"", "A\"ce\"", true},    // a quote inside an unquoted item
        {" \t\n\"x\"\t\n ", "x", true},  // 9 and 10 count as blanks here
        {"x\t", "x\t", true},            // but only 32 is dropped at the end
        {std::string("a\0b", 3), std::string("a\0b", 3), true},
    };
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.line.data());
        const ScannedItem s = scanTextItem(bytes, static_cast<uint8_t>(c.line.size()));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.item.data()), s.item.length()),
                  c.item)
            << '[' << c.line << ']';
        EXPECT_EQ(s.stop == c.line.size(), c.accepted) << '[' << c.line << ']';
    }
}

TEST(ScanTextItem, StopsAtTheComma) {
    const uint8_t line[] = {'a', 'b', ',', 'c'};
    EXPECT_EQ(scanTextItem(line, 4).stop, 2);
    const uint8_t quoted[] = {'"', 'a', '"', ' ', ' ', 'z'};
    EXPECT_EQ(scanTextItem(quoted, 6).stop, 5);
}

TEST(ScanTextItem, FullLengthLine) {
    uint8_t line[255];
    for (auto& b : line) b = 'n';
    const ScannedItem s = scanTextItem(line, 255);
    EXPECT_EQ(s.item.length(), 255u);
    EXPECT_EQ(s.stop, 255);
}

}  // namespace
}  // namespace kestrin
