// File access on the simulated PC: opening, record reads, the output buffer,
// the devices, and every DOS error and critical error with the failure it
// raises and what is released first.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/door_sys.h"
#include "../support/file_bench.h"

namespace kestrin {
namespace {

using namespace test;

// ---- the configuration file -------------------------------------------------

TEST(FileRecord, MissingIsCreatedEmptyAndReadsAsZeros) {
    // A missing file costs two opens: the first, with access 2, fails (the ! in the trace), the
    // file is created and that handle closed, and a second open with access 2 gives the handle the
    // record is read through.
    Bench b;
    ASSERT_EQ(b.openConfig(), 0);
    EXPECT_EQ(b.opens(), "open2! create close open2 ");
    std::string rec;
    ASSERT_EQ(b.read(rec), 0);
    // A read that gets no bytes still fills the whole 204-byte record with zeros, so the caller
    // sees a blank record and no failure.
    EXPECT_EQ(rec, std::string(204, '\0'));
    ASSERT_EQ(b.closeAll(), 0);
    ASSERT_TRUE(b.pc.files.files.count(configPath));
    EXPECT_EQ(b.bytes(configPath), "");
    EXPECT_EQ(b.pc.files.openHandleCount(), 0u);
    EXPECT_TRUE(b.calls(SimCall::write).empty());  // nothing is ever written to it
}

// Records count from 1 and lie 204 bytes apart, so record r starts at (r - 1) * 204. What the file
// cannot supply is zero-filled: record 3 of 500 bytes starts at 408, gets the last 92 bytes and
// 112 zeros; record 4 starts at 612, past the end, and is all zeros.
TEST(FileRecord, ShortAndLongFiles) {
    std::string hundred, fiveHundred;
    // The values run from 1 to 100, none of them zero, so padding cannot be mistaken for file
    // contents.
    for (int i = 0; i < 100; ++i) hundred += static_cast<char>(i + 1);
    // The step of 7 makes the pattern repeat only after 256 bytes. Bytes one record apart
    // therefore differ (by 204 * 7 mod 256 = 148), and a read from the wrong record would show.
    for (int i = 0; i < 500; ++i) fiveHundred += static_cast<char>(i * 7 + 3);
    struct Case {
        std::string contents;
        int32_t record;
        std::string expected;
    } cases[] = {
        {hundred, 1, hundred + std::string(104, '\0')},
        {fiveHundred, 1, fiveHundred.substr(0, 204)},
        {fiveHundred, 2, fiveHundred.substr(204, 204)},
        {fiveHundred, 3, fiveHundred.substr(408) + std::string(112, '\0')},
        {fiveHundred, 4, std::string(204, '\0')},
    };
    for (const auto& c : cases) {
        Bench b;
        b.pc.files.files[configPath] = sim::SimFile{c.contents};
        ASSERT_EQ(b.openConfig(), 0);
        std::string rec;
        ASSERT_EQ(b.read(rec, c.record), 0) << c.record;
        EXPECT_EQ(rec, c.expected) << c.record;
        EXPECT_EQ(b.calls(SimCall::seek).at(0).argument, static_cast<uint32_t>(c.record - 1) * 204);
        EXPECT_EQ(b.calls(SimCall::read).size(), 1u);  // one move, one read
        EXPECT_EQ(b.bytes(configPath), c.contents);
    }
}

// The access falls back from 2 to 1 to 0, and the open succeeds at the first one the disk grants.
// A read-only file refuses the first two but can still be read.
TEST(FileRecord, ReadOnlyIsOpenedReadOnlyAfterTwoRefusals) {
    Bench b;
    b.pc.files.files[configPath] = sim::SimFile{"sysop", true};
    ASSERT_EQ(b.openConfig(), 0);
    EXPECT_EQ(b.opens(), "open2! open1! open0 ");
    std::string rec;
    ASSERT_EQ(b.read(rec), 0);
    // The length 6 is given because a plain literal would end at the zero byte; the sixth byte is
    // the first one of the padding.
    EXPECT_EQ(rec.substr(0, 6), std::string("sysop\0", 6));
    EXPECT_EQ(b.closeAll(), 0);
}

// ---- the drop file ----------------------------------------------------------

TEST(FileOutput, OldContentsStayUntilTheFirstFlushThenAreReplaced) {
    Bench b;
    b.pc.files.files[dropPath] = sim::SimFile{std::string(2000, 'x')};
    ASSERT_EQ(b.openDrop(), 0);
    // Opening for output only marks the file to be emptied. Until the first flush, a run that ends
    // early leaves the old contents whole.
    EXPECT_TRUE(b.run->files.channel(1)->flags & FileChannel::truncatePending);
    std::string expected;
    for (const std::string& text : test::doorSysLines("Ace", "The Sysop")) {
        ASSERT_EQ(b.line(text), 0);
        expected += text + "\r\n";
    }
    EXPECT_EQ(b.bytes(dropPath), std::string(2000, 'x'));  // nothing written yet
    EXPECT_TRUE(b.calls(SimCall::write).empty());
    ASSERT_EQ(b.closeAll(), 0);
    EXPECT_EQ(b.bytes(dropPath), expected);
    // Under DOS a write of zero bytes cuts the file off at the current position. That is the
    // leading 0 here: it must come before the data, or the tail of the 2000 old bytes would remain
    // behind the shorter new text.
    EXPECT_EQ(b.pc.files.writeCounts(),
              (std::vector<uint32_t>{0, static_cast<uint32_t>(expected.size())}));
    EXPECT_EQ(b.opens(), "open1 close ");
}

// A full buffer is written when one more byte arrives, not when it fills. Lines of 255 and 253
// characters make 257 + 255 = 512 bytes and wait for the close; one character more makes 513, so
// 512 go out at once and the last line feed follows at the close.
TEST(FileOutput, BufferOf512AndWhenEachWriteHappens) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<uint32_t> writesBeforeClose;
        std::vector<uint32_t> writesAfterClose;
    } cases[] = {
        {{std::string(510, 'a').substr(0, 255), std::string(255, 'b')}, {}, {0, 514}},
        {{std::string(255, 'a'), std::string(253, 'b')}, {}, {0, 512}},  // exactly 512
        {{std::string(255, 'a'), std::string(254, 'b')},
         {0, 512},
         {0, 512, 1}},  // 513: the line feed waits
        {{"", ""}, {}, {0, 4}},
    };
    // 257 + 257 = 514 does not fit: the first case's second line forces a flush.
    cases[0].writesBeforeClose = {0, 512};
    // The two bytes left for the close are the second line's carriage return and line feed: 514 -
    // 512 = 2.
    cases[0].writesAfterClose = {0, 512, 2};
    for (const auto& c : cases) {
        Bench b;
        ASSERT_EQ(b.openDrop(), 0);
        std::string expected;
        for (const auto& l : c.lines) {
            ASSERT_EQ(b.line(l), 0);
            expected += l + "\r\n";
        }
        EXPECT_EQ(b.pc.files.writeCounts(), c.writesBeforeClose) << expected.size();
        ASSERT_EQ(b.closeAll(), 0);
        EXPECT_EQ(b.pc.files.writeCounts(), c.writesAfterClose) << expected.size();
        EXPECT_EQ(b.bytes(dropPath), expected);
    }
}

