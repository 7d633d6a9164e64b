// File-name qualification: the name rules as one table, with current drive C
// and current directory \GAMES, and the rows that need another setting.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../support/texts.h"
#include "main/sim_main.h"
#include "services/files/qualify.h"
#include "services/run.h"

namespace kestrin {
namespace {

// "" marks a refused name; "!bad" and "!dev" name the failure.
std::string qualify(sim::SimFiles& files, const std::string& name) {
    QualifiedName q;
    switch (applyNameRules(test::text(name), files, q)) {
        case QualifyOutcome::badFileName: return "!bad";
        case QualifyOutcome::deviceUnavailable: return "!dev";
        case QualifyOutcome::ok: break;
    }
    EXPECT_EQ(q.bytes[q.length], 0);
    return std::string(q.bytes, q.length);
}

TEST(QualifyFileName, RulesFromGames) {
    sim::SimFiles files;
    files.setCurrentDirectory('C', "GAMES");
    files.drives['A'] = sim::SimDrive{};  // A: at its root
    std::string long125 = "C:";
    for (int i = 0; i < 13; ++i) long125 += "\\ABCDEFGH";
    long125 += "\\ABCDE";
    ASSERT_EQ(long125.size(), 125u);
    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {"config.qdr", "C:\\GAMES\\CONFIG.QDR"},
        {"C:\\BBS\\Door.Sys", "C:\\BBS\\DOOR.SYS"},
        {"C:\\BBSDoor.Sys", "C:\\BBSDOOR.SYS"},  // a prefix without its closing backslash
        {"C:\\DOORSDoor.Sys", "!bad"},           // the ninth character brings a dot, then a second
        {"A:Door.Sys", "A:\\DOOR.SYS"},          // the current directory of A:, its root
        {"Door.Sys", "C:\\GAMES\\DOOR.SYS"},
        {"c:door.sys", "C:\\GAMES\\DOOR.SYS"},  // drive letter upper-cased, then C's directory
        {"C:", "C:\\GAMES\\"},                  // nothing after the drive
        {"Q:Door.Sys", "!dev"},                 // no such drive
        {"Q:\\Door.Sys", "Q:\\DOOR.SYS"},       // no current directory asked for
        {"..\\Door.Sys", "C:\\DOOR.SYS"},
        {"..\\..\\Door.Sys", "!bad"},  // above the root
        {"C:\\..\\Door.Sys", "!bad"},
        {".\\Door.Sys", "C:\\GAMES\\DOOR.SYS"},
        {"C:\\BBS\\.\\X\\..\\Door.Sys", "C:\\BBS\\DOOR.SYS"},
        {"C:\\BBS\\.", "C:\\BBS\\"},  // an ending "." as if a separator followed
        {"C:\\BBS\\X\\..", "C:\\BBS\\"},
        {".x", "!bad"},
        {"..x", "!bad"},
        {"...", "!bad"},
        {"C:\\.BBS\\Door.Sys", "!bad"},
        {"a.b.c", "!bad"},                            // a second dot
        {"ABCDEFGHIJKL", "C:\\GAMES\\ABCDEFGH.IJK"},  // dot after the eighth, three kept
        {"ABCDEFGH.IJKLMN", "C:\\GAMES\\ABCDEFGH.IJK"},
        {"ABCDEFGHIJKL.X", "!bad"},  // the typed dot is a second one
        {"C:\\DOWNLOADS\\", "C:\\DOWNLOAD.S\\"},
        {"C:/BBS/Door.Sys", "C:/BBS/DOOR.SYS"},  // a slash separates and stays
        {"C:\\BBS/X\\..\\Door.Sys", "C:\\BBS/DOOR.SYS"},
        {"a b\x82\xff.q", "C:\\GAMES\\A B\x82\xff.Q"},  // blanks and bytes from 128 up unchanged
        {"`az{}~", "C:\\GAMES\\`AZ{}~"},
        {"C:\\B*S\\Door.Sys", "C:\\B*S\\DOOR.SYS"},  // a wildcard in an earlier component passes
        {"C:\\BBS\\*.Sys", "!bad"},
        {"C:\\BBS\\Door.Sy?", "!bad"},
        {"C:\\BB?\\", "C:\\BB?\\"},       // forgotten at the separator
        {"\tC:\\BBS\\Door.Sys", "!bad"},  // a tab from the command tail
        {std::string("C:\\B\0S\\X", 8), "!bad"},
        {"C:\\BBS\\x\x1f", "!bad"},
        {"C:\\BBS\\Door.Sys\x7f",
         "C:\\BBS\\DOOR.SYS"},                 // 127 is not refused; cut as a fourth extension byte
        {long125 + "\\XY", long125 + "\\XY"},  // 128 characters
        {long125 + "\\XYZ", long125 + "\\XYZ"},  // 129
        {long125 + "\\XYZW", "!bad"},            // 130
        {long125 + "\\XYZ.E", "!bad"},
        {long125 + "\\..", long125.substr(0, 120)},  // 128 while ".." is in the buffer
        {long125 + "\\X\\..", "!bad"},               // 130 while ".." is in the buffer
    };
    for (const auto& c : cases) EXPECT_EQ(qualify(files, c.name), c.expected) << c.name;
    for (char refused : std::string("\"+,:;<=>[]|")) {
        EXPECT_EQ(qualify(files, std::string("C:\\B") + refused + "S\\Door.Sys"), "!bad")
            << refused;
        EXPECT_EQ(qualify(files, std::string("Door") + refused), "!bad") << refused;
    }
}

TEST(QualifyFileName, FromTheRootAndAnotherCurrentDrive) {
    sim::SimFiles files;
    files.setCurrentDirectory('D', "BBS\\DOORS");
    EXPECT_EQ(qualify(files, "config.qdr"), "C:\\CONFIG.QDR");
    EXPECT_EQ(qualify(files, "..\\Door.Sys"), "!bad");  // above C's root
    EXPECT_EQ(qualify(files, "d:Door.Sys"), "D:\\BBS\\DOORS\\DOOR.SYS");
    EXPECT_EQ(qualify(files, "d:..\\Door.Sys"), "D:\\BBS\\DOOR.SYS");
    files.currentDriveNumber = 3;
    EXPECT_EQ(qualify(files, "Door.Sys"), "D:\\BBS\\DOORS\\DOOR.SYS");
    EXPECT_EQ(qualify(files, "\\Door.Sys"), "D:\\DOOR.SYS");
}

TEST(QualifyFileName, FailuresAreRaisedBeforeAnyChannelCheck) {
    sim::SimPc pc;
    pc.stdio.outputRedirected = true;
    Platform p = pc.platform();
    auto run = std::make_unique<kestrin::Run>(p);
    struct Case {
        std::string name;
        uint16_t channel;
        FailureCode code;
    } cases[] = {
        {"C:\\DOORSDoor.Sys", 0, failure::badFileName},  // not "Bad file name or number"
        {"Q:Door.Sys", 300, failure::deviceUnavailable},
        {"C:\\BBS\\*.SYS", 1, failure::badFileName},
    };
    for (const auto& c : cases) {
        run = std::make_unique<kestrin::Run>(p);
        run->console.testRedirection();  // so that a failure asks for no key
        try {
            run->files.openFile(test::text(c.name), c.channel, -1, 2);
            ADD_FAILURE() << c.name << " opened";
        } catch (const sim::SimExit&) {
            EXPECT_EQ(run->lifecycle.currentCode(), c.code) << c.name;
        }
    }
    EXPECT_EQ(pc.files.callCount(sim::SimCall::open), 0u);
}

}  // namespace
}  // namespace kestrin
