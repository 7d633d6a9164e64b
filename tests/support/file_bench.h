#pragma once
// A simulated PC with C:\GAMES current and C:\BBS present, and one run of the
// program's state on it whose file operations a test calls directly; each
// operation gives 0, or the failure it raised.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "main/sim_main.h"
#include "services/files/file_channels.h"
#include "services/run.h"
#include "sim_paths.h"
#include "texts.h"

namespace kestrin::test {

using sim::SimCall;

constexpr uint16_t Output = 2;
constexpr uint16_t Record = 4;

// Runs f on the run's file channels; 0 when it returned, else the failure it raised.
template <class F>
FailureCode attemptFileOperation(Run& run, F&& f) {
    try {
        f(run.files);
        return 0;
    } catch (const sim::SimExit&) {
        return run.lifecycle.currentCode();
    }
}

struct Bench {
    Bench() {
        makeGameAndBbsFolders(pc.files);
        pc.stdio.outputRedirected = true;
        run->console.testRedirection();  // so that a failure asks for no key
        pc.files.stamp = [this] { return run->lifecycle.currentCode(); };
    }
    Bench(const Bench&) = delete;

    template <class F>
    FailureCode attempt(F&& f) {
        return attemptFileOperation(*run, f);
    }
    FailureCode open(const std::string& name, uint16_t mode, int16_t length = -1,
                     uint16_t channel = 1) {
        return attempt([&](FileChannels& f) { f.openFile(text(name), channel, length, mode); });
    }
    FailureCode openConfig() { return open("config.qdr", Record, 204); }
    FailureCode openDrop() { return open("C:\\BBS\\Door.Sys", Output); }
    FailureCode read(std::string& into, int32_t record = 1, uint16_t length = 204) {
        uint8_t area[204];
        std::fill(std::begin(area), std::end(area), uint8_t{0xEE});
        const FailureCode c =
            attempt([&](FileChannels& f) { f.readRecord(1, record, area, length); });
        into.assign(reinterpret_cast<const char*>(area), length);
        return c;
    }
    FailureCode read() {
        std::string ignored;
        return read(ignored);
    }
    FailureCode line(const std::string& text) {
        return attempt([&](FileChannels& f) { f.writeLine(1, test::text(text)); });
    }
    FailureCode closeAll() {
        return attempt([](FileChannels& f) { f.closeAll(); });
    }
    std::string bytes(const std::string& name) { return pc.files.files.at(name).bytes; }
    // The calls of one kind, in order.
    std::vector<sim::SimCallRecord> calls(SimCall kind) const {
        std::vector<sim::SimCallRecord> out;
        for (const auto& r : pc.files.log)
            if (r.call == kind) out.push_back(r);
        return out;
    }
    // Was the handle's close made before the failure was raised (stamp 0)
    // or only by the termination's closeAll?
    bool closedBeforeFailure() const {
        for (const auto& r : pc.files.log)
            if (r.call == SimCall::close && r.result.ok()) return r.stamp == 0;
        return false;
    }
    // Opens, creates and closes as "open1! create close ...".
    std::string opens() const {
        std::string s;
        for (const auto& r : pc.files.log) {
            if (r.call == SimCall::open)
                s += "open" + std::to_string(r.argument) + (r.result.ok() ? " " : "! ");
            if (r.call == SimCall::create) s += r.result.ok() ? "create " : "create! ";
            if (r.call == SimCall::close) s += r.result.ok() ? "close " : "close! ";
        }
        return s;
    }
    // The calls made after the failure was raised (by the termination's closeAll).
    std::string afterFailure() const {
        std::string s;
        for (const auto& r : pc.files.log) {
            if (r.stamp == 0) continue;
            if (r.call == SimCall::close) s += "close ";
            if (r.call == SimCall::write) s += "write" + std::to_string(r.argument) + " ";
        }
        return s;
    }
    bool extendedErrorAsked() const { return pc.files.callCount(SimCall::extendedError) > 0; }

    sim::SimPc pc;
    Platform platform = pc.platform();
    std::unique_ptr<Run> run = std::make_unique<Run>(platform);
};

}  // namespace kestrin::test