// The text holds the bytes a text-mode layer might change or stop at: 1A (the DOS end-of-text
// mark), zero, FF and an embedded line end. The exact comparison also shows that no 1A is added at
// the close.
TEST(FileOutput, BytesAreNeverTranslatedAndNothingIsAppended) {
    Bench b;
    ASSERT_EQ(b.openDrop(), 0);
    const std::string text("a\x1a\0\xff\r\n\tz", 8);
    ASSERT_EQ(b.line(text), 0);
    ASSERT_EQ(b.line(std::string(255, 'q')), 0);  // one line of 257 bytes, no line end put in
    ASSERT_EQ(b.closeAll(), 0);
    EXPECT_EQ(b.bytes(dropPath), text + "\r\n" + std::string(255, 'q') + "\r\n");
}

// The prefix and the name are joined as they stand. C:\DOORS with no final backslash gives the
// base name DOORSDoor, nine characters where DOS allows eight, hence a bad file name and not a
// missing path. For Q:, the rooted name and the one relative to the drive's current directory fail
// differently.
TEST(FileOutput, OpenRules) {
    struct Case {
        const char* what;
        std::string name;
        uint16_t channel;
        int16_t length;
        uint16_t mode;
        FailureCode expected;
    } cases[] = {
        {"missing folder", "C:\\NOSUCH\\Door.Sys", 1, -1, Output, failure::pathNotFound},
        {"missing folder, record", "C:\\NOSUCH\\X", 1, -1, Record, failure::pathNotFound},
        {"drive without a current directory", "Q:Door.Sys", 1, -1, Output,
         failure::deviceUnavailable},
        {"no such drive, rooted", "Q:\\Door.Sys", 1, -1, Output, failure::pathNotFound},
        {"prefix C:\\DOORS", "C:\\DOORSDoor.Sys", 1, -1, Output, failure::badFileName},
    };
    for (const auto& c : cases) {
        Bench b;
        EXPECT_EQ(b.open(c.name, c.mode, c.length, c.channel), c.expected) << c.what;
        if (c.expected == 0) {
            EXPECT_EQ(b.closeAll(), 0);
        }
        EXPECT_EQ(b.pc.files.openHandleCount(), 0u) << c.what;  // the termination closed everything
    }
}

