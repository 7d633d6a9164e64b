// Every DOS error and critical error that file access can meet, on the
// simulated PC: the failure raised, and what was released before it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/file_bench.h"

namespace kestrin {
namespace {

using namespace test;

// Runs the program's file access on a simulated PC, with a fresh bench for each case, and compares
// the failure code, the log of DOS calls and what is left in the files. A case plants its trouble
// by making the nth call of one kind fail or by changing the simulated files, free space, write
// protection or handle limit, then opens, reads, writes or closes through the bench. Because calls
// are counted, the number in a row depends on the calls before it: a missing file costs a failed
// open, a create and a close before its reopen.
DosResult err(uint16_t e) {
    return DosResult::failed(e);
}

// ---- DOS errors of the opens --------------------------------------------------

TEST(FileOpenErrors, TheTable) {
    // The expected failure depends on the DOS error, on the call that met it and on the mode.
    // Error 4 on the reopen gives tooManyFiles for Output but pathFileAccessError for Record, so a
    // row of one mode says nothing about the other.
    struct Case {
        const char* what;
        uint16_t mode;
        // Runs before the open. The number given to failCall is the position among calls of that
        // kind: open 2 is the reopen, since the failed look for the missing file is open 1. The
        // last argument, where present, is the extended error; the rows named "extended 5" leave
        // it out.
        std::function<void(Bench&)> setUp;
        FailureCode expected;
        // The DOS calls in order. The digit after "open" is the access asked for and "!" marks a
        // call that failed, so "open1! create close open1! " is a missing file that was created
        // and closed and whose reopen was then refused.
        std::string opens;
    } cases[] = {
        // The drop file, missing unless the row makes it.
        {"reopen after create: 2", Output,
         [](Bench& b) { b.pc.files.failCall(SimCall::open, 2, err(2)); }, failure::fileNotFound,
         "open1! create close open1! "},
        {"reopen: 5, extended 5", Output,
         [](Bench& b) { b.pc.files.failCall(SimCall::open, 2, err(5)); },
         failure::pathFileAccessError, "open1! create close open1! "},
        {"reopen: 5, sharing", Output,
         [](Bench& b) { b.pc.files.failCall(SimCall::open, 2, err(5), 32); },
         failure::permissionDenied, "open1! create close open1! "},
        {"reopen: 5, lock", Output,
         [](Bench& b) { b.pc.files.failCall(SimCall::open, 2, err(5), 33); },
         failure::permissionDenied, "open1! create close open1! "},
        {"reopen: 4", Output, [](Bench& b) { b.pc.files.failCall(SimCall::open, 2, err(4)); },
         failure::tooManyFiles, "open1! create close open1! "},
        {"reopen: 3", Output, [](Bench& b) { b.pc.files.failCall(SimCall::open, 2, err(3)); },
         failure::tooManyFiles, "open1! create close open1! "},
        {"create: 5, extended 82", Output,
         [](Bench& b) { b.pc.files.failCall(SimCall::create, 1, err(5), 82); },
         failure::tooManyFiles, "open1! create! "},
        {"create: 5, extended 5", Output,
         [](Bench& b) { b.pc.files.failCall(SimCall::create, 1, err(5)); },
         failure::pathFileAccessError, "open1! create! "},
        {"create: 2", Output, [](Bench& b) { b.pc.files.failCall(SimCall::create, 1, err(2)); },
         failure::fileNotFound, "open1! create! "},
        {"create: 3", Output, [](Bench& b) { b.pc.files.failCall(SimCall::create, 1, err(3)); },
         failure::tooManyFiles, "open1! create! "},
        {"create: no free handle", Output, [](Bench& b) { b.pc.files.handleLimit = 0; },
         failure::tooManyFiles, "open1! create! "},
        {"open: no free handle", Output,
         [](Bench& b) {
             // The file has to exist here. Were it missing, the open would fail for that reason
             // first and the handle limit would only show at the create, as in the row above.
             b.pc.files.files[dropPath] = {"old"};
             b.pc.files.handleLimit = 0;
         },
         failure::tooManyFiles, "open1! "},
        {"open: read-only drop file", Output,
         [](Bench& b) {
             // The second value makes the file read-only. The refusal does not count as a missing
             // file, so no create follows and the old file is not replaced.
             b.pc.files.files[dropPath] = {"old", true};
         },
         failure::pathFileAccessError, "open1! "},
        {"open: shared by another program", Output,
         [](Bench& b) {
             // The third value marks the file as in use by another program. The open gives
             // permissionDenied, where the read-only file above gives pathFileAccessError,
             // although both stop at the same call.
             b.pc.files.files[dropPath] = {"old", false, true};
         },
         failure::permissionDenied, "open1! "},
        {"open: 12", Output, [](Bench& b) { b.pc.files.failCall(SimCall::open, 1, err(12)); },
         failure::tooManyFiles, "open1! "},
        {"close after create: 6", Output,
         [](Bench& b) { b.pc.files.failCall(SimCall::close, 1, err(6)); },
         failure::pathFileAccessError, "open1! create close! "},
        {"close after create: sharing", Output,
         [](Bench& b) { b.pc.files.failCall(SimCall::close, 1, err(5), 32); },
         failure::permissionDenied, "open1! create close! "},

        // The configuration file.
        {"reopen: 2", Record, [](Bench& b) { b.pc.files.failCall(SimCall::open, 2, err(2)); },
         failure::fileNotFound, "open2! create close open2! "},
        {"reopen: 5 lowers the access", Record,
         [](Bench& b) { b.pc.files.failCall(SimCall::open, 2, err(5)); }, 0,
         "open2! create close open2! open1 "},
        {"reopen: 4", Record, [](Bench& b) { b.pc.files.failCall(SimCall::open, 2, err(4)); },
         failure::pathFileAccessError, "open2! create close open2! "},
        {"create: 5, extended 82", Record,
         [](Bench& b) { b.pc.files.failCall(SimCall::create, 1, err(5), 82); },
         failure::tooManyFiles, "open2! create! "},
        {"create: 5, extended 5", Record,
         [](Bench& b) { b.pc.files.failCall(SimCall::create, 1, err(5)); },
         failure::pathFileAccessError, "open2! create! "},
        {"create: 2", Record, [](Bench& b) { b.pc.files.failCall(SimCall::create, 1, err(2)); },
         failure::fileNotFound, "open2! create! "},
        {"create: no free handle", Record, [](Bench& b) { b.pc.files.handleLimit = 0; },
         failure::pathFileAccessError, "open2! create! "},
        {"open: no free handle", Record,
         [](Bench& b) {
             // Same trouble as the drop file's row, but the Record open reports it as
             // pathFileAccessError. It also does not step down to a lower access, which happens
             // after a refusal with 5 and not for want of a handle.
             b.pc.files.files[configPath] = {"x"};
             b.pc.files.handleLimit = 0;
         },
         failure::pathFileAccessError, "open2! "},
        {"open: shared by another program", Record,
         [](Bench& b) {
             // A Record open that is refused tries access 2, then 1, then 0, and fails only when
             // the last is refused too. The drop file's open has a single access and gives up
             // after open1.
             b.pc.files.files[configPath] = {"x", false, true};
         },
         failure::permissionDenied, "open2! open1! open0! "},
        {"open: 5 at every access", Record,
         [](Bench& b) {
             b.pc.files.files[configPath] = {"x"};
             // Opens 1, 2 and 3 are the tries at access 2, 1 and 0. Leaving one of them out would
             // let the open succeed at that access, as the row "reopen: 5 lowers the access" does.
             for (unsigned n = 1; n <= 3; ++n) b.pc.files.failCall(SimCall::open, n, err(5));
         },
         failure::pathFileAccessError, "open2! open1! open0! "},
        {"open: 12", Record, [](Bench& b) { b.pc.files.failCall(SimCall::open, 1, err(12)); },
         failure::pathFileAccessError, "open2! "},
    };
    for (const auto& c : cases) {
        // A new bench for each row, because call counts, planted failures and simulated files
        // would otherwise carry over and shift the nth call of the next row.
        Bench b;
        c.setUp(b);
        EXPECT_EQ(c.mode == Output ? b.openDrop() : b.openConfig(), c.expected) << c.what;
        EXPECT_EQ(b.opens(), c.opens) << c.what;
        // Only the row that lowers the access succeeds. Its channel is still open at this point,
        // so it must be closed before the checks below can ask for no open handle and no channel.
        if (c.expected == 0) {
            EXPECT_EQ(b.closeAll(), 0);
        }
        EXPECT_EQ(b.pc.files.openHandleCount(), 0u) << c.what;
        // A failed open must not leave channel 1 registered either; a closed handle alone would
        // not show that.
        EXPECT_EQ(b.run->files.channel(1), nullptr) << c.what;
    }
}

TEST(FileOpenErrors, BeforeDos3ThereIsNoExtendedError) {
    // These rows reuse troubles of the table above on DOS 2.11. The planted extended errors must
    // make no difference: a create refused with 5 is tooManyFiles whether 82 or 5 is planted,
    // while above the extended error 5 gave pathFileAccessError.
    struct Case {
        const char* what;
        uint16_t mode;
        std::function<void(Bench&)> setUp;
        FailureCode expected;
    } cases[] = {
        {"create refused with 5", Output,
         [](Bench& b) { b.pc.files.failCall(SimCall::create, 1, err(5), 82); },
         failure::tooManyFiles},
        {"create refused with 5, record", Record,
         [](Bench& b) { b.pc.files.failCall(SimCall::create, 1, err(5), 5); },
         failure::tooManyFiles},
        {"read-only drop file", Output,
         [](Bench& b) {
             b.pc.files.files[dropPath] = {"old", true};
         },
         failure::pathFileAccessError},
        {"sharing on open", Output,
         [](Bench& b) { b.pc.files.failCall(SimCall::open, 1, err(5), 32); },
         failure::pathFileAccessError},
        {"sharing on reopen, record", Record,
         [](Bench& b) {
             b.pc.files.files[configPath] = {"x"};
             // All three accesses must be refused for the open to fail. The sharing value 32 would
             // mean permissionDenied on a later DOS; here the plain error 5 decides and gives
             // pathFileAccessError.
             for (unsigned n = 1; n <= 3; ++n) b.pc.files.failCall(SimCall::open, n, err(5), 32);
         },
         failure::pathFileAccessError},
        {"close after create", Output,
         [](Bench& b) { b.pc.files.failCall(SimCall::close, 1, err(5), 33); },
         failure::pathFileAccessError},
    };
    for (const auto& c : cases) {
        Bench b;
        // The version has to be set before the open, since it decides whether the extended error
        // may be asked for.
        b.pc.process.version = {2, 11};
        c.setUp(b);
        EXPECT_EQ(c.mode == Output ? b.openDrop() : b.openConfig(), c.expected) << c.what;
        // The failure code alone could come out right by chance, so the test also checks that the
        // extended error was not requested at all.
        EXPECT_FALSE(b.extendedErrorAsked()) << c.what;
    }
    // The same read refusal tells a lock apart only from DOS 3.0 on.
    for (uint8_t major : {2, 3}) {
        Bench b;
        b.pc.process.version = {major, 0};
        b.pc.files.files[configPath] = {"x"};
        ASSERT_EQ(b.openConfig(), 0);
        // Locked only after the open has succeeded, so that the refusal meets the read and not the
        // open.
        b.pc.files.files[configPath].locked = true;
        EXPECT_EQ(b.read(), major < 3 ? failure::pathFileAccessError : failure::permissionDenied);
    }
}

// ---- DOS errors after the open ------------------------------------------------

TEST(FileTransferErrors, WhatIsReleasedBeforeTheFailure) {
    // One line is 255 characters plus CR and LF, 257 bytes. Two lines make 514, which is what
    // pushes the buffer over its end and forces a write inside writeLine.
    const std::string k513(255, 'k');
    struct Case {
        const char* what;
        bool output;
        std::function<void(Bench&)> setUp;
        FailureCode expected;
        // Tells who closed the channel. "close " means the failing call left it open for the
        // termination; an empty string means it was already released when the failure was raised,
        // as happens for a full disk.
        std::string afterFailure;  // what the termination's closeAll still did
        // In the output rows the first write is the one that cuts the old file and the second
        // carries data. Refusing the first therefore leaves "abc", while refusing the second
        // leaves an empty file.
        std::string fileAfterwards;
    } cases[] = {
        {"seek refused", false, [](Bench& b) { b.pc.files.failCall(SimCall::seek, 1, err(1)); },
         failure::badRecordNumber, "close ", "abc"},
        {"read refused", false, [](Bench& b) { b.pc.files.failCall(SimCall::read, 1, err(6)); },
         failure::pathFileAccessError, "close ", "abc"},
        {"read locked", false, [](Bench& b) { b.pc.files.failCall(SimCall::read, 1, err(5), 33); },
         failure::permissionDenied, "close ", "abc"},
        // 513 bytes: the flush of the full buffer happens in writeLine; its
        // bytes are given up and the channel stays open for the termination.
        {"flush in writeLine refused", true,
         [](Bench& b) { b.pc.files.failCall(SimCall::write, 2, err(5), 33); },
         failure::permissionDenied, "close ", ""},
        {"truncation in writeLine refused", true,
         [](Bench& b) { b.pc.files.failCall(SimCall::write, 1, err(5)); },
         failure::pathFileAccessError, "close ", "abc"},
        {"disk full in writeLine", true, [](Bench& b) { b.pc.files.drives['C'].freeBytes = 300; },
         failure::diskFull, "",
         std::string(255, 'k') + "\r\n" + std::string(46, 'k')},  // "abc" gave 3 back
    };
    for (const auto& c : cases) {
        Bench b;
        const std::string& name = c.output ? dropPath : configPath;
        b.pc.files.files[name] = {"abc"};
        // Ample space by default, set before setUp runs so that the disk-full row can lower it to
        // 300. In the other order this line would undo that row. With the 3 bytes of "abc" given
        // back, 303 fit: 257 of the first line and 46 of the second.
        if (c.output) b.pc.files.drives['C'].freeBytes = UINT64_MAX;
        c.setUp(b);
        FailureCode got;
        if (c.output) {
            ASSERT_EQ(b.openDrop(), 0);
            got = b.line(k513);
            // The first line may simply stay in the buffer, so a second one is sent. If that
            // passes too, the row has not reached the flush it is meant to test, and the next line
            // reports it.
            if (!got) got = b.line(k513);
            if (!got) ADD_FAILURE() << c.what << ": no failure in writeLine";
        } else {
            ASSERT_EQ(b.openConfig(), 0);
            got = b.read();
        }
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(b.afterFailure(), c.afterFailure) << c.what;
        // Checked after the termination has closed the file, so this also shows that bytes of a
        // refused flush are not written later by that close.
        EXPECT_EQ(b.pc.files.files.at(name).bytes, c.fileAfterwards) << c.what;
        EXPECT_EQ(b.pc.files.openHandleCount(), 0u) << c.what;
    }
}

TEST(FileTransferErrors, CloseAllReleasesTheChannelThatFails) {
    struct Case {
        const char* what;
        std::function<void(Bench&)> setUp;
        FailureCode expected;
        std::string fileAfterwards;
        // Close calls in the whole run. The drop file exists beforehand, so there is no create
        // with a close of its own. The value 1 also shows that a close DOS refuses is not
        // repeated, unlike one abandoned by a critical error.
        unsigned closes;
    } cases[] = {
        {"truncation refused", [](Bench& b) { b.pc.files.failCall(SimCall::write, 1, err(5), 32); },
         failure::permissionDenied, "old", 1},
        {"write refused", [](Bench& b) { b.pc.files.failCall(SimCall::write, 2, err(5)); },
         failure::pathFileAccessError, "", 1},
        {"close refused", [](Bench& b) { b.pc.files.failCall(SimCall::close, 1, err(6)); },
         failure::pathFileAccessError, std::string(200, 'z') + "\r\n", 1},
        {"disk full", [](Bench& b) { b.pc.files.drives['C'].freeBytes = 97; },
         failure::diskFull,  // + "old"
         std::string(100, 'z'), 1},
        {"disk full at the last byte", [](Bench& b) { b.pc.files.drives['C'].freeBytes = 198; },
         failure::diskFull, std::string(200, 'z') + "\r", 1},
    };
    for (const auto& c : cases) {
        Bench b;
        b.pc.files.files[dropPath] = {"old"};
        b.pc.files.drives['C'].freeBytes = UINT64_MAX;
        ASSERT_EQ(b.openDrop(), 0);
        // Planted after the open but before the line. The 202 bytes of the line wait in the
        // buffer, so the trouble shows in closeAll. With 97 bytes free plus the 3 of "old", 100
        // are kept; with 198 plus 3, 201 are kept and only the LF is lost.
        c.setUp(b);
        ASSERT_EQ(b.line(std::string(200, 'z')), 0);
        EXPECT_EQ(b.closeAll(), c.expected) << c.what;
        EXPECT_EQ(b.afterFailure(), "") << c.what;  // nothing left for the termination
        EXPECT_EQ(b.pc.files.callCount(SimCall::close), c.closes) << c.what;
        EXPECT_EQ(b.pc.files.files.at(dropPath).bytes, c.fileAfterwards) << c.what;
        EXPECT_EQ(b.pc.files.openHandleCount(), 0u) << c.what;
        EXPECT_FALSE(b.pc.process.interruptionsHeld)
            << c.what;  // the termination's closeAll came to its end
    }
}

// ---- critical errors ----------------------------------------------------------

CriticalError crit(uint8_t code, bool characterDevice = false, uint16_t extended = 0) {
    // The defaults stand for a disk error without an extended error, so a row with just a code
    // tests the code alone.
    return CriticalError{code, characterDevice, extended};
}

TEST(FileCriticalErrors, EachClassGivesItsFailure) {
    struct Case {
        // The same code can mean different things for a disk and a character device: 0x02 gives
        // diskNotReady for a disk and deviceTimeout for a device, 0x07 gives diskMediaError and
        // deviceIoError.
        CriticalError error;
        // Decides whether the extended error counts. Code 0x0C with 32 is permissionDenied on 5.0
        // but deviceIoError on 2.11, the same as without an extended error.
        DosVersion version;
        FailureCode expected;
    } cases[] = {
        {crit(0x0C, false, 32), {5, 0}, failure::permissionDenied},
        {crit(0x0C, false, 33), {5, 0}, failure::permissionDenied},
        {crit(0x02, false, 32),
         {3, 0},
         failure::permissionDenied},                               // the extended error comes first
        {crit(0x0C, false, 32), {2, 11}, failure::deviceIoError},  // none before 3.0
        {crit(0x00), {5, 0}, failure::permissionDenied},
        {crit(0x01), {5, 0}, failure::deviceUnavailable},
        {crit(0x09, true), {5, 0}, failure::outOfPaper},
        {crit(0x0A), {5, 0}, failure::deviceFault},
        {crit(0x02), {5, 0}, failure::diskNotReady},
        {crit(0x02, true), {5, 0}, failure::deviceTimeout},
        {crit(0x07), {5, 0}, failure::diskMediaError},
        {crit(0x07, true), {5, 0}, failure::deviceIoError},
        {crit(0x03), {5, 0}, failure::deviceIoError},
        {crit(0x04), {5, 0}, failure::deviceIoError},
        {crit(0x05), {5, 0}, failure::deviceIoError},
        {crit(0x06), {5, 0}, failure::deviceIoError},
        {crit(0x08), {5, 0}, failure::deviceIoError},
        {crit(0x0B), {5, 0}, failure::deviceIoError},
        {crit(0x0C), {5, 0}, failure::deviceIoError},
    };
    for (const auto& c : cases) {
        Bench b;
        b.pc.process.version = c.version;
        // The very first open is abandoned, before the program can learn whether the file exists.
        b.pc.files.failCall(SimCall::open, 1, DosResult::criticalFailure(c.error));
        EXPECT_EQ(b.openDrop(), c.expected)
            << int(c.error.code) << " ext " << c.error.extendedError;
        EXPECT_EQ(b.opens(), "open1! ") << int(c.error.code);  // never taken for a missing file
        // One reset is expected only when the code is 0 and there is no extended error. The rows
        // that reach permissionDenied through 32 or 33 must not reset the disks, which is why the
        // failure alone does not decide here.
        EXPECT_EQ(b.pc.files.callCount(SimCall::resetDisks),
                  c.error.code == 0 && c.expected == failure::permissionDenied &&
                          c.error.extendedError == 0
                      ? 1u
                      : 0u);
    }
}

TEST(FileCriticalErrors, WhereTheyArise) {
    // The same error is used in each row, so the failure is diskNotReady throughout and only the
    // place where it arises varies.
    const CriticalError notReady = crit(0x02);
    const std::string big(255, 'g');
    struct Case {
        const char* what;
        bool output;
        SimCall call;
        // Counted over the whole run. The files are missing at the start, so close 1 is the one
        // after the create and open 2 is the reopen; the close in closeAll is number 2.
        unsigned nth;
        std::function<FailureCode(Bench&)> act;
        // The whole log, including closes made by the termination, which has already run when the
        // failing call returns. The flush rows for writeLine and closeAll thus have the same
        // string here, and only afterFailure tells which of the two closed the handle.
        std::string opens;
        std::string afterFailure;
    } cases[] = {
        {"create of the config file", false, SimCall::create, 1,
         [](Bench& b) { return b.openConfig(); }, "open2! create! ", ""},
        {"close after create: the handle is closed for good", false, SimCall::close, 1,
         [](Bench& b) { return b.openConfig(); }, "open2! create close! close ", ""},
        {"reopen after create", false, SimCall::open, 2, [](Bench& b) { return b.openConfig(); },
         "open2! create close open2! ", ""},
        {"seek", false, SimCall::seek, 1,
         [](Bench& b) {
             // The result is not checked here. Had this open failed, the log compared below would
             // differ.
             b.openConfig();
             return b.read();
         },
         "open2! create close open2 close ", "close "},
        {"read", false, SimCall::read, 1,
         [](Bench& b) {
             b.openConfig();
             return b.read();
         },
         "open2! create close open2 close ", "close "},
        {"flush in writeLine: the channel stays open", true, SimCall::write, 2,
         [&](Bench& b) {
             b.openDrop();
             // The first line stays buffered and the second triggers the flush, whose result is
             // the one the row returns.
             b.line(big);
             return b.line(big);
         },
         "open1! create close open1 close ", "close "},
        {"flush in closeAll: released first", true, SimCall::write, 1,
         [](Bench& b) {
             b.openDrop();
             b.line("x");
             return b.closeAll();
         },
         "open1! create close open1 close ", ""},
        {"close in closeAll: closed for good, released first", true, SimCall::close, 2,
         [](Bench& b) {
             b.openDrop();
             b.line("x");
             return b.closeAll();
         },
         "open1! create close open1 close! close ", ""},
    };
    for (const auto& c : cases) {
        Bench b;
        b.pc.files.failCall(c.call, c.nth, DosResult::criticalFailure(notReady));
        EXPECT_EQ(c.act(b), failure::diskNotReady) << c.what;
        EXPECT_EQ(b.opens(), c.opens) << c.what;
        EXPECT_EQ(b.afterFailure(), c.afterFailure) << c.what;
        EXPECT_EQ(b.pc.files.openHandleCount(), 0u) << c.what;
    }
}

TEST(FileCriticalErrors, WriteProtectedDiskIsResetBeforeTheFailure) {
    {
        Bench b;  // config.qdr missing on a write-protected disk
        // The missing file sends the open on to the create, and that is where the write protection
        // is met.
        b.pc.files.drives['C'].writeProtected = true;
        EXPECT_EQ(b.openConfig(), failure::permissionDenied);
        EXPECT_EQ(b.pc.files.callCount(SimCall::resetDisks), 1u);
        EXPECT_EQ(b.pc.files.files.count(configPath), 0u);
    }
    {
        Bench b;  // the drop file exists; the write-protect shows at closeAll
        b.pc.files.files[dropPath] = {"old"};
        b.pc.files.drives['C'].writeProtected = true;
        // Opening an existing file and buffering a line write nothing to the disk, so both succeed
        // despite the write protection.
        ASSERT_EQ(b.openDrop(), 0);
        ASSERT_EQ(b.line("x"), 0);
        EXPECT_EQ(b.closeAll(), failure::permissionDenied);
        std::string order;
        // Builds the order of the calls that matter. A close with a stamp belongs to the
        // termination, so "late-close" would show that closeAll raised its failure before
        // releasing the handle.
        for (const auto& r : b.pc.files.log) {
            if (r.call == SimCall::write) order += "write ";
            if (r.call == SimCall::resetDisks) order += "reset ";
            if (r.call == SimCall::close) order += r.stamp ? "late-close " : "close ";
        }
        EXPECT_EQ(order, "write reset close ");
        EXPECT_EQ(b.pc.files.files.at(dropPath).bytes, "old");
    }
}

// A close that DOS abandons on a write-protected disk: the disks are reset
// before the handle is closed once more, and the failure is the close's.
TEST(FileCriticalErrors, AbandonedCloseOnAWriteProtectedDiskResetsBeforeClosingAgain) {
    struct Case {
        const char* what;
        // The first close follows the create, as the files are missing at the start. The second,
        // for the drop file, is the one in closeAll.
        unsigned nth;  // the close that is abandoned
        std::function<FailureCode(Bench&)> act;
        const char* order;
    } cases[] = {
        {"the close after the create", 1, [](Bench& b) { return b.openConfig(); },
         "close! reset close "},
        {"the close in closeAll", 2,
         [](Bench& b) {
             b.openDrop();
             b.line("x");
             return b.closeAll();
         },
         "close close! reset close "},
    };
    for (const auto& c : cases) {
        Bench b;
        b.pc.files.failCall(
            SimCall::close, c.nth,
            DosResult::criticalFailure(CriticalError{criticalError::writeProtect, false, 0}));
        EXPECT_EQ(c.act(b), failure::permissionDenied) << c.what;
        std::string order;
        for (const auto& r : b.pc.files.log) {
            // Skipped so that a close made by the termination cannot pass for the repeated close
            // that must come before the failure.
            if (r.stamp) continue;  // the termination's own calls
            if (r.call == SimCall::resetDisks) order += "reset ";
            // The abandoned close appears as "close!", so the expected order shows the reset
            // between it and the close that succeeds.
            if (r.call == SimCall::close) order += r.result.ok() ? "close " : "close! ";
        }
        EXPECT_EQ(order, c.order) << c.what;
        EXPECT_EQ(b.pc.files.openHandleCount(), 0u) << c.what;
    }
}

}  // namespace
}  // namespace kestrin

