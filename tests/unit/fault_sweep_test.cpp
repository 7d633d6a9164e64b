// The fault sweep: a whole typical run, repeated once for every DOS file call
// it makes and every error that call can meet. Every run must end with at
// most one report line of the failure table (exactly one when the drop file
// is not complete), exit status 0 after no report and 1 after one, no handle
// left open, and a drop file that
// holds either its old contents (the failure came before it was emptied) or
// exactly the bytes of the writes that succeeded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../support/door_sys.h"
#include "../support/sim_paths.h"
#include "main/sim_main.h"
#include "main/start_run.h"

namespace kestrin {
namespace {

using sim::SimCall;
using test::configPath;
using test::dropPath;
const std::string oldDrop = "old drop file\r\n";

// Passes every call to the simulated disk and keeps what each successful
// write to the drop file carried, in order.
class RecordingFiles final : public FileSystem {
public:
    explicit RecordingFiles(sim::SimFiles& disk) : disk_(disk) {}
    DosResult openHandle(const char* n, uint8_t a) override {
        return note(disk_.openHandle(n, a), n);
    }
    DosResult createFile(const char* n, uint16_t a) override {
        return note(disk_.createFile(n, a), n);
    }
    DosResult closeHandle(uint16_t h) override { return disk_.closeHandle(h); }
    DosResult seekAbsolute(uint16_t h, uint32_t o) override { return disk_.seekAbsolute(h, o); }
    DosResult readHandle(uint16_t h, void* b, uint16_t c) override {
        return disk_.readHandle(h, b, c);
    }
    DosResult writeHandle(uint16_t h, const void* b, uint16_t c) override {
        DosResult r = disk_.writeHandle(h, b, c);
        if (h == dropHandle && r.ok()) {
            if (c == 0)
                truncated = true;
            else
                written.append(static_cast<const char*>(b), r.value);
        }
        return r;
    }
    uint16_t extendedError() override { return disk_.extendedError(); }
    void resetDisks() override { disk_.resetDisks(); }
    uint8_t currentDrive() override { return disk_.currentDrive(); }
    DosResult currentDirectory(uint8_t d, char (&p)[64]) override {
        return disk_.currentDirectory(d, p);
    }

    uint16_t dropHandle = 0xFFFF;
    bool truncated = false;
    std::string written;

private:
    DosResult note(DosResult r, const char* name) {
        if (r.ok() && dropPath == name) dropHandle = r.value;
        return r;
    }
    sim::SimFiles& disk_;
};

struct Injection {
    SimCall call;
    unsigned nth;
    DosResult result;
    uint16_t extended;
    uint64_t freeBytes;  // the drive's free space (for "Disk full"); nth 0 injects nothing else
};

struct Outcome {
    int status = -1;
    std::string output;
    std::string drop;
    bool dropExists = false;
    unsigned openHandles = 0;
    RecordingFiles* recorder = nullptr;
    std::vector<sim::SimCallRecord> log;
    bool truncated = false;
    std::string written;
};

Outcome runOnce(const std::string& player, const Injection* injection) {
    sim::SimPc pc;
    test::makeGameAndBbsFolders(pc.files);
    pc.files.files[configPath].bytes = test::workedRecord();
    pc.files.files[dropPath].bytes = oldDrop;
    pc.process.tail = " C:\\BBS\\";
    pc.stdio.inputRedirected = pc.stdio.outputRedirected = true;
    pc.stdio.input = player + "\r";
    if (injection) {
        if (injection->nth > 0)
            pc.files.failCall(injection->call, injection->nth, injection->result,
                              injection->extended);
        pc.files.drives['C'].freeBytes = injection->freeBytes;
    }
    RecordingFiles recorder(pc.files);
    Platform platform{recorder, pc.stdio, pc.display, pc.keyboard, pc.process};
    auto run = std::make_unique<Run>(platform);
    Outcome o;
    try {
        startRun(*run, platform.process);
    } catch (const sim::SimExit& e) {
        o.status = e.status;
    }
    o.output = pc.stdio.output;
    o.dropExists = pc.files.files.count(dropPath) != 0;
    if (o.dropExists) o.drop = pc.files.files[dropPath].bytes;
    o.openHandles = pc.files.openHandleCount();
    o.log = pc.files.log;
    o.truncated = recorder.truncated;
    o.written = recorder.written;
    return o;
}

// The errors each file call can meet under DOS: the DOS error codes it
// returns (each with no extended error behind it, and an access denial also
// with the extended errors 59h can then give), and the critical errors of
// the disk it reaches. Moving the file position only changes DOS's own
// record, and reading the current directory only reads DOS's table, so
// neither reaches the disk; the disk is written by a create, a write or a
// close (the directory entry). Every file of this run is on a disk, so no
// character-device error fits.
struct CallErrors {
    std::vector<uint16_t> dos;
    std::vector<uint16_t> behindDenial;  // extended errors behind DOS error 5
    std::vector<uint8_t> critical;
    std::vector<uint16_t> sharing;  // critical 12 (general failure) with this extended error
};

const CallErrors& fittingErrors(SimCall call) {
    // 1 unknown unit, 2 not ready, 3 unknown command, 4 data error, 5 bad
    // request length, 6 seek error, 7 unknown media, 8 sector not found,
    // 11 read fault, 12 general failure; 0 write-protect and 10 write fault
    // only where the disk is written.
    static const std::vector<uint8_t> readingDisk = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12};
    static const std::vector<uint8_t> writingDisk = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12};
    static const std::map<SimCall, CallErrors> table = {
        {SimCall::open, {{1, 2, 3, 4, 5, 12}, {32}, readingDisk, {32}}},
        {SimCall::create, {{3, 4, 5}, {32, 82}, writingDisk, {32}}},
        {SimCall::close, {{6}, {}, writingDisk, {}}},
        {SimCall::seek, {{1, 6}, {}, {}, {}}},
        {SimCall::read, {{5, 6}, {33}, readingDisk, {33}}},
        {SimCall::write, {{5, 6}, {33}, writingDisk, {33}}},
        {SimCall::currentDirectory, {{15}, {}, {}, {}}},
    };
    return table.at(call);
}