// Without a colon, a device name is just the start of a file name: LPT1 and Door give LPT1DOOR,
// exactly eight characters, so it is accepted. A prefix with no drive or root lands in the current
// directory, C:\GAMES.
TEST(FileOutput, PrefixWithoutBackslashAndDeviceNamesWithoutColon) {
    struct Case {
        std::string prefix;
        std::string file;
    } cases[] = {
        {"C:\\BBS", "C:\\BBSDOOR.SYS"},           {"", "C:\\GAMES\\DOOR.SYS"},
        {"C:\\BBS\\CON", "C:\\BBS\\CONDOOR.SYS"}, {"LPT1", "C:\\GAMES\\LPT1DOOR.SYS"},
        {"SCRN\\", "C:\\GAMES\\SCRN\\DOOR.SYS"},
    };
    for (const auto& c : cases) {
        Bench b;
        b.pc.files.addDirectory("C:\\GAMES\\SCRN");
        ASSERT_EQ(b.open(c.prefix + "Door.Sys", Output), 0) << c.prefix;
        ASSERT_EQ(b.line("x"), 0);
        ASSERT_EQ(b.closeAll(), 0);
        EXPECT_EQ(b.bytes(c.file), "x\r\n") << c.prefix;
    }
}

TEST(FileOutput, FullTableIsOutOfMemoryAndKeepsNoHandle) {
    Bench b;
    for (uint16_t ch = 1; ch <= FileChannels::tableSize; ++ch)
        ASSERT_EQ(b.open("config.qdr", Record, 204, ch), 0) << ch;
    // The file is opened before the table is found full, so this refused open holds a handle of
    // its own that must be closed too. The closes add up to one after the first open's create, one
    // for this handle, and one for each table slot when the failure ends the run.
    EXPECT_EQ(b.open("config.qdr", Record, 204, 9), failure::outOfMemory);
    EXPECT_EQ(b.pc.files.openHandleCount(), 0u);
    EXPECT_EQ(b.calls(SimCall::close).size(),
              FileChannels::tableSize + 2);  // 1 after the create, 1 refused slot
}

TEST(FileOutput, CloseAllWithNothingOpenAndTheInterruptionHold) {
    Bench b;
    // Set by hand, since no output file has been opened here that would have set it; this lets the
    // release by closeAll be seen by itself.
    b.pc.process.interruptionsHeld = true;
    ASSERT_EQ(b.closeAll(), 0);
    EXPECT_TRUE(b.pc.files.log.empty());
    EXPECT_FALSE(b.pc.process.interruptionsHeld);  // let through even when nothing was open

    ASSERT_EQ(b.openConfig(), 0);
    EXPECT_FALSE(b.pc.process.interruptionsHeld);  // a record file is no reason to hold
    ASSERT_EQ(b.closeAll(), 0);
    // Opening the drop file starts the hold, and it lasts through the writes until closeAll, so an
    // interruption cannot end the run with the file half replaced.
    ASSERT_EQ(b.openDrop(), 0);
    EXPECT_TRUE(b.pc.process.interruptionsHeld);
    ASSERT_EQ(b.line("x"), 0);
    EXPECT_TRUE(b.pc.process.interruptionsHeld);
    ASSERT_EQ(b.closeAll(), 0);
    EXPECT_FALSE(b.pc.process.interruptionsHeld);
}

