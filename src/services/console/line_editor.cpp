/*
 * Edits one line of at most 255 bytes in memory and reports each change of its contents as a
 * LineChange, so the display can be redrawn from the first changed index. Typed characters gather
 * in a pending group and join the line only through placePending, so moves and deletions do not
 * see them until then. Position stays within 0 to length, and a zero byte follows the last
 * character after each change.
 */
#include "services/console/line_editor.h"

namespace kestrin {

void LineEditor::start() {
    length = 0;
    position = 0;
    line[0] = 0;
    insertMode = false;
    pendingCount = 0;
}

bool LineEditor::addPending(uint8_t character) {
    if (pendingCount == groupSize) return false;
    pending[pendingCount++] = character;
    return true;
}

// The count is cleared before placing, so a group that is refused is dropped, not kept for another
// try.
LineChange LineEditor::placePending() {
    const uint8_t n = pendingCount;
    pendingCount = 0;
    if (n == 0) return LineChange{};
    return placeGroup(pending, n);
}

LineChange LineEditor::placeGroup(const uint8_t* characters, uint8_t n) {
    LineChange change{true, false, position, length};
    const unsigned p = position;
    if (insertMode) {
        if (length + n > maxLength) return LineChange{false, true, position, length};
        // Runs from the end down, since the ranges overlap and an upward copy would overwrite
        // bytes not yet moved.
        for (unsigned i = length; i > p; --i) line[i - 1 + n] = line[i - 1];
        for (unsigned i = 0; i < n; ++i) line[p + i] = characters[i];
        length = static_cast<uint8_t>(length + n);
    } else {
        if (p + n > maxLength) return LineChange{false, true, position, length};
        for (unsigned i = 0; i < n; ++i) line[p + i] = characters[i];
        if (p + n > length) length = static_cast<uint8_t>(p + n);
    }
    line[length] = 0;
    position = static_cast<uint8_t>(p + n);
    return change;
}

// Needs index < length: on an empty line the decrement would wrap length to 255. Both callers
// check first.
LineChange LineEditor::removeAt(uint8_t index) {
    LineChange change{true, false, index, length};
    for (unsigned i = index; i < length; ++i) line[i] = line[i + 1];  // the zero follows
    --length;
    position = index;
    return change;
}

LineChange LineEditor::backDelete() {
    if (length == 0) return LineChange{};
    // At position 0 the character under the cursor goes instead.
    return removeAt(position > 0 ? static_cast<uint8_t>(position - 1) : 0);
}

LineChange LineEditor::deleteChar() {
    if (position == length) return LineChange{};
    return removeAt(position);
}

LineChange LineEditor::cut() {
    if (position == length) return LineChange{};
    LineChange change{true, false, position, length};
    length = position;
    line[length] = 0;
    return change;
}

LineChange LineEditor::eraseLine() {
    LineChange change{length > 0, false, 0, length};
    length = 0;
    position = 0;
    line[0] = 0;
    return change;
}

// Position 5 gives 3 blanks, position 8 gives 8. In overwrite mode these replace characters.
LineChange LineEditor::tab() {
    static constexpr uint8_t blanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    return placeGroup(blanks, static_cast<uint8_t>(8 - position % 8));
}

void LineEditor::left() {
    if (position > 0) --position;
}

void LineEditor::right() {
    if (position < length)
        ++position;
    else
        addPending(' ');
}

// In "ab, cd" from position 4, the first loop stops at 2 and the second at 0.
void LineEditor::wordLeft() {
    while (position > 0 && !isWordCharacter(line[position - 1])) --position;
    while (position > 0 && isWordCharacter(line[position - 1])) --position;
}

void LineEditor::wordRight() {
    while (position < length && isWordCharacter(line[position])) ++position;
    while (position < length && !isWordCharacter(line[position])) ++position;
}

}  // namespace kestrin
