#include "services/console/name_input.h"

namespace kestrin {

namespace {

constexpr bool isScanBlank(uint8_t b) {
    return b == ' ' || b == 9 || b == 10;
}

}  // namespace

ScannedItem scanTextItem(const uint8_t* line, uint8_t length) {
    unsigned i = 0;
    while (i < length && isScanBlank(line[i])) ++i;
    ScannedItem result;
    if (i < length && line[i] == '"') {
        const unsigned first = ++i;
        while (i < length && line[i] != '"') ++i;
        result.item = Text(line + first, i - first);
        if (i < length) {  // the closing quote
            ++i;
            while (i < length && isScanBlank(line[i])) ++i;
        }
    } else {
        const unsigned first = i;
        while (i < length && line[i] != ',') ++i;
        unsigned last = i;
        while (last > first && line[last - 1] == ' ') --last;
        result.item = Text(line + first, last - first);
    }
    result.stop = static_cast<uint8_t>(i);
    return result;
}

Text NameInput::promptForText(const Text& prompt) {
    for (;;) {
        console_.putText(prompt);
        console_.putChar('?');
        console_.putChar(' ');
        editLine();
        console_.putChar(13);
        // The line end went to standard output; the display's cursor must
        // still leave the row of the echoed entry.
        if (console_.outputRedirected() && !console_.inputRedirected()) console_.displayLineEnd();
        const ScannedItem scanned = scanTextItem(editor_.line, editor_.length);
        if (scanned.stop == editor_.length) return scanned.item;
        console_.putChar(13);
        for (const char* p = "Redo from start"; *p; ++p) console_.putChar(static_cast<uint8_t>(*p));
        console_.putChar(13);
    }
}

bool NameInput::keyboardEnhanced() {
    const uint8_t model = keyboard_.machineModel();
    return (keyboard_.keyboardStatusByte() & 0x10) != 0 && (model <= 0xFC || model == 0xFE);
}

Key NameInput::readKey() {
    if (console_.inputRedirected()) {
        uint8_t byte = 0;
        const DosResult r = stdio_.readInputByte(byte);
        if (!r.ok() || r.value == 0) {
            moveToEndOfLine();
            console_.endEditing();
            lifecycle_.raiseFailure(failure::inputPastEndOfFile);
        }
        return keys::characterKey(byte, KeySource::redirected);
    }
    if (!keyboard_.keyWaiting(enhanced_)) {
        console_.showCursor(editor_.insertMode);
        // present() between polls: a display that is not memory-mapped
        // redraws there after a resize (nothing on a PC).
        while (!keyboard_.keyWaiting(enhanced_)) video_.present();
        console_.hideCursor();
    }
    return keys::keyboardKey(keyboard_.readKey(enhanced_), enhanced_);
}

// What a key does: it changes the line editor or the console's flags, and
// the change says what changed on the line (nothing, for most keys).
LineChange NameInput::act(const Key& key) {
    switch (key.action) {
        case KeyAction::type:
            if (!editor_.addPending(key.character)) {
                place(editor_.placePending());
                editor_.addPending(key.character);
            }
            break;
        case KeyAction::endEntry: finishEntry(); break;
        case KeyAction::backDelete: return editor_.backDelete();
        case KeyAction::deleteChar: return editor_.deleteChar();
        case KeyAction::left: editor_.left(); break;
        case KeyAction::right: editor_.right(); break;
        case KeyAction::wordLeft: editor_.wordLeft(); break;
        case KeyAction::wordRight: editor_.wordRight(); break;
        case KeyAction::home: editor_.home(); break;
        case KeyAction::end: editor_.end(); break;
        case KeyAction::cut: return editor_.cut();
        case KeyAction::eraseLine: return editor_.eraseLine();
        case KeyAction::toggleInsert: editor_.insertMode = !editor_.insertMode; break;
        // Its blanks are placed as a group: one that does not fit beeps.
        case KeyAction::tab: place(editor_.tab()); break;
        case KeyAction::toggleBar: console_.toggleFunctionKeyBar(); break;
        case KeyAction::nothing:
        case KeyAction::drop: break;
        case KeyAction::beep: beep(); break;
        case KeyAction::breakEntry:
            moveToEndOfLine();
            console_.endEditing();
            lifecycle_.breakProgram();
    }
    return LineChange{};
}

void NameInput::editLine() {
    editor_.start();
    console_.beginEditing();
    enhanced_ = console_.inputRedirected() ? false : keyboardEnhanced();
    shownAt_ = 0;
    keepCursorInRow();  // "? " may have ended in the last column
    for (;;) {
        if (editor_.pendingCount > 0 && !console_.inputRedirected() &&
            !keyboard_.keyWaiting(enhanced_))
            place(editor_.placePending());
        const Key key = readKey();
        // A typed character joins the group, and a dropped key is as if none
        // had come; any other key has the group placed before it acts.
        if (key.action != KeyAction::type && key.action != KeyAction::drop) {
            place(editor_.placePending());
            if (keys::endsInsertMode(key.action)) editor_.insertMode = false;
        }
        const LineChange change = act(key);
        if (key.action == KeyAction::endEntry) return;
        // The display follows the change and the position; when neither moved
        // (a typed character waits in the group, a toggle, a beep), this
        // shows nothing.
        showChange(change);
    }
}

// Enter: the cursor goes to the end of the line, a redirected standard output
// gets the whole line, and the line end that follows is made from where the
// cursor stood when Enter was pressed.
void NameInput::finishEntry() {
    const CursorPosition enterPressed = console_.cursor();
    moveToEndOfLine();
    console_.endEditing();
    if (console_.outputRedirected())
        for (unsigned i = 0; i < editor_.length; ++i) console_.putChar(editor_.line[i]);
    console_.putCursorBack(enterPressed);
}

void NameInput::beep() {
    stdio_.directOutput(7);
}

void NameInput::place(const LineChange& change) {
    if (change.refused)
        beep();
    else if (change.contents)
        showChange(change);
}

bool NameInput::displayFollows() const {
    return !(console_.inputRedirected() && console_.outputRedirected());
}

// Back to the first changed place, the rest of the line shown again, blanks
// over what a shorter line no longer covers, then back to the position.
void NameInput::showChange(const LineChange& change) {
    if (!displayFollows()) return;
    if (change.contents) {
        moveDisplayTo(change.from);
        moveDisplayTo(editor_.length > change.oldLength ? editor_.length : change.oldLength);
    }
    moveDisplayTo(editor_.position);
    keepCursorInRow();
}

// Left steps only move the cursor; right steps show the character under the
// cursor again (a blank past the end of the line).
void NameInput::moveDisplayTo(uint8_t index) {
    while (shownAt_ > index) {
        console_.stepBack();
        --shownAt_;
    }
    while (shownAt_ < index) {
        console_.putChar(shownAt_ < editor_.length ? editor_.line[shownAt_] : ' ');
        ++shownAt_;
    }
}

// The typing cursor never stays beyond the last column: the character under
// it is shown at column 1 of the next row and the cursor steps back onto it.
void NameInput::keepCursorInRow() {
    if (!displayFollows() || !console_.wrapPending()) return;
    console_.putChar(shownAt_ < editor_.length ? editor_.line[shownAt_] : ' ');
    console_.stepBack();
}

void NameInput::moveToEndOfLine() {
    if (!displayFollows()) return;
    moveDisplayTo(editor_.length);
    keepCursorInRow();
}

}  // namespace kestrin