namespace kestrin {
namespace {

using namespace test;

// Found by fuzzing: a channel given up before its failure, whose close DOS
// abandons with a critical error, must not leave its handle open.
TEST(FileTransferErrors, AnAbandonedCloseStillClosesTheHandle) {
    struct Case {
        const char* what;
        // The old 3 bytes are given back when the file is cut, so 3 free bytes make room for 6 of
        // the 7 in "hello" with CR and LF, one too few.
        uint64_t freeBytes;
        // A success here means that no write failure is planted and the full disk alone causes the
        // trouble.
        DosResult write;
        // The failure of the write, not of the close. The close's own critical error would give
        // diskNotReady, and it must not replace the failure that came first.
        FailureCode code;
    } cases[] = {
        {"disk full at closeAll", 3, DosResult::success(0), failure::diskFull},
        {"a refused write at closeAll", UINT64_MAX, DosResult::failed(dosError::accessDenied),
         failure::pathFileAccessError},
    };
    for (const auto& c : cases) {
        Bench b;
        b.pc.files.files[dropPath].bytes = "old";
        ASSERT_EQ(b.openDrop(), 0) << c.what;
        ASSERT_EQ(b.line("hello"), 0) << c.what;
        b.pc.files.drives['C'].freeBytes = c.freeBytes;
        // Write 2 is the data; write 1, which cuts the old file, is allowed to pass.
        if (!c.write.ok()) b.pc.files.failCall(SimCall::write, 2, c.write);
        // The file exists, so the open needed no create and the first close is the one that gives
        // up the channel. A second close has to follow for the handle count below to reach zero.
        b.pc.files.failCall(SimCall::close, 1,
                            DosResult::criticalFailure(CriticalError{2, false, 0}));
        EXPECT_EQ(b.closeAll(), c.code) << c.what;
        EXPECT_EQ(b.pc.files.openHandleCount(), 0u) << c.what;
    }
}

}  // namespace
}  // namespace kestrin
