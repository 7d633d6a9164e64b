#pragma once
// Name input: the prompt, key reading, the line editor and the item scanner.
//
// Relies on the console's putChar, putText, the visible cursor and the
// operations it offers the line editor (editing on and off, a step back, a
// line end on the display, the cursor put back, the function-key bar, the
// redirection flags), on the keyboard's key-waiting test, key
// read and enhanced-keyboard bytes, on one-byte reads of standard input, and
// on direct console output for the beep.

#include <cstdint>

#include "services/console/keys.h"
#include "services/console/line_editor.h"
#include "text.h"

namespace kestrin {

class Run;

// The item taken from a typed line, and where the scan stopped: the entry is
// accepted only when that is the end of the line.
struct ScannedItem {
    Text item;
    uint8_t stop = 0;
};

ScannedItem scanTextItem(const uint8_t* line, uint8_t length);

class NameInput {
public:
    constexpr explicit NameInput(Run& run) : run_(run) {}

    Text promptForText(const Text& prompt);

    // The next key or redirected input byte, with its meaning.
    Key readKey();
    // Reads one entry into the editor.
    void editLine();
    // The entry being read, and how it is being edited.
    const LineEditor& lineEditor() const { return editor_; }

private:
    struct Actions;  // the handler of each key action

    bool keyboardEnhanced();
    bool displayFollows() const;
    void beep();
    void place(const LineChange& change);
    void showChange(const LineChange& change);
    void moveDisplayTo(uint8_t index);
    void keepCursorInRow();
    void moveToEndOfLine();
    void finishEntry();

    Run& run_;
    LineEditor editor_{};
    bool enhanced_ = false;
    uint8_t shownAt_ = 0;  // the line index the display's cursor stands on
};

}  // namespace kestrin