TEST(FileOutput, WholeRunCreatesConfigAndReplacesTheDropFile) {
    sim::SimPc pc;
    makeGameAndBbsFolders(pc.files);
    pc.files.files[dropPath] = sim::SimFile{std::string(2000, 'x')};
    pc.process.tail = " c:\\bbs\\";
    pc.stdio.inputRedirected = pc.stdio.outputRedirected = true;
    pc.stdio.input = "Ace\r";
    EXPECT_EQ(pc.run(), 0);
    ASSERT_TRUE(pc.files.files.count(configPath));
    EXPECT_EQ(pc.files.files.at(configPath).bytes, "");
    // The configuration file was missing and is created empty, so the sysop's name in the drop
    // file is the one used for a new configuration, not one read from disk.
    EXPECT_EQ(pc.files.files.at(dropPath).bytes, test::doorSys("Ace", test::newConfigSysop));
    EXPECT_EQ(pc.files.openHandleCount(), 0u);
    EXPECT_FALSE(pc.process.interruptionsHeld);
}

// ---- devices ----------------------------------------------------------------

TEST(FileDevices, EveryPrefixInUpperAndLowerCase) {
    // The prefix is matched without regard to case, and the device alone decides the result. KYBD:
    // fails on the mode because these opens are for output.
    struct Case {
        std::string prefix;
        FailureCode expected;
    } cases[] = {
        // clang-format off
        {"KYBD:", failure::badFileMode},  {"kybd:", failure::badFileMode},
        {"SCRN:", 0},                     {"scrn:", 0},
        {"CONS:", 0},                     {"Cons:", 0},
        {"COM1:", failure::badFileName},  {"com1:", failure::badFileName},
        {"COM2:", failure::badFileName},  {"cOm2:", failure::badFileName},
        {"LPT1:", failure::badFileName},  {"lpt1:", failure::badFileName},
        {"LPT2:", failure::badFileName},  {"lpt2:", failure::badFileName},
        {"LPT3:", failure::badFileName},  {"lpt3:", failure::badFileName},
        {"PIPE:", failure::deviceUnavailable}, {"pipe:", failure::deviceUnavailable},
        {"SCRN:C:\\NOSUCH\\", 0},  // the text after the colon is the device's, not a path
    };
    // clang-format on
    for (const auto& c : cases) {
        Bench b;
        EXPECT_EQ(b.open(c.prefix + "Door.Sys", Output), c.expected) << c.prefix;
        if (c.expected == 0) {
            EXPECT_EQ(b.line("Ace"), 0);
            EXPECT_EQ(b.closeAll(), 0);
        }
        // Neither a refused nor an accepted device may fall through to the disk and create a file
        // named after the prefix.
        EXPECT_TRUE(b.pc.files.files.empty()) << c.prefix;
        EXPECT_EQ(b.calls(SimCall::open).size() + b.calls(SimCall::create).size(), 0u) << c.prefix;
    }
}

TEST(FileDevices, ScreenShowsEachLineAsShowLineDoes) {
    Bench b;
    ASSERT_EQ(b.open("SCRN:Door.Sys", Output), 0);
    const std::string lines[] = {"COM0:", "", std::string(200, 'w'), "Ace"};
    for (const auto& l : lines) ASSERT_EQ(b.line(l), 0);
    ASSERT_EQ(b.closeAll(), 0);

    // The expected screen comes from a second bench that calls showLine directly, with no channel
    // between. The 200-character line is wider than an 80-column row, so wrapping is compared as
    // well.
    Bench ref;
    for (const auto& l : lines) ref.run->console.showLine(test::text(l));
    EXPECT_EQ(b.pc.stdio.output, ref.pc.stdio.output);
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(b.pc.display.rowText(row), ref.pc.display.rowText(row));
    // Without this check, two benches that both showed nothing would pass as equal.
    EXPECT_FALSE(b.pc.stdio.output.empty());
}

TEST(FileDevices, ConsoleSendsEveryByteButFFThenCarriageReturnLineFeed) {
    Bench b;
    ASSERT_EQ(b.open("cons:Door.Sys", Output), 0);
    // The literal is split before B because B is a hex digit and would otherwise be read as part
    // of the \x1a escape. The length 5 keeps the embedded zero byte.
    ASSERT_EQ(b.line(std::string("A\xff\0\x1a"
                                 "B",
                                 5)),
              0);
    ASSERT_EQ(b.line(""), 0);
    ASSERT_EQ(b.closeAll(), 0);
    // Of the five bytes only FF is dropped, leaving four; two line ends of two bytes each bring
    // the output to 8.
    EXPECT_EQ(b.pc.stdio.output, std::string("A\0\x1a"
                                             "B\r\n\r\n",
                                             8));
    // closeAll must free a device's table slot as well, even though no DOS handle was behind it.
    EXPECT_EQ(b.run->files.channel(1), nullptr);
}

}  // namespace
}  // namespace kestrin
