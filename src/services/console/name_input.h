#pragma once
// Name input: the prompt, key reading, the line editor and the item scanner.

#include <cstdint>

#include "platform/keyboard.h"
#include "platform/standard_io.h"
#include "platform/video.h"
#include "services/console/console.h"
#include "services/console/keys.h"
#include "services/console/line_editor.h"
#include "services/lifecycle/lifecycle.h"
#include "text.h"

namespace kestrin {

// The item taken from a typed line, and where the scan stopped: the entry is
// accepted only when that is the end of the line.
struct ScannedItem {
    Text item;
    uint8_t stop = 0;
};

ScannedItem scanTextItem(const uint8_t* line, uint8_t length);

class NameInput {
public:
    // Standard input when it is redirected; the lifecycle for an end of
    // that input and for a break; the video to present while a key is awaited.
    constexpr NameInput(Console& console, Lifecycle& lifecycle, Keyboard& keyboard,
                        StandardIo& stdio, Video& video)
        : console_(console),
          lifecycle_(lifecycle),
          keyboard_(keyboard),
          stdio_(stdio),
          video_(video) {}
    NameInput(const NameInput&) = delete;
    NameInput& operator=(const NameInput&) = delete;

    Text promptForText(const Text& prompt);

    // The next key or redirected input byte, with its meaning.
    Key readKey();
    // Reads one entry into the editor.
    void editLine();
    // The entry being read, and how it is being edited.
    const LineEditor& lineEditor() const { return editor_; }

private:
    LineChange act(const Key& key);
    bool keyboardEnhanced();
    bool displayFollows() const;
    void beep();
    void place(const LineChange& change);
    void showChange(const LineChange& change);
    void moveDisplayTo(uint8_t index);
    void keepCursorInRow();
    void moveToEndOfLine();
    void finishEntry();

    Console& console_;
    Lifecycle& lifecycle_;
    Keyboard& keyboard_;
    StandardIo& stdio_;
    Video& video_;
    LineEditor editor_{};
    bool enhanced_ = false;
    uint8_t shownAt_ = 0;  // the line index the display's cursor stands on
};

}  // namespace kestrin