std::vector<std::pair<DosResult, uint16_t>> errorsFor(SimCall call) {
    const CallErrors& fit = fittingErrors(call);
    std::vector<std::pair<DosResult, uint16_t>> errors;
    for (uint16_t e : fit.dos) errors.push_back({DosResult::failed(e), 0});
    for (uint16_t x : fit.behindDenial) errors.push_back({DosResult::failed(5), x});
    for (uint8_t code : fit.critical)
        errors.push_back({DosResult::criticalFailure(CriticalError{code, false, 0}), 0});
    for (uint16_t x : fit.sharing)
        errors.push_back({DosResult::criticalFailure(CriticalError{12, false, x}), 0});
    return errors;
}

std::set<std::string> knownTexts() {
    std::set<std::string> texts;
    for (const FailureMessage& m : failureMessages) texts.insert(std::string(m.text));
    return texts;
}

struct SweepFigures {
    unsigned runs = 0;
    std::map<std::string, unsigned> outcomes;
};

void sweep(const std::string& player, SweepFigures& figures) {
    const Outcome reference = runOnce(player, nullptr);
    ASSERT_EQ(reference.status, 0);
    ASSERT_TRUE(reference.truncated);
    const std::string fresh = reference.drop;
    ASSERT_EQ(fresh, test::doorSys(player, "The Sysop"));

    std::vector<Injection> injections;
    std::map<SimCall, unsigned> nth;
    uint64_t dropBytesBefore = 0;
    for (const auto& call : reference.log) {
        const unsigned n = ++nth[call.call];
        if (call.call == SimCall::extendedError || call.call == SimCall::resetDisks ||
            call.call == SimCall::currentDrive)
            continue;
        for (const auto& [result, extended] : errorsFor(call.call))
            injections.push_back({call.call, n, result, extended, UINT64_MAX});
        // A write that finds the disk full: it writes one byte less than asked.
        if (call.call == SimCall::write && call.name == dropPath && call.argument > 0) {
            const uint64_t free = dropBytesBefore + call.argument - 1 - oldDrop.size();
            injections.push_back({SimCall::write, 0, DosResult{}, 0, free});
            dropBytesBefore += call.argument;
        }
    }

    const std::set<std::string> texts = knownTexts();
    const std::regex reportLine(
        "\r\n(.*) in module KESTRIN  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    for (const Injection& injection : injections) {
        const Outcome o = runOnce(player, &injection);
        ++figures.runs;
        const std::string where =
            "call " + std::to_string(int(injection.call)) + " #" + std::to_string(injection.nth) +
            " error " + std::to_string(injection.result.error) +
            (injection.result.critical
                 ? " critical " + std::to_string(injection.result.criticalError.code)
                 : "");
        EXPECT_EQ(o.openHandles, 0u) << where;

        std::vector<std::string> reports;
        for (auto it = std::sregex_iterator(o.output.begin(), o.output.end(), reportLine);
             it != std::sregex_iterator(); ++it)
            reports.push_back((*it)[1]);
        EXPECT_LE(reports.size(), 1u) << where << "\n" << o.output;
        for (const auto& r : reports) EXPECT_EQ(texts.count(r), 1u) << where << ": " << r;
        EXPECT_EQ(o.status, reports.empty() ? 0 : 1) << where;

        std::string state;
        if (!o.truncated) {
            EXPECT_TRUE(o.dropExists) << where;
            EXPECT_EQ(o.drop, oldDrop) << where;
            state = "old";
        } else {
            EXPECT_EQ(o.drop, o.written) << where;
            // Complete: the whole file, with the sysop's name of the worked
            // record or of a config.qdr created afresh.
            const bool complete =
                o.drop == fresh || o.drop == test::doorSys(player, test::newConfigSysop);
            if (reports.empty()) {
                EXPECT_TRUE(o.drop == fresh || complete) << where;
            }
            state = complete ? "new" : "partial";
        }
        if (state != "new") {
            EXPECT_EQ(reports.size(), 1u) << where << ": drop file " << state;
            EXPECT_NE(o.status, 0) << where << ": drop file " << state;
        }
        figures
            .outcomes[(reports.empty() ? std::string("no failure") : reports[0]) + " / " + state]++;
    }
}

TEST(FaultSweep, EveryCallOfATypicalRunAndEveryError) {
    SweepFigures typical, long_names;
    sweep("Ace", typical);
    sweep(std::string(255, 'N'), long_names);  // 692 bytes: the flush inside writeLine too
    for (auto* f : {&typical, &long_names}) {
        std::printf("fault sweep (%s names): %u runs, %zu distinct outcomes\n",
                    f == &typical ? "typical" : "long", f->runs, f->outcomes.size());
        for (const auto& [outcome, count] : f->outcomes)
            std::printf("  %5u  %s\n", count, outcome.c_str());
    }
    EXPECT_GT(long_names.runs, typical.runs);  // the long names make more calls
}

}  // namespace
}  // namespace kestrin
