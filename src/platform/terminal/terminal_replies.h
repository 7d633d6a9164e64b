#pragma once
// What the terminal says of its own settings, so that the end puts them
// back as they were: asked once at start, ahead of everything the program
// changes, and ended by a question that every terminal answers (primary
// device attributes), whose answer ends the wait.
//
//   asked     CSI ? 1036 $ p          DECRQM: Alt sends Esc (xterm's metaSendsEscape)
//             ESC P $ q SP q ESC \    DECRQSS: the cursor style (CSI Ps SP q)
//             CSI c                   primary device attributes
//   replies   CSI ? 1036 ; Ps $ y     Ps 0 no such mode, 1 set, 2 reset,
//                                     3 always set, 4 always reset
//             ESC P 1 $ r Ps SP q ESC \   the style; ESC P 0 $ r ESC \: cannot say
//             CSI ? ... c             the attributes: nothing more will come
//
// No key begins as a reply does (a key's CSI has no private marker, and
// Alt-P is ESC P alone or with a character that is not 0 or 1 and $ r), so
// replies are told apart from keys typed ahead among them. A reply that
// stops short is dropped when the wait for its rest ends.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrin::terminal {

class TerminalReplies {
public:
    static constexpr char questions[] = "\x1b[?1036$p\x1bP$q q\x1b\\\x1b[c";
    /// How long the start waits for the last reply: a terminal that answers
    /// nothing costs no more.
    static constexpr int waitLimitMs = 100;

    enum class Scan : uint8_t {
        reply,       // consumed bytes were a reply (or a reply cut off: dropped)
        none,        // the bytes do not begin a reply
        incomplete,  // the bytes so far begin one: wait for more
    };
    struct Scanned {
        Scan status = Scan::none;
        std::size_t consumed = 0;
    };

    /// Takes the reply at the start of bytes, if one is there. timedOut: no
    /// more bytes will come soon, so a beginning is resolved now.
    Scanned take(const uint8_t* bytes, std::size_t count, bool timedOut);

    /// The last reply has come: none is looked for any more.
    bool complete() const { return complete_; }
    /// DECRQM's Ps for mode 1036, -1 when not said.
    int altMode() const { return altMode_; }
    /// The cursor style (DECSCUSR's Ps) the terminal had, -1 when not said.
    int cursorStyle() const { return cursorStyle_; }
    /// Grows whenever a reply changes what is known.
    unsigned changes() const { return changes_; }

    /// The bytes that give mode 1036 back as the terminal had it: l where it
    /// was reset, nothing where it was set or cannot change, and where the
    /// terminal did not say, the value saved at start (XTRESTORE).
    std::string restoreSequence() const;

    /// Bytes that came while the start waited and are no replies: keys typed
    /// ahead, for the keyboard, in their order.
    void keep(const uint8_t* bytes, std::size_t count) {
        kept_.append(reinterpret_cast<const char*>(bytes), count);
    }
    /// Moves up to room kept bytes to out; returns how many.
    std::size_t takeKept(uint8_t* out, std::size_t room);

private:
    Scanned controlSequence(const uint8_t* bytes, std::size_t count, bool timedOut);
    Scanned deviceControl(const uint8_t* bytes, std::size_t count, bool timedOut);

    bool complete_ = false;
    int altMode_ = -1;
    int cursorStyle_ = -1;
    unsigned changes_ = 0;
    std::string kept_;
};

}  // namespace kestrin::terminal
