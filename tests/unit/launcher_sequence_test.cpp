// The main sequence on the simulated PC: the order of its three phases, the
// configuration file created when missing, and where a failure stops it.

#include <gtest/gtest.h>

#include <string>

#include "../support/door_sys.h"
#include "../support/sim_paths.h"
#include "main/sim_main.h"

namespace kestrin {
namespace {

using sim::SimCall;
using test::configPath;
using test::doorSys;
using test::dropPath;
using test::workedRecord;

// C:\GAMES current, C:\BBS present, the tail " C:\BBS\".
struct Machine {
    Machine() {
        test::makeGameAndBbsFolders(pc.files);
        pc.process.tail = " c:\\bbs\\";
        // Each file call is stamped with how far the dialogue had come:
        // 100 once the banner is on the screen, plus the keys not yet read.
        pc.files.stamp = [this] {
            bool banner = pc.display.rowText(1).find("KESTRIN") != std::string::npos;
            return static_cast<uint16_t>((banner ? 100 : 0) + pc.keyboard.keys.size());
        };
    }
    sim::SimPc pc;
};

TEST(MainSequence, TypicalRunAtTheConsoleInItsThreePhases) {
    Machine m;
    m.pc.files.files[configPath].bytes = workedRecord();
    m.pc.keyboard.type("Ace<Enter>", false);  // each key comes while the program waits
    EXPECT_EQ(m.pc.run(), 0);

    EXPECT_EQ(m.pc.files.files[dropPath].bytes, doorSys("Ace", "The Sysop"));
    EXPECT_EQ(m.pc.files.files[configPath].bytes, workedRecord());  // never written
    EXPECT_EQ(m.pc.display.rowText(1), "KESTRIN v1.01.  Runs Quandor #2 straight from DOS.");
    EXPECT_EQ(m.pc.display.rowText(2), "");
    EXPECT_EQ(m.pc.display.rowText(3), "What name will you use for the game? Ace");
    EXPECT_EQ(m.pc.stdio.output, "");  // nothing reported, no key asked for

    // Configuration read and closed before the screen was touched; the drop
    // file opened only after the whole name had been read.
    bool configClosed = false, dropOpened = false;
    for (const auto& call : m.pc.files.log) {
        if (call.name == configPath) {
            EXPECT_EQ(call.stamp, 4) << "config call after the dialogue began";
            EXPECT_FALSE(dropOpened);
            if (call.call == SimCall::close) configClosed = true;
        }
        if (call.name == dropPath) {
            EXPECT_TRUE(configClosed);
            EXPECT_EQ(call.stamp, 100) << "drop-file call before the name was accepted";
            dropOpened = true;
        }
    }
    EXPECT_TRUE(configClosed);
    EXPECT_TRUE(dropOpened);
    EXPECT_EQ(m.pc.files.openHandleCount(), 0u);
}

TEST(MainSequence, MissingConfigIsCreatedEmptyAndDecodesToThirtyTwoZeros) {
    Machine m;
    m.pc.stdio.inputRedirected = m.pc.stdio.outputRedirected = true;
    m.pc.stdio.input = "Ace\r";
    EXPECT_EQ(m.pc.run(), 0);
    ASSERT_EQ(m.pc.files.files.count(configPath), 1u);
    EXPECT_EQ(m.pc.files.files[configPath].bytes, "");
    EXPECT_EQ(m.pc.files.files[dropPath].bytes, doorSys("Ace", test::newConfigSysop));
}

TEST(MainSequence, FailureInTheConfigurationStepNeverShowsTheBanner) {
    Machine m;
    m.pc.stdio.outputRedirected = true;
    m.pc.files.files[configPath].bytes = workedRecord();
    m.pc.files.failCall(SimCall::read, 1, DosResult::failed(dosError::accessDenied), 0);
    m.pc.keyboard.type("Ace<Enter>", true);
    EXPECT_EQ(m.pc.run(), 1);
    EXPECT_EQ(m.pc.stdio.output,
              "\r\nPath/File access error in module KESTRIN  at address 0000:0003\r\n");
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(m.pc.display.rowText(row), "") << row;
    EXPECT_EQ(m.pc.keyboard.keys.size(), 4u);  // the name was never asked for
    EXPECT_EQ(m.pc.files.files.count(dropPath), 0u);
}

TEST(MainSequence, BreakAtThePromptNeverOpensTheDropFile) {
    Machine m;
    m.pc.files.files[dropPath].bytes = "old";
    m.pc.keyboard.type("Ac<C-c>x", false);  // x answers the key prompt
    EXPECT_EQ(m.pc.run(), 1);
    for (const auto& call : m.pc.files.log) EXPECT_NE(call.name, dropPath);
    EXPECT_EQ(m.pc.files.files[dropPath].bytes, "old");
    EXPECT_EQ(m.pc.display.rowText(3), "What name will you use for the game? Ac*Break*");
}

// A DOS shell leaves the blank before a redirection in the tail
// ("KESTRIN C:\BBS\ < IN.TXT"): the drop file is still C:\BBS\DOOR.SYS,
// never a name that begins with a blank.
TEST(MainSequence, BlanksEndingTheTailAreDropped) {
    Machine m;
    m.pc.process.tail = " C:\\BBS\\ ";
    m.pc.stdio.inputRedirected = m.pc.stdio.outputRedirected = true;
    m.pc.stdio.input = "Ace\r";
    EXPECT_EQ(m.pc.run(), 0);
    EXPECT_EQ(m.pc.files.files[dropPath].bytes, doorSys("Ace", test::newConfigSysop));
    for (const auto& call : m.pc.files.log)
        EXPECT_EQ(call.name.find(' '), std::string::npos) << call.name;
}

TEST(MainSequence, MissingDropDirectoryIsReportedAfterTheName) {
    Machine m;
    m.pc.process.tail = " C:\\NOSUCH\\";
    m.pc.stdio.inputRedirected = m.pc.stdio.outputRedirected = true;
    m.pc.stdio.input = "Ace\r";
    EXPECT_EQ(m.pc.run(), 1);
    EXPECT_EQ(m.pc.stdio.output,
              "KESTRIN v1.01.  Runs Quandor #2 straight from DOS.\r\n\r\n"
              "What name will you use for the game? Ace\r\n"
              "\r\nPath not found in module KESTRIN  at address 0000:000A\r\n");
}

}  // namespace
}  // namespace kestrin
