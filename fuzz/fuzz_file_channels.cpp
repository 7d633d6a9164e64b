// The file channels on the simulated PC fed arbitrary operations and
// injected DOS errors: every failure raised is one of the failure table's,
// and nothing is left open once the run has ended but a handle whose every
// close DOS refused.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "main/sim_main.h"
#include "services/lifecycle/lifecycle.h"
#include "services/run.h"

using namespace kestrin;

namespace {

// The disk files first: a record file is never a device.
const char* const names[] = {"config.qdr",    "C:\\BBS\\Door.Sys", "C:\\NOSUCH\\X",
                             "Q:X",           "C:\\BBS\\RO.TXT",   "SCRN:Door.Sys",
                             "CONS:Door.Sys", "kybd:Door.Sys"};
constexpr size_t diskNames = 5;

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
    bool more() const { return at < size; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    sim::SimPc pc;
    pc.files.setCurrentDirectory('C', "GAMES");
    pc.files.addDirectory("C:\\BBS");
    pc.files.files["C:\\GAMES\\CONFIG.QDR"].bytes = std::string(in.next(), 'c');
    pc.files.files["C:\\BBS\\RO.TXT"].readOnly = true;
    pc.files.drives['C'].freeBytes = in.next() * 16u;
    pc.process.version = DosVersion{static_cast<uint8_t>(in.next() & 1 ? 2 : 5), 0};
    pc.stdio.outputRedirected = true;
    // Up to four injected failures: call kind, which call, error or critical error.
    for (int i = in.next() & 3; i > 0; --i) {
        const auto call = static_cast<sim::SimCall>(in.next() % 10);
        const unsigned nth = in.next() % 8 + 1;
        const uint8_t e = in.next();
        const DosResult r =
            e & 0x80
                ? DosResult::criticalFailure(CriticalError{uint8_t(e & 0x0F), (e & 0x10) != 0,
                                                           uint16_t(e & 0x20 ? 32 : 0)})
                : DosResult::failed(e & 0x3F ? e & 0x3F : 1);  // a failure, never a made-up handle
        pc.files.failCall(call, nth, r, in.next() & 1 ? 33 : 0);
    }
    Platform platform = pc.platform();
    auto run = std::make_unique<Run>(platform);
    run->console.testRedirection();
    FileChannels& f = run->files;
    // The calls as the launcher makes them: channel 1 opened while nothing
    // is open, a record file read a whole record at a time, an output file
    // written, and closeAll; the names, the records and the lines vary.
    enum class Open { None, Record, Output } opened = Open::None;
    try {
        while (in.more()) {
            const uint8_t op = in.next();
            switch (op % 5) {
                case 0: {
                    if (opened != Open::None) break;
                    const bool output = op & 0x80;
                    const uint8_t pick = in.next();
                    const char* n =
                        names[output ? pick % (sizeof names / sizeof *names) : pick % diskNames];
                    f.openFile(Text(n, std::char_traits<char>::length(n)), 1, output ? -1 : 204,
                               output ? 2 : 4);
                    opened = output ? Open::Output : Open::Record;
                    break;
                }
                case 1: {
                    if (opened != Open::Record) break;
                    uint8_t area[204];
                    f.readRecord(1, in.next() % 8 + 1, area, sizeof area);
                    break;
                }
                case 2: {
                    if (opened != Open::Output) break;
                    std::string line(in.next() * 3u, static_cast<char>(in.next()));
                    f.writeLine(1, Text(line.data(), line.size()));
                    break;
                }
                case 3:
                    f.closeAll();
                    opened = Open::None;
                    break;
                default: break;
            }
        }
        f.closeAll();
    } catch (const sim::SimExit&) {
        // The run ended through the termination, which ran closeAll.
        const FailureCode code = run->lifecycle.currentCode();
        if (failureText(code) == "Unprintable error") std::abort();
    }
    // Every handle is closed, unless DOS abandoned its close each time the
    // program asked (the first close and the retry after a critical error).
    std::map<uint16_t, int> refusedCloses;
    std::set<uint16_t> open;
    for (const auto& r : pc.files.log) {
        if ((r.call == sim::SimCall::open || r.call == sim::SimCall::create) && r.result.ok())
            open.insert(r.result.value);
        if (r.call == sim::SimCall::close) {
            // Only a critical error abandons a close and leaves the handle.
            if (r.result.critical)
                ++refusedCloses[r.handle];
            else
                open.erase(r.handle);
        }
    }
    if (open.size() != pc.files.openHandleCount()) std::abort();  // the log tells the truth
    for (uint16_t h : open)
        if (refusedCloses[h] < 2) std::abort();
    return 0;
}
