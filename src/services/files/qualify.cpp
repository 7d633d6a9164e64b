/*
 * A typed name is built up into a full path with drive and directory, one component at a time. The
 * start comes from the name itself or from the current drive and directory; then each component is
 * shaped and appended, skipped, or used to cut the path back. This is work on text: whether the
 * directories exist is not checked. Every round relies on the path so far ending in a separator.
 */
#include "services/files/qualify.h"

#include "platform/file_system.h"

namespace kestrin {

namespace {

constexpr bool isSeparator(uint8_t c) {
    return c == '\\' || c == '/';
}

}  // namespace

// The output is complete only when the outcome is ok; a refusal can leave part of a path in the
// bytes, with the length not set.
QualifyOutcome applyNameRules(const Text& name, FileSystem& files, QualifiedName& out) {
    char* buf = out.bytes;
    std::size_t len = 0;
    std::size_t pos = 0;

    uint8_t drive;  // the letter
    if (name.length() >= 2 && name[1] == ':') {
        drive = asciiUpper(name[0]);
        pos = 2;
    } else {
        drive = static_cast<uint8_t>('A' + files.currentDrive());
    }
    buf[len++] = static_cast<char>(drive);
    buf[len++] = ':';

    // An empty rest, as in "C:", also takes the current directory; testing for it first keeps
    // name[pos] within the name.
    if (pos == name.length() || !isSeparator(name[pos])) {
        char directory[64] = {};
        // DOS counts drives from 1 here, so 'C' gives 3; 0 would mean the default drive.
        const DosResult r =
            files.currentDirectory(static_cast<uint8_t>(drive - 'A' + 1), directory);
        if (!r.ok()) return QualifyOutcome::deviceUnavailable;
        buf[len++] = '\\';
        for (std::size_t i = 0; i < sizeof directory - 1 && directory[i] != 0; ++i)
            buf[len++] = directory[i];
        // In the root the directory is empty and the path already ends in its separator, so a
        // second one is not added.
        if (buf[len - 1] != '\\') buf[len++] = '\\';
    } else {
        buf[len++] = static_cast<char>(name[pos++]);  // the root's separator, as typed
    }
    // Here the buffer is "X:", a separator, and whole components each ended by one.

    bool lastIsWildcard = false;
    for (;;) {
        // After a trailing separator pos equals the length, and one last round shapes an empty
        // component.
        std::size_t end = pos;
        while (end < name.length() && !isSeparator(name[end])) ++end;
        const bool separatorFollows = end < name.length();
        const ComponentShape shape = shapeComponent(name.data() + pos, end - pos);
        using Kind = ComponentShape::Kind;
        switch (shape.kind) {
            case Kind::refused: return QualifyOutcome::badFileName;
            case Kind::dot:
                // Removed with its separator.
                if (len + 1 > QualifiedName::limit) return QualifyOutcome::badFileName;
                lastIsWildcard = false;
                break;
            case Kind::dotDot: {
                if (len + 2 > QualifiedName::limit) return QualifyOutcome::badFileName;
                if (len <= 3) return QualifyOutcome::badFileName;  // above the root
                // "C:\A\B\" has length 7: cut goes from 6 to 5, where the byte before it is a
                // separator, leaving "C:\A\".
                std::size_t cut = len - 1;  // the separator that ends the component before
                while (cut > 2 && !isSeparator(static_cast<uint8_t>(buf[cut - 1]))) --cut;
                len = cut;
                lastIsWildcard = false;
                break;
            }
            case Kind::name:
                // The separator is counted in before anything is copied, so a component goes in
                // whole or not at all.
                if (len + shape.length + (separatorFollows ? 1 : 0) > QualifiedName::limit)
                    return QualifyOutcome::badFileName;
                for (uint8_t i = 0; i < shape.length; ++i) buf[len++] = shape.bytes[i];
                if (separatorFollows) buf[len++] = static_cast<char>(name[end]);
                // Each component sets this anew, so after the loop it speaks for the last one
                // alone.
                lastIsWildcard = shape.wildcard && !separatorFollows;
                break;
        }
        if (!separatorFollows) break;
        pos = end + 1;
    }
    if (lastIsWildcard) return QualifyOutcome::badFileName;
    for (std::size_t i = len; i < sizeof out.bytes; ++i) buf[i] = 0;  // a zero ends the name
    out.length = static_cast<uint8_t>(len);
    return QualifyOutcome::ok;
}

}  // namespace kestrin
