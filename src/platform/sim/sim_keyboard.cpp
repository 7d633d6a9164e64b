/*
 * Turns key notation into queue entries and plays them back to a reader that polls or blocks. A
 * key not typed ahead becomes readable only once the reader has polled in vain or asks for it
 * outright, and the callback runs at that moment. The arrival flag speaks for the front key alone,
 * so removing a key clears it.
 */
#include "platform/sim/sim_keyboard.h"

#include <stdexcept>
#include <string>

#include "platform/bios_keys.h"

namespace kestrin::sim {

std::vector<SimKey> keys(std::string_view keyString, bool typedAhead) {
    std::vector<SimKey> out;
    bool paused = false;
    for (std::size_t i = 0; i < keyString.size();) {
        const bios::KeyToken t =
            bios::readKeyToken(keyString.data() + i, static_cast<unsigned>(keyString.size() - i));
        switch (t.kind) {
            case bios::KeyToken::key:
                // A pause affects only the next key: with typedAhead true, "a<Pause>bc" marks a
                // and c as typed ahead but not b.
                out.push_back(SimKey{t.word, typedAhead && !paused});
                paused = false;
                break;
            case bios::KeyToken::pause: paused = true; break;
            case bios::KeyToken::lineEnd: break;
            case bios::KeyToken::unknownName:
                throw std::invalid_argument("unknown key name " +
                                            std::string(keyString.substr(i, t.length)));
            case bios::KeyToken::unclosed:
                throw std::invalid_argument("unclosed < in " + std::string(keyString));
        }
        i += t.length;
    }
    return out;
}

bool SimKeyboard::frontWaiting() const {
    return !keys.empty() && (keys.front().typedAhead || arrived_);
}

bool SimKeyboard::keyWaiting(bool) {
    if (frontWaiting()) return true;
    // With a limit of 2, two polls find nothing and the third makes the key arrive, or throws if
    // none is left.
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
        // Without this, the flag would carry over to the next key and drop keys still to come.
        arrived_ = false;
    }
}

uint8_t SimKeyboard::keyboardStatusByte() {
    return statusByte;
}
uint8_t SimKeyboard::machineModel() {
    return model;
}

}  // namespace kestrin::sim
