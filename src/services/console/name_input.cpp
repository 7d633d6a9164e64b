#include "services/console/name_input.h"

#include "services/run.h"

namespace kestrin {

namespace {

constexpr bool isScanBlank(uint8_t b) { return b == ' ' || b == 9 || b == 10; }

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
    Console& console = run_.console;
    for (;;) {
        console.putText(prompt);
        console.putChar('?');
        console.putChar(' ');
        editLine();
        console.putChar(13);
        // The line end went to standard output; the display's cursor must
        // still leave the row of the echoed entry.
        if (console.outputRedirected() && !console.inputRedirected()) console.displayLineEnd();
        const ScannedItem scanned = scanTextItem(editor.line, editor.length);
        if (scanned.stop == editor.length) return scanned.item;
        console.putChar(13);
        for (const char* p = "Redo from start"; *p; ++p) console.putChar(static_cast<uint8_t>(*p));
        console.putChar(13);
    }
}

bool NameInput::keyboardEnhanced() {
    Keyboard& keyboard = run_.platform.keyboard;
    const uint8_t model = keyboard.machineModel();
    return (keyboard.keyboardStatusByte() & 0x10) != 0 && (model <= 0xFC || model == 0xFE);
}

Key NameInput::readKey() {
    if (run_.console.inputRedirected()) {
        uint8_t byte = 0;
        const DosResult r = run_.platform.stdio.readInputByte(byte);
        if (!r.ok() || r.value == 0) {
            moveToEndOfLine();
            run_.console.endEditing();
            run_.lifecycle.raiseFailure(failure::inputPastEndOfFile);
        }
        return keys::characterKey(byte, KeySource::redirected);
    }
    Keyboard& keyboard = run_.platform.keyboard;
    if (!keyboard.keyWaiting(enhanced_)) {
        run_.console.showCursor(editor.insertMode);
        // present() between polls: a display that is not memory-mapped
        // redraws there after a resize (nothing on a PC).
        while (!keyboard.keyWaiting(enhanced_)) run_.platform.video.present();
        run_.console.hideCursor();
    }
    return keys::keyboardKey(keyboard.readKey(enhanced_), enhanced_);
}

void NameInput::editLine() {
    Console& console = run_.console;
    editor.start();
    console.beginEditing();
    enhanced_ = console.inputRedirected() ? false : keyboardEnhanced();
    shownAt_ = 0;
    keepCursorInRow();  // "? " may have ended in the last column
    for (;;) {
        if (editor.pendingCount > 0 && !console.inputRedirected() &&
            !run_.platform.keyboard.keyWaiting(enhanced_))
            place(editor.placePending());
        const Key key = readKey();
        if (key.action == KeyAction::drop) continue;
        if (key.action == KeyAction::type) {
            if (!editor.addPending(key.character)) {
                place(editor.placePending());
                editor.addPending(key.character);
            }
            continue;
        }
        place(editor.placePending());
        if (keys::endsInsertMode(key.action)) editor.insertMode = false;
        switch (key.action) {
            case KeyAction::endEntry:
                finishEntry();
                return;
            case KeyAction::breakEntry:
                moveToEndOfLine();
                console.endEditing();
                run_.lifecycle.breakProgram();
            case KeyAction::backDelete:
                showChange(editor.backDelete());
                break;
            case KeyAction::deleteChar:
                showChange(editor.deleteChar());
                break;
            case KeyAction::cut:
                showChange(editor.cut());
                break;
            case KeyAction::eraseLine:
                showChange(editor.eraseLine());
                break;
            case KeyAction::tab:
                place(editor.tab());
                break;
            case KeyAction::left:
                editor.left();
                showChange(LineChange{});
                break;
            case KeyAction::right:
                editor.right();
                showChange(LineChange{});
                break;
            case KeyAction::wordLeft:
                editor.wordLeft();
                showChange(LineChange{});
                break;
            case KeyAction::wordRight:
                editor.wordRight();
                showChange(LineChange{});
                break;
            case KeyAction::home:
                editor.home();
                showChange(LineChange{});
                break;
            case KeyAction::end:
                editor.end();
                showChange(LineChange{});
                break;
            case KeyAction::toggleInsert:
                editor.insertMode = !editor.insertMode;
                break;
            case KeyAction::toggleBar:
                console.toggleFunctionKeyBar();
                break;
            case KeyAction::beep:
                beep();
                break;
            case KeyAction::nothing:
            case KeyAction::type:
            case KeyAction::drop:
                break;
        }
    }
}

// Enter: the cursor goes to the end of the line, a redirected standard output
// gets the whole line, and the line end that follows is made from where the
// cursor stood when Enter was pressed.
void NameInput::finishEntry() {
    Console& console = run_.console;
    const CursorPosition enterPressed = console.cursor();
    moveToEndOfLine();
    console.endEditing();
    if (console.outputRedirected())
        for (unsigned i = 0; i < editor.length; ++i) console.putChar(editor.line[i]);
    console.putCursorBack(enterPressed);
}

void NameInput::beep() { run_.platform.stdio.directOutput(7); }

void NameInput::place(const LineChange& change) {
    if (change.refused)
        beep();
    else if (change.contents)
        showChange(change);
}

bool NameInput::displayFollows() const {
    return !(run_.console.inputRedirected() && run_.console.outputRedirected());
}

// Back to the first changed place, the rest of the line shown again, blanks
// over what a shorter line no longer covers, then back to the position.
void NameInput::showChange(const LineChange& change) {
    if (!displayFollows()) return;
    if (change.contents) {
        moveDisplayTo(change.from);
        moveDisplayTo(editor.length > change.oldLength ? editor.length : change.oldLength);
    }
    moveDisplayTo(editor.position);
    keepCursorInRow();
}

// Left steps only move the cursor; right steps show the character under the
// cursor again (a blank past the end of the line).
void NameInput::moveDisplayTo(uint8_t index) {
    while (shownAt_ > index) {
        run_.console.stepBack();
        --shownAt_;
    }
    while (shownAt_ < index) {
        run_.console.putChar(shownAt_ < editor.length ? editor.line[shownAt_] : ' ');
        ++shownAt_;
    }
}

// The typing cursor never stays beyond the last column: the character under
// it is shown at column 1 of the next row and the cursor steps back onto it.
void NameInput::keepCursorInRow() {
    if (!displayFollows() || !run_.console.wrapPending()) return;
    run_.console.putChar(shownAt_ < editor.length ? editor.line[shownAt_] : ' ');
    run_.console.stepBack();
}

void NameInput::moveToEndOfLine() {
    if (!displayFollows()) return;
    moveDisplayTo(editor.length);
    keepCursorInRow();
}

}  // namespace kestrin
