#include "services/console/name_input.h"

#include <array>
#include <new>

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

namespace {

// An action's handler changes the line editor_ or the console's flags, and
// records in change what it changed on the line (nothing, as it comes in).
using ActionHandler = void (*)(NameInput&, LineChange& change, uint8_t character);
constexpr unsigned actionCount = static_cast<unsigned>(KeyAction::drop) + 1;

struct ActionTable {
    std::array<ActionHandler, actionCount> byAction{};
    bool complete = false;  // every action has its handler
};

}  // namespace

// What each key action does, in a table indexed by the action: an action
// left without a handler does not compile.
struct NameInput::Actions {
    static void type(NameInput& n, LineChange&, uint8_t character) {
        if (!n.editor_.addPending(character)) {
            n.place(n.editor_.placePending());
            n.editor_.addPending(character);
        }
    }
    static void endEntry(NameInput& n, LineChange&, uint8_t) { n.finishEntry(); }
    [[noreturn]] static void breakEntry(NameInput& n, LineChange&, uint8_t) {
        n.moveToEndOfLine();
        n.console_.endEditing();
        n.lifecycle_.breakProgram();
    }
    // The change is built in place: an assignment would go through a copy.
    template <LineChange (LineEditor::*op)()>
    static void edit(NameInput& n, LineChange& change, uint8_t) {
        ::new (static_cast<void*>(&change)) LineChange((n.editor_.*op)());
    }
    // Its blanks are placed as a group: one that does not fit beeps.
    static void tab(NameInput& n, LineChange&, uint8_t) { n.place(n.editor_.tab()); }
    template <void (LineEditor::*move)()>
    static void moveCursor(NameInput& n, LineChange&, uint8_t) {
        (n.editor_.*move)();
    }
    static void toggleInsert(NameInput& n, LineChange&, uint8_t) {
        n.editor_.insertMode = !n.editor_.insertMode;
    }
    static void toggleBar(NameInput& n, LineChange&, uint8_t) { n.console_.toggleFunctionKeyBar(); }
    static void beep(NameInput& n, LineChange&, uint8_t) { n.beep(); }
    static void nothing(NameInput&, LineChange&, uint8_t) {}

    static const ActionTable table;
};

// alignas: no 32-byte alignment, which the compiler gives a table this large
// and which only pads KESTRIN.COM.
alignas(ActionTable) constexpr ActionTable NameInput::Actions::table = [] {
    ActionTable t;
    bool given[actionCount] = {};
    auto set = [&](KeyAction a, ActionHandler h) {
        t.byAction[static_cast<unsigned>(a)] = h;
        given[static_cast<unsigned>(a)] = true;
    };
    set(KeyAction::type, type);
    set(KeyAction::endEntry, endEntry);
    set(KeyAction::backDelete, edit<&LineEditor::backDelete>);
    set(KeyAction::deleteChar, edit<&LineEditor::deleteChar>);
    set(KeyAction::left, moveCursor<&LineEditor::left>);
    set(KeyAction::right, moveCursor<&LineEditor::right>);
    set(KeyAction::wordLeft, moveCursor<&LineEditor::wordLeft>);
    set(KeyAction::wordRight, moveCursor<&LineEditor::wordRight>);
    set(KeyAction::home, moveCursor<&LineEditor::home>);
    set(KeyAction::end, moveCursor<&LineEditor::end>);
    set(KeyAction::cut, edit<&LineEditor::cut>);
    set(KeyAction::eraseLine, edit<&LineEditor::eraseLine>);
    set(KeyAction::toggleInsert, toggleInsert);
    set(KeyAction::tab, tab);
    set(KeyAction::toggleBar, toggleBar);
    set(KeyAction::nothing, nothing);
    set(KeyAction::breakEntry, breakEntry);
    set(KeyAction::beep, beep);
    set(KeyAction::drop, nothing);
    t.complete = true;
    for (bool g : given) t.complete = t.complete && g;
    return t;
}();

void NameInput::editLine() {
    static_assert(Actions::table.complete, "every key action needs a handler");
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
        LineChange change;
        Actions::table.byAction[static_cast<unsigned>(key.action)](*this, change, key.character);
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
