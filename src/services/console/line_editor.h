#pragma once
// The line editor's state and its changes, kept apart from the display: each
// change returns what it touched, and the name input brings the screen up to
// date from that alone.

#include <cstdint>

namespace kestrin {

// What a change did to the line, for the display update.
struct LineChange {
    bool contents = false;  // the bytes from `from` on changed
    bool refused = false;   // a group did not fit: the line is as it was
    uint8_t from = 0;       // first index whose byte changed
    uint8_t oldLength = 0;  // the length before the change
};

struct LineEditor {
    static constexpr uint8_t maxLength = 255;
    static constexpr uint8_t groupSize = 16;

    uint8_t line[256] = {};  // the typed characters, a zero byte behind the last
    uint8_t length = 0;
    uint8_t position = 0;
    bool insertMode = false;
    uint8_t pending[groupSize] = {};
    uint8_t pendingCount = 0;

    // An empty line at position 0, overwrite mode, nothing pending.
    void start();

    // Adds a typed character to the pending group; false when it is full
    // (place it first).
    bool addPending(uint8_t character);
    LineChange placePending();
    // Places n characters at the position: in insert mode the rest moves
    // right, otherwise they replace what stands there. A group that would
    // take the line past 255 is refused whole.
    LineChange placeGroup(const uint8_t* characters, uint8_t n);

    LineChange backDelete();
    LineChange deleteChar();
    LineChange cut();
    LineChange eraseLine();
    // Tab places 1 to 8 blanks, up to the next multiple of 8.
    LineChange tab();

    void left();
    // At the end of the line a blank is typed instead (into the pending group).
    void right();
    void wordLeft();
    void wordRight();
    void home() { position = 0; }
    void end() { position = length; }

private:
    LineChange removeAt(uint8_t index);
};

// Digits and the letters A to Z and a to z.
constexpr bool isWordCharacter(uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

}  // namespace kestrin
