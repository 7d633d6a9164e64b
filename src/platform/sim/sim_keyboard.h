#pragma once
// The simulated keyboard: a queue of BIOS key words. Each key says whether it
// was typed ahead (already waiting) or arrives only after the previous read,
// while the program waits for it.

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace kestrin::sim {

struct SimKey {
    uint16_t code;  // scan code high, character byte low; 0000h Ctrl-Break
    bool typedAhead = true;
};

// The program waits for a key and the test has none left: a real machine
// would wait forever, so the test ends here, loudly.
struct KeysExhausted : std::logic_error {
    KeysExhausted() : std::logic_error("the program waits for a key and the test gave no more") {}
};

// The keys of a key string such as "Ace<Left><Ins>x<Enter>" (the notation is
// in platform/bios_keys.h; KEYS reads the same under DOSBox). A key after
// <Pause> is not typed ahead even when the rest are. Throws
// std::invalid_argument for a name it does not know.
std::vector<SimKey> keys(std::string_view keyString, bool typedAhead);

class SimKeyboard final : public Keyboard {
public:
    // A key that is not typed ahead arrives once the program has polled this
    // many times in a row and found nothing: it is then in its wait loop.
    static constexpr int pollsBeforeArrival = 2;

    bool keyWaiting(bool enhanced) override;
    uint16_t readKey(bool enhanced) override;
    uint8_t keyboardStatusByte() override;
    uint8_t machineModel() override;

    void type(std::string_view keyString, bool typedAhead) {
        for (const SimKey& k : sim::keys(keyString, typedAhead)) keys.push_back(k);
    }
    // Discards the keys waiting in the buffer (DOS 0C00h and 0C07h): those
    // typed ahead and one that has arrived; keys still to come stay.
    void discardWaiting();

    std::deque<SimKey> keys;
    uint8_t statusByte = 0;
    uint8_t model = 0xFC;

    int reads = 0;  // keys read so far
    // Called when a key that was not typed ahead arrives, that is while the
    // program waits for it: a test looks at the screen and cursor there.
    std::function<void()> whileWaiting;

private:
    bool frontWaiting() const;
    void arrive();

    int emptyPolls_ = 0;
    bool arrived_ = false;
};

}  // namespace kestrin::sim
