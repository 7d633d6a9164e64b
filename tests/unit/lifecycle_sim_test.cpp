// Start-up, failure reports and the ways to the end, on the simulated PC.

#include <gtest/gtest.h>

#include <string>

#include "platform/sim/sim_pc.h"
#include "services/run.h"

namespace kestrin {
namespace {

using sim::SimExit;
using sim::SimPc;

constexpr uint8_t divideVector = 0x00, overflowVector = 0x04, criticalVector = 0x24;

const std::string keyPrompt = "\r\nHit any key to return to system\r\n";

std::string reportLine(const std::string& text, const std::string& address) {
    return "\r\n" + text + " in module KESTRIN  at address " + address + "\r\n";
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// What the machine looked like before the run, to compare after it.
struct Before {
    explicit Before(const SimPc& pc) : vectors(pc.process.vectors), breakChecking(pc.process.breakChecking) {}
    std::array<uint32_t, 256> vectors;
    bool breakChecking;
};

void expectPutBack(const SimPc& pc, const Before& before) {
    EXPECT_EQ(pc.process.vectors, before.vectors);
    EXPECT_EQ(pc.process.breakChecking, before.breakChecking);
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
        expectPutBack(pc, before);
        EXPECT_EQ(pc.lastRun().lifecycle.currentFailure, FailureState::None);
    }
}

TEST(StartUp, DosBelow210IsRefusedWithNoKeyPrompt) {
    for (uint8_t minor : {0, 5, 9}) {
        SimPc pc;
        pc.process.version = {2, minor};
        pc.keyboard.type("Ace<Enter>", true);
        Before before(pc);
        EXPECT_EQ(pc.run(), 0);
        EXPECT_FALSE(pc.lastExit.dos1);
        EXPECT_EQ(pc.stdio.output, "\r\nRequires DOS 2.10 or later\r\n");
        EXPECT_EQ(pc.process.pauses, 0);
        EXPECT_EQ(pc.keyboard.reads, 0);  // the launcher never ran
        EXPECT_TRUE(pc.files.files.empty());
        expectPutBack(pc, before);
        EXPECT_EQ(pc.lastRun().lifecycle.currentFailure, FailureState::StartUp);
    }
}

TEST(StartUp, Dos210AndLaterRunTheLauncher) {
    for (DosVersion v : {DosVersion{2, 10}, DosVersion{2, 11}, DosVersion{3, 0}, DosVersion{5, 0}}) {
        SimPc pc;
        pc.process.version = v;
        pc.keyboard.type("Ace<Enter>", true);
        EXPECT_EQ(pc.run(), 0);
        EXPECT_EQ(pc.stdio.output.find("Requires"), std::string::npos);
        EXPECT_EQ(pc.keyboard.reads, 4);
        EXPECT_EQ(pc.process.memoryShrinks, 1);
    }
}

// The NO87 text is written before the version check, so a too old DOS shows
// it too; the run otherwise writes exactly what it writes without NO87.
TEST(StartUp, No87) {
    struct Case {
        std::vector<std::string> environment;
        std::string shown;
        bool coprocessor;
    } cases[] = {
        {{}, "", true},
        {{"PATH=C:\\", "NO87=Coprocessor off"}, "Coprocessor off\r\n", false},
        {{"NO87="}, "", false},
        {{"NO87=    "}, "", false},
        {{"NO87=  a  b  "}, "a  b  \r\n", false},    // only the leading blanks go
        {{"NO87=\tx"}, "\tx\r\n", false},            // only blanks are skipped
        {{"no87=x", "NO87 =x", "XNO87=x", "NO87"}, "", true},  // not the variable
        {{"NO87=first", "NO87=second"}, "first\r\n", false},
    };
    SimPc baseline;
    baseline.process.version = {2, 5};
    baseline.run();
    SimPc full;
    full.keyboard.type("Ace<Enter>", true);
    full.run();
    for (const auto& c : cases) {
        for (SimPc* reference : {&baseline, &full}) {
            SimPc pc;
            pc.process.version = reference->process.version;
            pc.process.environment = c.environment;
            pc.keyboard.type("Ace<Enter>", true);
            EXPECT_EQ(pc.run(), 0);
            EXPECT_EQ(pc.stdio.output, c.shown + reference->stdio.output) << c.shown;
            EXPECT_EQ(pc.lastRun().lifecycle.coprocessorInUse, c.coprocessor) << c.shown;
        }
    }
    SimPc without;
    without.process.coprocessor = false;
    without.keyboard.type("Ace<Enter>", true);
    without.run();
    EXPECT_FALSE(without.lastRun().lifecycle.coprocessorInUse);
}

TEST(Termination, NormalEndWritesNothingAndAsksForNoKey) {
    SimPc pc;
    pc.keyboard.type("Ace<Enter>", true);
    Before before(pc);
    EXPECT_EQ(pc.run(), 0);
    EXPECT_FALSE(pc.lastExit.dos1);
    EXPECT_EQ(pc.process.pauses, 0);
    EXPECT_EQ(pc.stdio.output.find("Hit any key"), std::string::npos);
    EXPECT_EQ(pc.stdio.output.find(" in module "), std::string::npos);
    EXPECT_EQ(pc.lastRun().lifecycle.currentFailure, FailureState::None);
    expectPutBack(pc, before);
}

// While the run goes on, the program's handlers are in place and DOS's
// Ctrl-Break checking is off; after it, both are as they were.
TEST(Termination, FailureAtTheConsoleReportsAndAsksForAKey) {
    SimPc pc;
    pc.process.breakChecking = true;
    Before before(pc);
    bool checked = false;
    pc.process.duringPause = [&] {
        checked = true;
        EXPECT_EQ(pc.process.vectors[divideVector], sim::SimProcess::handlerBase + 0);
        EXPECT_EQ(pc.process.vectors[overflowVector], sim::SimProcess::handlerBase + 1);
        EXPECT_EQ(pc.process.vectors[criticalVector], sim::SimProcess::handlerBase + 2);
        EXPECT_FALSE(pc.process.breakChecking);
        EXPECT_TRUE(endsWith(pc.stdio.output, "\r\nHit any key to return to system"));
    };
    // The name is typed at the keyboard; the drop file's directory is missing.
    pc.keyboard.type("Ace<Enter>", true);
    pc.keyboard.type("<Enter>", false);  // pressed at the key prompt
    pc.process.tail = " c:\\nowhere\\";
    EXPECT_EQ(pc.run(), 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(pc.process.pauses, 1);
    EXPECT_TRUE(endsWith(pc.stdio.output, reportLine("Path not found", "0000:000A") + keyPrompt))
        << pc.stdio.output;
    EXPECT_EQ(pc.lastRun().lifecycle.currentFailure, FailureState::Numbered);
    EXPECT_EQ(pc.lastRun().lifecycle.currentCode, failure::pathNotFound);
    expectPutBack(pc, before);
}

TEST(Termination, BreakingChecksOffStaysOff) {
    SimPc pc;
    pc.keyboard.type("Ace<Enter>", true);
    pc.process.breakChecking = false;
    pc.run();
    EXPECT_FALSE(pc.process.breakChecking);
}

// The lifecycle on its own, on a Run built by the test.
struct Direct {
    Direct() { pc.keyboard.type("<Enter>", false); }  // answers the key prompt
    SimPc pc;
    Platform platform = pc.platform();
    Run run{platform};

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

TEST(Report, EveryRowAndTheUnprintable) {
    std::vector<std::pair<FailureCode, std::string>> cases = {
        {5, "Illegal function call"}, {6, "Overflow"}, {7, "Out of memory"},
        {11, "Division by zero"}, {14, "Out of string space"},
        {16, "String formula too complex"}, {24, "Device timeout"}, {25, "Device fault"},
        {27, "Out of paper"}, {52, "Bad file name or number"}, {53, "File not found"},
        {54, "Bad file mode"}, {55, "File already open"}, {57, "Device I/O error"},
        {59, "Bad record length"}, {61, "Disk full"}, {62, "Input past end of file"},
        {63, "Bad record number"}, {64, "Bad file name"}, {67, "Too many files"},
        {68, "Device unavailable"}, {70, "Permission denied"}, {71, "Disk not ready"},
        {72, "Disk-media error"}, {73, "Advanced feature unavailable"},
        {75, "Path/File access error"}, {76, "Path not found"},
    };
    for (FailureCode code : {0, 1, 2, 4, 8, 50, 56, 60, 77, 255, 256, 65535})
        cases.emplace_back(code, "Unprintable error");
    for (const auto& [code, text] : cases) {
        Direct d;
        d.run.console.state.outputRedirected = true;
        d.run.lifecycle.markCall(10, nullptr);
        EXPECT_EQ(d.end([&](Lifecycle& l) { l.raiseFailure(code); }), 0);
        EXPECT_EQ(d.pc.stdio.output, reportLine(text, "0000:000A")) << code;
        EXPECT_EQ(d.pc.process.pauses, 0);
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
        d.run.console.state.inputRedirected = true;
        d.run.lifecycle.location = c.location;
        d.end([](Lifecycle& l) { l.raiseFailure(failure::diskFull); });
        EXPECT_EQ(d.pc.stdio.output, reportLine("Disk full", c.shown));
    }
}

TEST(Report, KeyPromptOnlyWhenNeitherStreamIsRedirected) {
    struct Case {
        bool in, out, prompt;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const auto& c : cases) {
        Direct d;
        d.run.console.state.inputRedirected = c.in;
        d.run.console.state.outputRedirected = c.out;
        d.run.lifecycle.markCall(2, nullptr);
        d.end([](Lifecycle& l) { l.raiseFailure(failure::permissionDenied); });
        std::string expected = reportLine("Permission denied", "0000:0002");
        if (c.prompt) expected += keyPrompt;
        EXPECT_EQ(d.pc.stdio.output, expected);
        EXPECT_EQ(d.pc.process.pauses, c.prompt ? 1 : 0);
    }
}

TEST(Break, StarBreakThenThePromptAtTheConsole) {
    for (bool redirected : {false, true}) {
        Direct d;
        d.run.console.state.outputRedirected = redirected;
        d.run.lifecycle.markCall(9, nullptr);
        EXPECT_EQ(d.end([](Lifecycle& l) { l.breakProgram(); }), 0);
        EXPECT_EQ(d.pc.stdio.output, redirected ? "*Break*" : "*Break*" + keyPrompt);
        EXPECT_EQ(d.run.lifecycle.currentFailure, FailureState::Break);
    }
}

TEST(Termination, EndProgramWritesNothing) {
    Direct d;
    EXPECT_EQ(d.end([](Lifecycle& l) { l.endProgram(); }), 0);
    EXPECT_EQ(d.pc.stdio.output, "");
    EXPECT_EQ(d.pc.process.pauses, 0);
}

}  // namespace
}  // namespace kestrin
