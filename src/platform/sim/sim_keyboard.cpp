#include "platform/sim/sim_keyboard.h"

#include "platform/bios_keys.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace kestrin::sim {

namespace {

uint16_t word(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }

uint16_t namedKey(const std::string& name) {
    static constexpr struct {
        const char* name;
        uint16_t code;
    } table[] = {
        {"Enter", 0x1C0D}, {"Esc", 0x011B},     {"Tab", 0x0F09},     {"BS", 0x0E08},
        {"Left", 0x4B00},  {"Right", 0x4D00},   {"Up", 0x4800},      {"Down", 0x5000},
        {"Home", 0x4700},  {"End", 0x4F00},     {"PgUp", 0x4900},    {"PgDn", 0x5100},
        {"Ins", 0x5200},   {"Del", 0x5300},     {"Break", 0x0000},   {"S-Tab", 0x0F00},
        {"C-Left", 0x7300}, {"C-Right", 0x7400}, {"C-End", 0x7500},  {"C-PgDn", 0x7600},
        {"C-Home", 0x7700}, {"C-PgUp", 0x8400}, {"C-PrtSc", 0x7200}, {"C-2", 0x0300},
        {"C-Enter", 0x1C0A}, {"C-BS", 0x0E7F},  {"C-\\", 0x2B1C},    {"C-]", 0x1B1D},
        {"C-^", 0x071E},   {"C-_", 0x0C1F},     {"A--", 0x8200},     {"A-=", 0x8300},
        {"lt", 0x333C},
    };
    for (const auto& k : table)
        if (name == k.name) return k.code;
    if (name.size() == 3 && (name[0] == 'C' || name[0] == 'A') && name[1] == '-') {
        const uint8_t ch = static_cast<uint8_t>(name[2]);
        const uint8_t lower = static_cast<uint8_t>(ch | 0x20);
        if (name[0] == 'C' && lower >= 'a' && lower <= 'z')
            return word(bios::usScanCode(lower), static_cast<uint8_t>(lower & 0x1F));
        if (name[0] == 'A' && lower >= 'a' && lower <= 'z') return word(bios::usScanCode(lower), 0);
        if (name[0] == 'A' && ch >= '1' && ch <= '9') return word(static_cast<uint8_t>(0x78 + ch - '1'), 0);
        if (name[0] == 'A' && ch == '0') return 0x8100;
    }
    // Function keys, alone or with one of Shift, Ctrl, Alt.
    std::string f = name;
    int modifier = 0;
    if (f.size() > 2 && f[1] == '-') {
        modifier = f[0] == 'S' ? 1 : f[0] == 'C' ? 2 : f[0] == 'A' ? 3 : -1;
        f = f.substr(2);
    }
    if (modifier >= 0 && f.size() >= 2 && f[0] == 'F') {
        const int n = std::stoi(f.substr(1));
        if (n >= 1 && n <= 10) {
            static constexpr uint8_t base[] = {0x3B, 0x54, 0x5E, 0x68};
            return word(static_cast<uint8_t>(base[modifier] + n - 1), 0);
        }
        if (n == 11 || n == 12) {
            static constexpr uint8_t base[] = {0x85, 0x87, 0x89, 0x8B};
            return word(static_cast<uint8_t>(base[modifier] + n - 11), 0);
        }
    }
    if (name.size() == 6 && name.compare(0, 2, "0x") == 0)
        return static_cast<uint16_t>(std::stoul(name.substr(2), nullptr, 16));
    throw std::invalid_argument("unknown key name <" + name + ">");
}

}  // namespace

std::vector<SimKey> keys(std::string_view keyString, bool typedAhead) {
    std::vector<SimKey> out;
    for (std::size_t i = 0; i < keyString.size(); ++i) {
        const uint8_t ch = static_cast<uint8_t>(keyString[i]);
        if (ch == '<') {
            const std::size_t close = keyString.find('>', i + 2);  // C-> would need <C->>: not a key
            if (close == std::string_view::npos) throw std::invalid_argument("unclosed <");
            out.push_back(SimKey{namedKey(std::string(keyString.substr(i + 1, close - i - 1))), typedAhead});
            i = close;
        } else {
            out.push_back(SimKey{word(ch < 128 ? bios::usScanCode(ch) : 0, ch), typedAhead});
        }
    }
    return out;
}

bool SimKeyboard::frontWaiting() const {
    return !keys.empty() && (keys.front().typedAhead || arrived_);
}

bool SimKeyboard::keyWaiting(bool) {
    if (frontWaiting()) return true;
    if (++emptyPolls_ <= pollsBeforeArrival) return false;
    if (keys.empty()) throw KeysExhausted();
    arrive();
    return true;
}

void SimKeyboard::arrive() {
    arrived_ = true;
    if (whileWaiting) whileWaiting();
}

uint16_t SimKeyboard::readKey(bool enhanced) {
    // BIOS 00h waits for the next key, so one not typed ahead arrives now.
    if (keys.empty()) throw KeysExhausted();
    if (!frontWaiting()) arrive();
    uint16_t code = keys.front().code;
    keys.pop_front();
    emptyPolls_ = 0;
    arrived_ = false;
    ++reads;
    // Function 00h hands the grey keys of an enhanced keyboard over as 00h.
    if (!enhanced && (code & 0xFF) == 0xE0 && (code >> 8) != 0) code &= 0xFF00;
    return code;
}

void SimKeyboard::discardWaiting() {
    while (frontWaiting()) {
        keys.pop_front();
        arrived_ = false;
    }
}

uint8_t SimKeyboard::keyboardStatusByte() { return statusByte; }
uint8_t SimKeyboard::machineModel() { return model; }

}  // namespace kestrin::sim
