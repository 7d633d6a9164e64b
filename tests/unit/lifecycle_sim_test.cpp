// Start-up, failure reports and every way to the end, on the simulated PC.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/failure_text.h"
#include "../support/texts.h"
#include "launcher/launcher.h"
#include "main/sim_main.h"
#include "services/run.h"

namespace kestrin {
namespace {

using sim::SimCall;
using sim::SimExit;
using sim::SimPc;

constexpr uint8_t divideVector = 0x00, overflowVector = 0x04, criticalVector = 0x24;

const std::string keyPrompt = "\r\nHit any key to return to system\r\n";
using test::banner;
using test::promptLine;
const std::string dialogue = banner + "\r\n\r\n" + promptLine + "Ace\r\n";  // redirected output

// The site the launcher marks for a step of the main sequence.
uint8_t site(Step step) {
    return static_cast<uint8_t>(step);
}

std::string reportLine(const std::string& text, const std::string& address) {
    return "\r\n" + text + " in module KESTRIN  at address " + address + "\r\n";
}

// What the machine held before the run, to compare after it: the three
// vectors the program takes over and DOS's Ctrl-Break setting.
struct Before {
    explicit Before(const SimPc& pc)
        : vectors(pc.process.vectors), breakChecking(pc.process.breakChecking) {}
    std::array<uint32_t, 256> vectors;
    bool breakChecking;
};

void expectPutBack(const SimPc& pc, const Before& before) {
    EXPECT_EQ(pc.process.vectors, before.vectors);
    EXPECT_EQ(pc.process.breakChecking, before.breakChecking);
}

// While the key prompt waits, the program's handlers are in place and DOS's
// Ctrl-Break checking is off.
void expectTakenOverDuringPause(SimPc& pc, bool& checked) {
    pc.process.duringPause = [&pc, &checked] {
        checked = true;
        EXPECT_EQ(pc.process.vectors[divideVector], sim::SimProcess::handlerBase + 0);
        EXPECT_EQ(pc.process.vectors[overflowVector], sim::SimProcess::handlerBase + 1);
        EXPECT_EQ(pc.process.vectors[criticalVector], sim::SimProcess::handlerBase + 2);
        EXPECT_FALSE(pc.process.breakChecking);
    };
}

bool hasDropFile(const SimPc& pc) {
    for (const auto& [name, file] : pc.files.files)
        if (name.find("DOOR.SYS") != std::string::npos) return true;
    return false;
}

TEST(StartUp, Dos1EndsAtOnceWritingNothing) {
    for (uint8_t minor : {0, 10, 99}) {
        SimPc pc;
        pc.process.version = {1, minor};
        pc.process.environment = {"NO87=shown only on a DOS that runs the program"};
        Before before(pc);
        EXPECT_EQ(pc.run(), 0);
        EXPECT_TRUE(pc.lastExit.dos1);
        EXPECT_EQ(pc.stdio.output, "");
        EXPECT_EQ(pc.process.memoryShrinks, 0);
        EXPECT_TRUE(pc.files.log.empty());
        expectPutBack(pc, before);
    }
}

// The screen keeps what it showed: only the line, written where the cursor was.
TEST(StartUp, DosBelow210IsRefusedWithNoKeyPrompt) {
    for (uint8_t minor : {0, 5, 9}) {
        SimPc pc;
        pc.process.version = {2, minor};
        for (char c : std::string("C>kestrin\r\n")) pc.display.teletype(static_cast<uint8_t>(c));
        pc.keyboard.type("Ace<Enter>", true);
        Before before(pc);
        EXPECT_EQ(pc.run(), 1);
        EXPECT_FALSE(pc.lastExit.dos1);
        EXPECT_EQ(pc.stdio.output, "\r\nRequires DOS 2.10 or later\r\n");
        EXPECT_EQ(pc.display.rowText(1), "C>kestrin");
        EXPECT_EQ(pc.display.rowText(2), "");
        EXPECT_EQ(pc.display.rowText(3), "Requires DOS 2.10 or later");
        EXPECT_EQ(pc.process.pauses, 0);
        EXPECT_EQ(pc.keyboard.keys.size(), 4u);  // nothing read
        EXPECT_TRUE(pc.files.log.empty());       // no file touched
        EXPECT_EQ(pc.lastRun().lifecycle.currentFailure(), FailureState::startUp);
        expectPutBack(pc, before);
    }
}

TEST(StartUp, Dos210AndLaterRunTheLauncher) {
    for (DosVersion v :
         {DosVersion{2, 10}, DosVersion{2, 11}, DosVersion{3, 0}, DosVersion{5, 0}}) {
        SimPc pc;
        pc.process.version = v;
        pc.keyboard.type("Ace<Enter>", false);
        EXPECT_EQ(pc.run(), 0);
        EXPECT_EQ(pc.stdio.output, "");
        EXPECT_EQ(pc.display.rowText(1), banner);
        EXPECT_TRUE(hasDropFile(pc));
        EXPECT_EQ(pc.process.memoryShrinks, 1);
    }
}

// The NO87 text comes first, before the version check and the cleared screen.
TEST(StartUp, No87) {
    struct Case {
        std::vector<std::string> environment;
        std::string shown;
    } cases[] = {
        {{}, ""},
        {{"PATH=C:\\", "NO87=Coprocessor off"}, "Coprocessor off\r\n"},
        {{"NO87="}, ""},
        {{"NO87=    "}, ""},
        {{"NO87=  a  b  "}, "a  b  \r\n"},               // only the leading blanks go
        {{"NO87=\tx"}, "\tx\r\n"},                       // only blanks are skipped
        {{"no87=x", "NO87 =x", "XNO87=x", "NO87"}, ""},  // not the variable
        {{"NO87=first", "NO87=second"}, "first\r\n"},
    };
    for (const auto& c : cases) {
        SimPc pc;
        pc.process.environment = c.environment;
        pc.keyboard.type("Ace<Enter>", false);
        EXPECT_EQ(pc.run(), 0);
        EXPECT_EQ(pc.stdio.output, c.shown);
        EXPECT_EQ(pc.display.rowText(1), banner);
        EXPECT_TRUE(hasDropFile(pc));

        SimPc old;
        old.process.version = {2, 5};
        old.process.environment = c.environment;
        old.run();
        EXPECT_EQ(old.stdio.output, c.shown + "\r\nRequires DOS 2.10 or later\r\n");
    }
}

TEST(Termination, NormalEndWritesNothingAndAsksForNoKey) {
    for (bool redirected : {false, true}) {
        SimPc pc;
        pc.stdio.outputRedirected = redirected;
        pc.keyboard.type("Ace<Enter>", false);
        pc.keyboard.type("x", false);  // would be read by a key prompt
        Before before(pc);
        EXPECT_EQ(pc.run(), 0);
        EXPECT_FALSE(pc.lastExit.dos1);
        EXPECT_EQ(pc.stdio.output, redirected ? dialogue : "");
        EXPECT_EQ(pc.process.pauses, 0);
        EXPECT_EQ(pc.keyboard.keys.size(), 1u);
        EXPECT_EQ(pc.lastRun().lifecycle.currentFailure(), FailureState::none);
        EXPECT_TRUE(hasDropFile(pc));
        expectPutBack(pc, before);
    }
}

// The drop file's folder is missing: the report names the drop file's open.
TEST(Termination, FailureAtTheConsole) {
    SimPc pc;
    pc.process.tail = " c:\\nowhere\\";
    pc.process.breakChecking = true;
    pc.keyboard.type("Ace<Enter>", false);
    pc.keyboard.type("xy", false);  // x after the pause ends the prompt; y stays
    Before before(pc);
    bool checked = false;
    expectTakenOverDuringPause(pc, checked);
    EXPECT_EQ(pc.run(), 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(pc.stdio.output, reportLine("Path not found", "0000:000A") + keyPrompt);
    EXPECT_EQ(pc.display.rowText(3), promptLine + "Ace");
    EXPECT_EQ(pc.display.rowText(4), "");
    EXPECT_EQ(pc.display.rowText(5), "Path not found in module KESTRIN  at address 0000:000A");
    EXPECT_EQ(pc.display.rowText(6), "");
    EXPECT_EQ(pc.display.rowText(7), "Hit any key to return to system");
    EXPECT_EQ(pc.display.cursorRow(), 8);
    EXPECT_EQ(pc.display.cursorColumn(), 1);
    // The console's record of the cursor followed DOS's line ends.
    EXPECT_EQ(pc.lastRun().console.state().cursorRow, 8);
    EXPECT_EQ(pc.lastRun().console.state().cursorColumn, 1);
    EXPECT_EQ(pc.process.pauses, 1);
    EXPECT_EQ(pc.stdio.keyReads, 1);
    ASSERT_EQ(pc.keyboard.keys.size(), 1u);
    EXPECT_EQ(pc.keyboard.keys.front().code & 0xFF, 'y');
    EXPECT_EQ(pc.lastRun().lifecycle.currentCode(), failure::pathNotFound);
    expectPutBack(pc, before);
}

// Keys typed ahead of the prompt, and keys pressed during its pause, are
// dropped; the first key pressed after the pause ends it.
TEST(Termination, KeysBeforeThePromptDoNotEndIt) {
    SimPc pc;
    pc.process.tail = " c:\\nowhere\\";
    pc.keyboard.type("Ace<Enter>", false);
    pc.keyboard.type("ab<Enter><Break>", true);  // already waiting when the name is taken
    pc.keyboard.type("xy", false);
    pc.process.duringPause = [&pc] {
        pc.keyboard.keys.push_front(sim::SimKey{0x1C0D, true});
        pc.keyboard.keys.push_front(sim::SimKey{0x0000, true});
    };
    EXPECT_EQ(pc.run(), 1);
    EXPECT_EQ(pc.stdio.keyReads, 1);
    ASSERT_EQ(pc.keyboard.keys.size(), 1u);
    EXPECT_EQ(pc.keyboard.keys.front().code & 0xFF, 'y');  // x was the key that ended it
}

TEST(Termination, FailureWithARedirectedStreamAsksForNoKey) {
    {
        SimPc pc;
        pc.process.tail = " c:\\nowhere\\";
        pc.stdio.outputRedirected = true;
        pc.keyboard.type("Ace<Enter>x", false);
        Before before(pc);
        EXPECT_EQ(pc.run(), 1);
        EXPECT_EQ(pc.stdio.output, dialogue + reportLine("Path not found", "0000:000A"));
        EXPECT_EQ(pc.process.pauses, 0);
        EXPECT_EQ(pc.stdio.keyReads, 0);
        // The report went to the file, not the display: the display's cursor
        // stays below the entry echoed at its top.
        EXPECT_EQ(pc.display.rowText(1), "Ace");
        EXPECT_EQ(pc.display.cursorRow(), 2);
        EXPECT_EQ(pc.display.cursorColumn(), 1);
        expectPutBack(pc, before);
    }
    {
        // Standard input ends before the entry does: the drop file is never opened.
        SimPc pc;
        pc.stdio.inputRedirected = true;
        pc.stdio.input = "Ace";
        Before before(pc);
        EXPECT_EQ(pc.run(), 1);
        EXPECT_EQ(pc.stdio.output, reportLine("Input past end of file", "0000:0009"));
        EXPECT_EQ(pc.process.pauses, 0);
        EXPECT_FALSE(hasDropFile(pc));
        expectPutBack(pc, before);
    }
}

TEST(Break, AtTheConsoleStarBreakThenTheKeyPrompt) {
    for (const char* breakKey : {"<C-c>", "<Break>"}) {
        SimPc pc;
        pc.keyboard.type(std::string("Ac") + breakKey, false);
        pc.keyboard.type("x", false);
        Before before(pc);
        bool checked = false;
        expectTakenOverDuringPause(pc, checked);
        EXPECT_EQ(pc.run(), 1);
        EXPECT_TRUE(checked);
        EXPECT_EQ(pc.stdio.output, "*Break*" + keyPrompt);
        EXPECT_EQ(pc.display.rowText(3), promptLine + "Ac*Break*");
        EXPECT_EQ(pc.display.rowText(4), "Hit any key to return to system");
        EXPECT_EQ(pc.display.cursorRow(), 5);
        EXPECT_TRUE(pc.keyboard.keys.empty());
        EXPECT_EQ(pc.lastRun().lifecycle.currentFailure(), FailureState::userBreak);
        EXPECT_FALSE(hasDropFile(pc));
        expectPutBack(pc, before);
    }
}

TEST(Break, WithARedirectedStreamEndsAfterStarBreak) {
    {
        SimPc pc;
        pc.stdio.outputRedirected = true;
        pc.keyboard.type("Ac<C-c>x", false);
        Before before(pc);
        EXPECT_EQ(pc.run(), 1);
        EXPECT_EQ(pc.stdio.output, banner + "\r\n\r\n" + promptLine + "*Break*");
        EXPECT_EQ(pc.process.pauses, 0);
        EXPECT_EQ(pc.keyboard.keys.size(), 1u);
        expectPutBack(pc, before);
    }
    {
        // The run ends with no line end: the cursor is left after "*Break*",
        // so that what the shell writes next does not cover it.
        SimPc pc;
        pc.stdio.inputRedirected = true;
        pc.stdio.input = "abcdef\x03\r";
        EXPECT_EQ(pc.run(), 1);
        EXPECT_EQ(pc.stdio.output, "*Break*");
        EXPECT_EQ(pc.display.rowText(3), promptLine + "abcdef*Break*");
        EXPECT_EQ(pc.display.cursorRow(), 3);
        EXPECT_EQ(pc.display.cursorColumn(), 51);
        EXPECT_EQ(pc.process.pauses, 0);
    }
}

// A name that fills its row to the last column, with the break key already
// waiting: the typing cursor stepped back to column 1 of the next row, and
// "*Break*" starts there.
TEST(Break, AfterANameThatFillsTheRow) {
    struct Case {
        uint8_t columns;
        std::string keys;
        std::string name;
    } cases[] = {
        {80, std::string(43, 'n') + "<C-c>", std::string(43, 'n')},
        {80, std::string(43, 'n') + "<Break>", std::string(43, 'n')},
        {40, "Ace<Break>", "Ace"},
        {40, "Ace<C-c>", "Ace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SimPc pc(c.columns, 25);
        pc.keyboard.type(c.keys, true);
        pc.keyboard.type("x", false);
        EXPECT_EQ(pc.run(), 1);
        const int promptRow = c.columns == 80 ? 3 : 4;  // the banner takes two rows of 40
        EXPECT_EQ(pc.display.rowText(promptRow), (promptLine + c.name).substr(0, c.columns));
        EXPECT_EQ(pc.display.rowText(promptRow + 1), "*Break*");
        EXPECT_EQ(pc.display.rowText(promptRow + 2), "Hit any key to return to system");
        EXPECT_EQ(pc.display.cursorRow(), promptRow + 3);
        EXPECT_EQ(pc.display.cursorColumn(), 1);
    }
}

// The drop file is written out by the launcher's closeAll and the disk fills:
// the report names that closeAll, and the termination's own finds nothing open.
TEST(Termination, DiskFullInTheLaunchersCloseAll) {
    SimPc pc;
    pc.files.drives['C'].freeBytes = 100;
    pc.keyboard.type("Ace<Enter>x", false);
    Before before(pc);
    EXPECT_EQ(pc.run(), 1);
    EXPECT_EQ(pc.stdio.output, reportLine("Disk full", "0000:000C") + keyPrompt);
    EXPECT_EQ(pc.files.files["C:\\DOOR.SYS"].bytes.size(), 100u);
    // Nothing is touched after the short write but the drop file's own close.
    ASSERT_FALSE(pc.files.log.empty());
    EXPECT_EQ(pc.files.log.back().call, SimCall::close);
    EXPECT_EQ(pc.files.log[pc.files.log.size() - 2].call, SimCall::write);
    EXPECT_EQ(pc.files.log[pc.files.log.size() - 2].result.value, 100u);
    EXPECT_EQ(pc.files.openHandleCount(), 0u);
    expectPutBack(pc, before);
}

// A failure while the drop file is written leaves it open; closing it in the
// termination fails too: that is reported with the first failure's location,
// and the termination starts again and comes to its end.
TEST(Termination, FailureInTheTerminationsCloseAll) {
    SimPc pc;
    pc.keyboard.type(std::string(250, 'a') + "<Enter>", false);  // over one 512-byte buffer
    pc.keyboard.type("x", false);
    // Each file is created, closed and opened again: the drop file's channel
    // closes with the run's fourth close. Its first write comes as the
    // buffer fills during the lines.
    pc.files.failCall(SimCall::write, 1, DosResult::criticalFailure(CriticalError{2, false, 0}));
    pc.files.failCall(SimCall::close, 4, DosResult::criticalFailure(CriticalError{10, false, 0}));
    Before before(pc);
    EXPECT_EQ(pc.run(), 1);
    EXPECT_EQ(pc.stdio.output, reportLine("Disk not ready", "0000:000B") +
                                   reportLine("Device fault", "0000:000B") + keyPrompt);
    EXPECT_EQ(pc.process.pauses, 1);
    EXPECT_EQ(pc.files.openHandleCount(), 0u);
    EXPECT_EQ(pc.lastRun().lifecycle.currentCode(), failure::deviceFault);
    expectPutBack(pc, before);
}

// Requests to end the process from outside are held back from the drop
// file's open until the launcher's closeAll has written and closed it.
TEST(Termination, InterruptionsHeldWhileTheDropFileIsOpen) {
    SimPc pc;
    pc.keyboard.type("Ace<Enter>", false);
    pc.files.stamp = [&pc] { return uint16_t{pc.process.interruptionsHeld}; };
    EXPECT_EQ(pc.run(), 0);
    int dropCalls = 0;
    for (const sim::SimCallRecord& r : pc.files.log) {
        if (r.name == "C:\\DOOR.SYS") {
            ++dropCalls;
            EXPECT_EQ(r.stamp, 1) << static_cast<int>(r.call);
        } else if (r.name == "C:\\CONFIG.QDR") {
            EXPECT_EQ(r.stamp, 0) << static_cast<int>(r.call);
        }
    }
    EXPECT_GT(dropCalls, 0);
    EXPECT_FALSE(pc.process.interruptionsHeld);
}

// The lifecycle on its own, on a Run built by the test.
struct Direct {
    SimPc pc;
    Platform platform = pc.platform();
    Run run{platform};

    void redirect(bool input, bool output) {
        pc.stdio.inputRedirected = input;
        pc.stdio.outputRedirected = output;
        run.console.testRedirection();
    }

    template <typename F>
    int end(F&& f) {
        try {
            f(run.lifecycle);
        } catch (const SimExit& e) {
            return e.status;
        }
        ADD_FAILURE() << "the run did not end";
        return -1;
    }
};

// A termination begun normally whose closeAll fails names the endProgram
// call, even when something marks a call while the termination runs.
TEST(Termination, FailureAfterANormalEndNamesEndProgram) {
    Direct d;
    d.redirect(false, true);
    d.run.files.openFile(Text("C:\\LEFT.TXT"), 1, -1, static_cast<uint16_t>(FileMode::output));
    d.run.lifecycle.markCall(site(Step::endProgram), nullptr);
    d.pc.files.stamp = [&d] {
        d.run.lifecycle.markCall(site(Step::readConfig), nullptr);
        return uint16_t{0};
    };
    d.pc.files.failCall(SimCall::close, 2, DosResult::failed(6));  // the first closed the create
    EXPECT_EQ(d.end([](Lifecycle& l) { l.endProgram(); }), 1);
    EXPECT_EQ(d.pc.stdio.output, reportLine("Path/File access error", "0000:000D"));
}

TEST(Report, EveryRowAndTheUnprintable) {
    std::vector<std::pair<FailureCode, std::string>> cases = {
        {5, "Illegal function call"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {11, "Division by zero"},
        {24, "Device timeout"},
        {25, "Device fault"},
        {27, "Out of paper"},
        {53, "File not found"},
        {54, "Bad file mode"},
        {57, "Device I/O error"},
        {61, "Disk full"},
        {62, "Input past end of file"},
        {63, "Bad record number"},
        {64, "Bad file name"},
        {67, "Too many files"},
        {68, "Device unavailable"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {72, "Disk-media error"},
        {75, "Path/File access error"},
        {76, "Path not found"},
    };
    for (FailureCode code : {0, 1, 2, 4, 8, 50, 56, 60, 77, 255, 256, 65535})
        cases.emplace_back(code, "Unprintable error");
    for (const auto& [caseCode, text] : cases) {
        const FailureCode code = caseCode;  // a lambda captures no structured binding in C++20
        Direct d;
        d.redirect(false, true);
        d.run.lifecycle.markCall(site(Step::openDropFile), nullptr);
        EXPECT_EQ(d.end([&](Lifecycle& l) { l.raiseFailure(code); }), 1);
        EXPECT_EQ(d.pc.stdio.output, reportLine(text, "0000:000A")) << code;
    }
}

TEST(Report, AddressInUpperCaseHexWithLeadingZeros) {
    struct Case {
        Location location;
        std::string shown;
    } cases[] = {
        {{0x0000, 0x0000}, "0000:0000"},
        {{0x1A2B, 0xC0DE}, "1A2B:C0DE"},
        {{0xFFFF, 0x00F0}, "FFFF:00F0"},
        {{0x0ABC, 0x000D}, "0ABC:000D"},
    };
    for (const auto& c : cases) {
        Direct d;
        d.redirect(true, false);
        d.pc.process.fixedCallLocation = c.location;
        d.run.lifecycle.markCall(site(Step::takeCommandTail), nullptr);
        d.end([](Lifecycle& l) { l.raiseFailure(failure::diskFull); });
        EXPECT_EQ(d.pc.stdio.output, reportLine(test::failureText(failure::diskFull), c.shown));
    }
}

}  // namespace
}  // namespace kestrin
