// The POSIX key decoder: terminal bytes to BIOS key words, as a table; and
// the keyboard reading them from a pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "../support/sim_console.h"
#include "platform/posix/posix_keyboard.h"
#include "platform/posix/posix_signals.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_replies.h"

namespace kestrin::posix {
namespace {

using terminal::Decoded;
using terminal::decodeKey;
using terminal::DecodeStatus;

// Decodes a whole byte string the way the keyboard does at the end of its
// Esc timeout; keys as "4B00", dropped bytes as "-".
std::string decodeAll(const std::string& bytes, bool timedOut = true) {
    // Walks the string key by key, giving decodeKey what is left each time and moving on by the
    // bytes it consumed. A key or a drop must therefore consume at least one byte, or the loop
    // would not end.
    std::string out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const Decoded d = decodeKey(reinterpret_cast<const uint8_t*>(bytes.data()) + at,
                                    bytes.size() - at, timedOut);
        // The space goes in before the status is looked at, so an unfinished tail is set off as
        // well: "a" followed by an open sequence reads "1E61 ...".
        if (!out.empty()) out += ' ';
        // Nothing more can be decoded once the rest is incomplete, so the walk ends here and the
        // dots mark the spot.
        if (d.status == DecodeStatus::incomplete) return out + "...";
        if (d.status == DecodeStatus::key) {
            char buf[8];
            snprintf(buf, sizeof buf, "%04X", d.key);
            out += buf;
        } else {
            out += '-';
        }
        at += d.consumed;
    }
    return out;
}

// The last number in a sequence can carry the modifier: ESC [ 1 ; 5 D is Ctrl-Left and gives 7300,
// while a 2 for Shift on the same arrow leaves it at 4B00. Bad input costs as little as possible:
// in C3 followed by x the C3 is dropped and x still arrives as 2D78.
TEST(PosixKeyDecoder, Table) {
    struct Case {
        const char* what;
        // Held as a std::string with a length because one case is a single zero byte, which a
        // plain literal would turn into an empty string. Some literals are split after \x1b since
        // a hex escape swallows any hex digits that follow, so "\x1ba" would be one character.
        std::string bytes;
        const char* keys;
    } cases[] = {
        {"letters", "aZ1 ", "1E61 2C5A 0231 3920"},
        {"Enter, Tab", "\r\t", "1C0D 0F09"},
        {"erase key and Ctrl-H", "\x7f\x08", "0E08 0E08"},
        {"Ctrl-Space is Ctrl-2", std::string("\0", 1), "0300"},
        {"Ctrl-C, Ctrl-T, Ctrl-J", "\x03\x14\n", "2E03 1414 240A"},
        {"Ctrl with \\ ] ^ _", "\x1c\x1d\x1e\x1f", "2B1C 1B1D 071E 0C1F"},
        {"lone Esc", "\x1b", "011B"},
        {"Esc twice", "\x1b\x1b", "011B 011B"},
        {"xterm arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", "4800 5000 4D00 4B00"},
        {"application arrows", "\x1bOA\x1bOD", "4800 4B00"},
        {"xterm Home End", "\x1b[H\x1b[F\x1bOH\x1bOF", "4700 4F00 4700 4F00"},
        {"VT220 Home Ins Del End PgUp PgDn", "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
         "4700 5200 5300 4F00 4900 5100"},
        {"rxvt Home End", "\x1b[7~\x1b[8~", "4700 4F00"},
        {"xterm Ctrl arrows", "\x1b[1;5D\x1b[1;5C", "7300 7400"},
        {"xterm Ctrl End Home PgUp PgDn", "\x1b[1;5F\x1b[1;5H\x1b[5;5~\x1b[6;5~",
         "7500 7700 8400 7600"},
        {"rxvt Ctrl arrows", "\x1bOd\x1bOc", "7300 7400"},
        {"rxvt Ctrl Home End PgUp PgDn", "\x1b[7^\x1b[8^\x1b[5^\x1b[6^", "7700 7500 8400 7600"},
        {"rxvt Shift arrows are arrows", "\x1b[d\x1b[2$", "4B00 5200"},
        {"Shift with grey keys changes nothing", "\x1b[1;2D\x1b[3;2~", "4B00 5300"},
        {"F1 to F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", "3B00 3C00 3D00 3E00"},
        {"F1 to F5 VT220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", "3B00 3C00 3D00 3E00 3F00"},
        {"F6 to F12", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
         "4000 4100 4200 4300 4400 8500 8600"},
        {"Linux console F1 to F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
         "3B00 3C00 3D00 3E00 3F00"},
        {"Shift F1 F5 F12 (xterm)", "\x1b[1;2P\x1b[15;2~\x1b[24;2~", "5400 5800 8800"},
        {"Ctrl F1 F10 F11", "\x1b[1;5P\x1b[21;5~\x1b[23;5~", "5E00 6700 8900"},
        {"Alt F1 F10 F12", "\x1b[1;3P\x1b[21;3~\x1b[24;3~", "6800 7100 8C00"},
        {"old xterm Ctrl-F1", "\x1bO5P", "5E00"},
        {"rxvt Shift-F3 F10, Ctrl-F1, Shift-F12", "\x1b[25~\x1b[34~\x1b[11^\x1b[24$",
         "5600 5D00 5E00 8800"},
        {"Shift-Tab", "\x1b[Z", "0F00"},
        {"Alt letters and digits",
         "\x1b"
         "a\x1bZ\x1b"
         "1\x1b"
         "0\x1b-\x1b=",
         "1E00 2C00 7800 8100 8200 8300"},
        {"Alt-O after the timeout", "\x1bO", "1800"},
        {"Alt with an arrow (ESC prefix)", "\x1b\x1b[D", "9B00"},
        {"keypad application keys", "\x1bOM\x1bOp\x1bOk", "1C0D 0B30 0D2B"},
        {"unknown CSI dropped whole", "\x1b[99~x\x1b[?1;2cy\x1b[1;2;3;4;5;6Qz",
         "- 2D78 - 1579 - 2C7A"},
        {"unknown final dropped", "\x1b[E\x1b[5Gq", "- - 1071"},
        {"Alt with punctuation dropped", "\x1b.\x1b\x7f", "- -"},
        {"cut-off CSI dropped at the timeout", "\x1b[1;5", "-"},
        {"a sequence broken by a control byte", "\x1b[1\r", "- 1C0D"},
        {"UTF-8 in CP437", "\xc3\xa9\xce\xb1\xe2\x89\xa1\xc2\xa0", "0082 00E0 00F0 00FF"},
        {"UTF-8 outside CP437 dropped", "\xe2\x82\xac\xf0\x9f\x98\x80x", "- - 2D78"},
        {"control glyphs are not keys", "\xe2\x99\xa5\xe2\x97\x98\xe2\x8c\x82",
         "- - -"},  // U+2665 U+25D8 U+2302
        {"broken and overlong UTF-8 dropped", "\x80\xc3x\xc1\xa9\xe0\x82\xa9", "- - 2D78 - - -"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.what;
}

// Each prefix could still grow into a longer key, so without a timeout the decoder must ask for
// more. Two Esc bytes may open Alt with an arrow, and become two Esc keys only when the timeout
// has passed; E2 89 is the start of a three-byte character.
TEST(PosixKeyDecoder, WaitsForTheRestBeforeTheTimeout) {
    const char* prefixes[] = {"\x1b",   "\x1b[",    "\x1b[1;",  "\x1bO",
                              "\x1b[[", "\x1b\x1b", "\xe2\x89", "\xc3"};
    for (const char* p : prefixes) EXPECT_EQ(decodeAll(p, false), "...") << p;
    // A finished key ahead of an open sequence is given out at once and not held up by it.
    EXPECT_EQ(decodeAll("a\x1b[", false), "1E61 ...");
}

// The word 0000 means Ctrl-Break to the program, so no single typed byte may decode to it. The
// zero byte is the tempting one, and it becomes 0300 instead.
TEST(PosixKeyDecoder, NoByteGivesTheBreakWord) {
    for (int b = 0; b < 256; ++b) {
        const uint8_t byte = static_cast<uint8_t>(b);
        // Decoded as timed out so that Esc, too, gives a final answer instead of waiting.
        const Decoded d = decodeKey(&byte, 1, true);
        EXPECT_FALSE(d.status == DecodeStatus::key && d.key == 0) << b;
    }
}

// A pseudo-terminal whose slave side is in raw mode, as the program sets it.
class Pty {
public:
    Pty() {
        // On failure both descriptors keep their -1, which is why each test asserts that slave is
        // valid before using it.
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
        termios t{};
        tcgetattr(slave, &t);
        // Without raw mode the terminal driver would hold bytes back until a line end, turn
        // Enter's \r into \n and make a signal of Ctrl-C, so the keyboard would not see what was
        // sent.
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    ~Pty() {
        // The check matters because a test may close the master itself to hang up, and then sets
        // it to -1 so that it is not closed twice.
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    void send(const std::string& bytes) const {
        // An ASSERT returns from the function it stands in, so a short write marks the test as
        // failed but the caller carries on.
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The master is the terminal's end, where the tests write; the keyboard under test reads from
    // the slave.
    int master = -1;
    int slave = -1;
};

TEST(PosixKeyboard, ReadsKeysFromAPty) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    PosixKeyboard kb(pty.slave);
    EXPECT_EQ(kb.keyboardStatusByte(), 0);  // never enhanced
    // With no byte there, the poll answers false at once instead of blocking.
    EXPECT_FALSE(kb.keyWaiting(false));
    pty.send("A\x1b[1;5D\xc3\xa9\x7f");
    // Gives the bytes time to pass through the pseudo-terminal, as the poll that follows does not
    // wait for them.
    usleep(20000);
    EXPECT_TRUE(kb.keyWaiting(false));
    EXPECT_EQ(kb.readKey(false), 0x1E41);
    EXPECT_EQ(kb.readKey(false), 0x7300);
    // The two bytes C3 A9 arrive as one key, the CP437 character 82, with scan code 0 because no
    // key position is known for it.
    EXPECT_EQ(kb.readKey(false), 0x0082);
    EXPECT_EQ(kb.readKey(false), 0x0E08);
    EXPECT_FALSE(kb.keyWaiting(false));
}

// ESCDELAY as curses programs read it: milliseconds, capped; anything else
// keeps the default.
TEST(PosixKeyboard, EscDelayFromTheEnvironment) {
    // The whole value must be digits, so "10ms" and " 10" fall back to 50. A number too big for
    // any integer type is still a number, so it is capped at 10000 and does not fall back.
    const struct {
        const char* value;
        int ms;
    } cases[] = {{nullptr, 50},    {"", 50},         {"0", 0},
                 {"25", 25},       {"1000", 1000},   {"abc", 50},
                 {"-5", 50},       {"10ms", 50},     {" 10", 50},
                 {"10000", 10000}, {"10001", 10000}, {"99999999999999999999", 10000}};
    for (const auto& c : cases)
        EXPECT_EQ(PosixKeyboard::escapeTimeout(c.value), c.ms) << (c.value ? c.value : "unset");
    terminal::TerminalReplies replies;
    ::setenv("ESCDELAY", "300", 1);
    // The variable is read when the keyboard is built, so a new one is made after each change to
    // the environment.
    EXPECT_EQ(PosixKeyboard(replies).escapeTimeoutMs(), 300);
    ::unsetenv("ESCDELAY");
    // The variable is unset by now, which also keeps the 300 from reaching tests that run later in
    // the same process.
    EXPECT_EQ(PosixKeyboard(replies).escapeTimeoutMs(), PosixKeyboard::defaultEscapeTimeoutMs);
}

TEST(PosixKeyboard, LoneEscResolvesAfterTheTimeout) {
    // The second value differs from the default, which proves that the constructor's argument is
    // used.
    for (int timeout : {PosixKeyboard::defaultEscapeTimeoutMs, 250}) {
        Pty pty;
        ASSERT_GE(pty.slave, 0);
        PosixKeyboard kb(pty.slave, timeout);
        pty.send("\x1b");
        usleep(5000);
        // The clock starts after the Esc was sent and has had 5 ms to arrive, so part of the
        // timeout may already be gone. The check below allows 10 ms for that, and sets no upper
        // limit because a busy machine may wake late.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(kb.readKey(false), 0x011B);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(timeout - 10));  // the wait given, not less
    }
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    PosixKeyboard kb(pty.slave);
    // A sequence split across two writes inside the timeout is still one key.
    pty.send("\x1b[");
    // The rest is written from a second thread because readKey blocks on this one. The 10 ms gap
    // is well inside the default timeout of 50, so the halves join into PgDn, 5100.
    std::thread rest([&] {
        usleep(10000);
        pty.send("6~");
    });
    EXPECT_EQ(kb.readKey(false), 0x5100);
    // The thread uses pty by reference, so it must have ended before pty is destroyed; a
    // std::thread destroyed unjoined would also end the whole program.
    rest.join();
}

TEST(PosixKeyboard, BreakFlagAndHangUpGiveCtrlBreak) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    PosixKeyboard kb(pty.slave);
    // The flag is set by hand, with no signal sent. Polling reports a key but leaves the flag for
    // readKey, which returns Ctrl-Break once and clears it, so the x sent next is read as usual.
    breakRequested = 1;
    EXPECT_TRUE(kb.keyWaiting(false));
    EXPECT_EQ(kb.readKey(false), 0x0000);
    EXPECT_EQ(breakRequested, 0);
    pty.send("x");
    EXPECT_EQ(kb.readKey(false), 0x2D78);
    close(pty.master);  // the terminal hangs up
    // Keeps the destructor from closing the same number again, which by then could belong to
    // another open file.
    pty.master = -1;
    EXPECT_TRUE(kb.keyWaiting(false));
    EXPECT_EQ(kb.readKey(false), 0x0000);
    // No terminal at all is treated like a hang-up: both calls answer at once, so a program
    // waiting for a key is told to stop and does not hang.
    PosixKeyboard none(-1);
    EXPECT_TRUE(none.keyWaiting(false));
    EXPECT_EQ(none.readKey(false), 0x0000);
}

// The name prompt on the sim's display, once with the sim's keys and once
// with a terminal's bytes read through a pseudo-terminal: the same line and
// the same screen.
struct PromptRun {
    // With no keyboard given, the sim's own is used. One that is passed in must outlive this
    // object, since the prompt reads from it.
    explicit PromptRun(Keyboard* keyboard = nullptr)
        : platform{pc.files, pc.stdio, pc.display, keyboard ? *keyboard : pc.keyboard, pc.process} {
    }
    // Both runs go through these same steps before the prompt, so any difference in line, screen
    // or output comes from the keyboard alone.
    std::string enter() {
        run->console.setUpConsole();
        run->console.testRedirection();
        run->console.clearScreen();
        return test::str(run->input.promptForText(test::text(test::prompt)));
    }
    std::vector<std::string> screen() const { return test::textRows(pc.display); }
    // The order of these members matters: platform is built from pc, and run from platform, so
    // they must be declared in this order. They are destroyed in reverse.
    sim::SimPc pc;
    Platform platform;
    std::unique_ptr<Run> run = std::make_unique<Run>(platform);
};

TEST(PosixKeyboard, SameLineAndScreenAsTheSim) {
    // One key is given in several terminal spellings on purpose: the two <Left> of the first case
    // are ESC [ D and ESC O D. The sim's \x82 is already CP437, while the terminal sends the same
    // letter as the UTF-8 bytes C3 A9.
    struct Case {
        const char* simKeys;
        std::vector<std::string> bytes;  // one write each, a little apart
    } cases[] = {
        {"Ace<Left><Left><Ins>x<Enter>", {"A", "c", "e", "\x1b[D", "\x1bOD", "\x1b[2~", "x", "\r"}},
        {"ab cd ef<C-Left><C-Left><Del><Home>X<End>!<Enter>",
         {"ab cd ef", "\x1b[1;5D", "\x1bOd", "\x1b[3~", "\x1b[1~", "X", "\x1b[4~", "!", "\r"}},
        {"hello<Home><Right><C-End><Enter>", {"hello", "\x1b[H", "\x1b[C", "\x1b[1;5F", "\r"}},
        {"wxyz<BS><BS>ab<Esc>q<Enter>", {"wxyz", "\x7f", "\x08", "ab", "\x1b", "q", "\r"}},
        {"<C-t>\x82t<Up><F5><S-F2><A-x><Enter>",
         {"\x14", "\xc3\xa9t", "\x1b[A", "\x1b[15~", "\x1b[1;2Q", "\x1bx", "\r"}},
        {"ab<Tab>c<Home><C-Right><Right>d<Enter>",
         {"ab", "\t", "c", "\x1b[7~", "\x1b[1;5C", "\x1b[C", "d", "\r"}},
    };
    for (const Case& c : cases) {
        PromptRun simRun;
        simRun.pc.keyboard.type(c.simKeys, false);
        const std::string simLine = simRun.enter();

        Pty pty;
        ASSERT_GE(pty.slave, 0);
        // Declared after pty and before ptyRun, so the keyboard is gone before its descriptor
        // closes and lasts as long as the run that reads from it.
        PosixKeyboard keyboard(pty.slave);
        PromptRun ptyRun(&keyboard);
        // The bytes are typed from another thread while the prompt blocks on this one, much as a
        // user would type them.
        std::thread typist([&] {
            for (const std::string& b : c.bytes) {
                pty.send(b);
                // 120 ms is well past the 50 ms timeout. With a shorter gap the Esc and the q
                // after it would be read together as Alt-Q, whereas "\x1bx" is written in one go
                // just so that it is Alt-X.
                usleep(b == "\x1b" ? 120000 : 3000);  // a lone Esc stands apart
            }
        });
        const std::string ptyLine = ptyRun.enter();
        // The typist still uses pty and c, so it has to finish before this pass of the loop ends.
        typist.join();
        EXPECT_EQ(ptyLine, simLine) << c.simKeys;
        EXPECT_EQ(ptyRun.screen(), simRun.screen()) << c.simKeys;
        EXPECT_EQ(ptyRun.pc.stdio.output, simRun.pc.stdio.output) << c.simKeys;  // the beeps
    }
}

}  // namespace
}  // namespace kestrin::posix

namespace kestrin::terminal {
namespace {

// The terminal's replies told apart from keys: what take() makes of the
// bytes at hand, and what it learnt.
TEST(TerminalReplies, RepliesAreToldApartFromKeys) {
    // A reply takes its own bytes and no more: ESC [ ? 1036 ; 2 $ y is 11 bytes long, and the A
    // behind it is left to be read as a key. Both incomplete and none consume 0, the first to be
    // tried again with more bytes, the second to go on as a key.
    const struct {
        const char* what;
        std::string bytes;
        // Time running out changes the answer for a cut-off reply. The 8 bytes of ESC [ ? 1036 ;
        // are then dropped as a reply, so that their tail does not turn up as typed characters.
        bool timedOut;
        TerminalReplies::Scan status;
        std::size_t consumed;
        // -1 means the terminal has not said, which is not the same as a reported 0.
        int altMode, cursorStyle;
        bool complete;
    } cases[] = {
        {"mode 1036 reset", "\x1b[?1036;2$yA", false, TerminalReplies::Scan::reply, 11, 2, -1,
         false},
        {"another mode's report", "\x1b[?25;1$y", false, TerminalReplies::Scan::reply, 9, -1, -1,
         false},
        {"the style", "\x1bP1$r2 q\x1b\\x", false, TerminalReplies::Scan::reply, 10, -1, 2, false},
        {"the style, old numbering", "\x1bP0$r6 q\x1b\\", false, TerminalReplies::Scan::reply, 10,
         -1, 6, false},
        {"cannot say", "\x1bP0$r\x1b\\", false, TerminalReplies::Scan::reply, 7, -1, -1, false},
        {"the attributes end it", "\x1b[?62;22c", false, TerminalReplies::Scan::reply, 9, -1, -1,
         true},
        {"split: wait for the rest", "\x1b[?1036;", false, TerminalReplies::Scan::incomplete, 0, -1,
         -1, false},
        {"split, and nothing more: dropped", "\x1b[?1036;", true, TerminalReplies::Scan::reply, 8,
         -1, -1, false},
        {"a style split", "\x1bP1$r2", false, TerminalReplies::Scan::incomplete, 0, -1, -1, false},
        {"Alt-P alone", "\x1bP", true, TerminalReplies::Scan::none, 0, -1, -1, false},
        {"Alt-P, then 1 typed", "\x1bP1x", false, TerminalReplies::Scan::none, 0, -1, -1, false},
        {"a key's CSI", "\x1b[1;5D", false, TerminalReplies::Scan::none, 0, -1, -1, false},
        {"a lone Esc", "\x1b", true, TerminalReplies::Scan::none, 0, -1, -1, false},
        {"a character", "e", false, TerminalReplies::Scan::none, 0, -1, -1, false},
    };
    for (const auto& c : cases) {
        // A fresh object for each case, because what take() learns stays in it.
        TerminalReplies replies;
        const auto r = replies.take(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                    c.bytes.size(), c.timedOut);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.consumed, c.consumed) << c.what;
        EXPECT_EQ(replies.altMode(), c.altMode) << c.what;
        EXPECT_EQ(replies.cursorStyle(), c.cursorStyle) << c.what;
        EXPECT_EQ(replies.complete(), c.complete) << c.what;
    }
}

// What is sent at the end depends on the status in the reply. For 2, the mode was off, so a
// sequence ending in l turns it off again; for 1 it was on already and nothing is sent. With no
// reply, r asks the terminal for the value it saved.
TEST(TerminalReplies, AltModeComesBackAsItWas) {
    const struct {
        const char* reply;
        std::string restore;
    } cases[] = {
        {"", "\x1b[?1036r"},  // not said: the value saved at start
        {"\x1b[?1036;1$y", ""}, {"\x1b[?1036;2$y", "\x1b[?1036l"},
        {"\x1b[?1036;0$y", ""},  // no such mode
        {"\x1b[?1036;4$y", ""},  // cannot change
    };
    for (const auto& c : cases) {
        TerminalReplies replies;
        const std::string r = c.reply;
        // The first case passes zero bytes, which teaches the object nothing and leaves the mode
        // unknown.
        replies.take(reinterpret_cast<const uint8_t*>(r.data()), r.size(), true);
        EXPECT_EQ(replies.restoreSequence(), c.restore) << c.reply + 2;
    }
}

}  // namespace
}  // namespace kestrin::terminal
