// DOSCHECK out check [args]: exercises the DOS platform's operations (the
// wrappers of src/platform/dos) under real DOS and writes what they returned
// to the file out, for the DOSBox cases to compare.

#include "helper.h"
#include "launcher/launcher.h"
#include "platform/dos/dos_pc.h"

using namespace kestrin;
using namespace kestrin::dos;
using namespace kestrin::dos::test;

namespace {

constinit DosPc pc{};
constinit Report out{};
constinit const char* outPath = "";
// A trap vector this program took over, given back before it ends.
constinit uint8_t takenVector = 0xFF;
constinit uint32_t previousHandler = 0;

[[noreturn]] void finish(uint8_t status = 0) {
    if (takenVector != 0xFF) pc.process.setVector(takenVector, previousHandler);
    out.writeTo(outPath);
    exitWith(status);
}

// The value is shown only where DOS defines it (a handle, a count).
void result(const char* label, const DosResult& r, bool showValue = true) {
    out.text(label).text(": ");
    if (r.critical) {
        const CriticalError& c = r.criticalError;
        out.text("critical code=").hex(c.code, 2).text(" character=").number(c.characterDevice);
        out.text(" extended=").number(c.extendedError).text(" error=").number(r.error);
    } else if (r.error) {
        out.text("error ").number(r.error);
    } else {
        out.text("ok");
        if (showValue) out.text(" ").hex(r.value);
    }
    out.line();
}

void checkDevices() {
    out.text("handle 0: ").hex(pc.stdio.deviceInformation(0).value).line();
    out.text("handle 1: ").hex(pc.stdio.deviceInformation(1).value).line();
    result("handle 99", pc.stdio.deviceInformation(99));
}

void checkVersion() {
    DosVersion v = pc.process.dosVersion();
    out.text("version ").number(v.major).text(".").number(v.minor).line();
}

void checkDirectory(const char* missingDrive) {
    uint8_t drive = pc.files.currentDrive();
    out.text("drive ").byte(static_cast<uint8_t>('A' + drive)).line();
    char path[64];
    DosResult r = pc.files.currentDirectory(0, path);
    out.text("directory \\").text(path).text(" ");
    result("result", r, false);
    r = pc.files.currentDirectory(static_cast<uint8_t>(drive + 1), path);
    out.text("by number \\").text(path).text(" ");
    result("result", r, false);
    uint8_t missing = static_cast<uint8_t>(missingDrive[0] - 'A' + 1);
    result("missing drive", pc.files.currentDirectory(missing, path), false);
}

void checkFiles(const char* missingFile, const char* missingPath) {
    result("open missing file", pc.files.openHandle(missingFile, 0));
    result("open missing path", pc.files.openHandle(missingPath, 0));
    // Create, write, cut, read back, close: the wrappers' happy path.
    DosResult h = pc.files.createFile("DC.TMP", 0);
    result("create", h);
    result("write", pc.files.writeHandle(h.value, "abcdef", 6));
    result("seek", pc.files.seekAbsolute(h.value, 4));
    result("cut", pc.files.writeHandle(h.value, "", 0));
    result("close", pc.files.closeHandle(h.value), false);
    h = pc.files.openHandle("DC.TMP", 2);
    result("reopen", h);
    char bytes[8] = {};
    result("read", pc.files.readHandle(h.value, bytes, sizeof bytes));
    out.text("read back ").text(bytes).line();
    result("read at end", pc.files.readHandle(h.value, bytes, sizeof bytes));
    result("close", pc.files.closeHandle(h.value), false);
    result("close again", pc.files.closeHandle(h.value), false);
    out.text("extended error ").number(pc.files.extendedError()).line();
    pc.files.resetDisks();
}

// Writes to a file on a small disk until DOS writes less than asked: the
// count that comes back is what reached the disk.
void checkDiskFull(const char* path, bool writeWhenFull) {
    static constinit uint8_t block[1000] = {};
    DosResult h = pc.files.createFile(path, 0);
    result("create", h);
    if (!h.ok()) return;
    uint32_t total = 0;
    uint16_t writes = 0;
    DosResult w;
    do {
        w = pc.files.writeHandle(h.value, block, sizeof block);
        if (w.ok()) total += w.value;
        ++writes;
    } while (w.ok() && w.value == sizeof block && writes < 2000);
    result("last write", w);
    out.text("full writes ")
        .number(static_cast<uint16_t>(writes - 1))
        .text(" total KB ")
        .number(static_cast<uint16_t>(total >> 10))
        .text(" rest ")
        .number(static_cast<uint16_t>(total & 1023))
        .line();
    if (writeWhenFull) result("write when full", pc.files.writeHandle(h.value, block, 10));
    result("close", pc.files.closeHandle(h.value), false);
}

// The tail as DOS left it, then as the launcher's rule reads it after the
// PSP was changed so that only a correct reader gives the expected text.
void showTail(const char* label) {
    uint8_t raw[127];
    pc.process.commandTail(raw);
    Text tail = commandTail(raw);
    out.text(label).text(" [");
    for (uint8_t b : tail) out.byte(b);
    out.text("] ").number(static_cast<uint16_t>(tail.length())).line();
}

void checkTail() {
    showTail("as given");
    uint16_t psp = ownSegment();
    // The count byte says 2; a reader that believed it would stop early.
    pokeByte(psp, 0x80, 2);
    showTail("count byte 2");
    // A zero ends it like a carriage return.
    pokeByte(psp, 0x84, 0);
    showTail("zero at 84h");
    // No end at all: 127 bytes up to FFh, never the code at 100h.
    for (uint16_t i = 0x81; i <= 0xFF; ++i) pokeByte(psp, i, 'x');
    showTail("no end");
    pokeByte(psp, 0xFF, 13);
    showTail("CR at FFh");
}

void checkEnvironment(const char* prefix) {
    Text s;
    for (uint16_t i = 0; pc.process.environmentString(i, s); ++i) {
        bool match = s.length() >= 1;
        for (uint16_t k = 0; prefix[k]; ++k)
            if (k >= s.length() || s[k] != static_cast<uint8_t>(prefix[k])) match = false;
        if (!match) continue;
        out.text("string ").number(i).text(" [");
        for (uint8_t b : s) out.byte(b);
        out.text("]").line();
    }
}

// Vectors, Ctrl-Break checking, the equipment list, the memory block.
void checkProcess() {
    uint32_t old = pc.process.getVector(0);
    uint32_t mine = pc.process.handlerAddress(Handler::divideError);
    pc.process.setVector(0, mine);
    bool installed = pc.process.getVector(0) == mine;
    pc.process.setVector(0, old);
    bool restored = pc.process.getVector(0) == old;
    out.text("vector 0 installed ").number(installed).text(" restored ").number(restored);
    out.text(" own segment ").number((mine >> 16) == ownSegment()).line();
    out.text("handlers differ ")
        .number(pc.process.handlerAddress(Handler::overflow) != mine &&
                pc.process.handlerAddress(Handler::criticalError) != mine)
        .line();

    bool before = pc.process.ctrlBreakChecking();
    pc.process.setCtrlBreakChecking(true);
    bool on = pc.process.ctrlBreakChecking();
    pc.process.setCtrlBreakChecking(false);
    bool off = pc.process.ctrlBreakChecking();
    pc.process.setCtrlBreakChecking(before);
    out.text("break checking ")
        .number(before)
        .text(" set on ")
        .number(on)
        .text(" set off ")
        .number(off)
        .line();

    out.text("coprocessor ").number(pc.process.coprocessorFitted()).line();

    // A .COM owns all free memory; after the shrink a large block is free.
    Regs r;
    r.ah = 0x48;
    r.bx = 0x2000;
    intcall<0x21>(r);
    out.text("allocate before shrink ").text(r.carry() ? "fails" : "works").line();
    if (!r.carry()) {
        uint16_t block = r.ax;
        r = Regs{};
        r.ah = 0x49;
        r.es = block;
        intcall<0x21>(r);
    }
    pc.process.shrinkMemory();
    r = Regs{};
    r.ah = 0x48;
    r.bx = 0x2000;
    intcall<0x21>(r);
    out.text("allocate after shrink ").text(r.carry() ? "fails" : "works").line();

    Location l = pc.process.callLocation(3, reinterpret_cast<const void*>(0x1234));
    out.text("location ").number(l.segment == ownSegment()).text(":").hex(l.offset).line();
    pc.process.keyPromptPause();
    out.text("pause over").line();
}

void checkVideo() {
    VideoMode m = pc.video.getMode();
    out.text("mode ")
        .hex(m.mode, 2)
        .text(" columns ")
        .number(m.columns)
        .text(" page ")
        .number(m.page)
        .line();
    out.text("font rows ").number(pc.video.fontRows()).line();
    static constexpr const char* adapters[] = {"MDA", "CGA", "EGA", "VGA", "other"};
    out.text("adapter ").text(adapters[static_cast<int>(pc.video.adapter())]).line();
    out.text("page offset ").hex(pc.video.pageOffset()).line();
    uint8_t seen = 0;
    for (uint16_t i = 0; i < 60000; ++i)
        seen = static_cast<uint8_t>(seen | pc.video.retraceStatus());
    out.text("retrace bits seen ").hex(seen & 9, 2).line();
}

// Draws on the screen for the case's screen dump: a clear, cells stored
// directly, a write through the BIOS, a scroll, the BIOS cursor record.
void drawScreen() {
    VideoMode m = pc.video.getMode();
    uint8_t lastColumn = static_cast<uint8_t>(m.columns - 1);
    pc.video.scrollUp(0, 0x07, 0, 0, 24, lastColumn);
    const char* direct = "direct";
    for (uint16_t i = 0; direct[i]; ++i)
        pc.video.storeCell(static_cast<uint16_t>(pc.video.pageOffset() + 2 * i),
                           static_cast<uint8_t>(direct[i]), 0x1E);
    pc.video.setCursorPosition(m.page, 1, 2);
    pc.video.writeCharAttr(m.page, 'B', 0x70, 3);
    pc.video.setCursorPosition(m.page, 3, 0);
    pc.video.writeCharAttr(m.page, 'S', 0x07, 1);
    pc.video.scrollUp(1, 0x07, 2, 0, 3, lastColumn);  // row 3 moves up to row 2
    pc.video.setCursorShape(0x2707);
    pc.video.setBiosCursor(m.page, 5, 7);
    BiosCursor c = pc.video.getCursor(m.page);
    out.text("cursor ")
        .number(c.row)
        .text(",")
        .number(c.column)
        .text(" shape ")
        .hex(c.shape)
        .line();
    pc.video.setCursorShape(0x0607);
    pc.video.setCursorPosition(m.page, 6, 0);
}

// Mode and page changes through the wrappers themselves.
void checkPages() {
    pc.video.setMode(1);
    VideoMode m = pc.video.getMode();
    out.text("set mode 1: mode ").hex(m.mode, 2).text(" columns ").number(m.columns).line();
    pc.video.setMode(3);
    pc.video.selectPage(1);
    m = pc.video.getMode();
    out.text("page 1: page ").number(m.page).text(" offset ").hex(pc.video.pageOffset()).line();
    pc.video.selectPage(0);
    m = pc.video.getMode();
    out.text("page 0: page ").number(m.page).text(" offset ").hex(pc.video.pageOffset()).line();
}

void checkKeyboard() {
    out.text("model ")
        .hex(pc.keyboard.machineModel(), 2)
        .text(" status bit 4 ")
        .number((pc.keyboard.keyboardStatusByte() >> 4) & 1)
        .line();
    // Keys the case typed: read until Enter, each as scan:character, by the
    // plain (01h/00h) and the enhanced (11h/10h) functions in turn.
    for (int n = 0; n < 40; ++n) {
        bool enhanced = (n & 1) != 0;
        bool waiting = pc.keyboard.keyWaiting(enhanced);
        uint16_t key = pc.keyboard.readKey(enhanced);
        out.text(waiting ? "" : "(not waiting) ").hex(key).line();
        if (key == 0x1C0D) break;
    }
    // Typed ahead keys are gone after the flush.
    pc.stdio.flushKeyboard();
    out.text("after flush waiting ").number(pc.keyboard.keyWaiting(false)).line();
}

void checkStdio() {
    uint16_t count = 0;
    for (;;) {
        uint8_t b = 0;
        DosResult r = pc.stdio.readInputByte(b);
        if (!r.ok() || r.value == 0) break;
        pc.stdio.writeOutput(&b, 1);
        ++count;
    }
    pc.stdio.directOutput('!');
    pc.stdio.directOutput(0xFF);  // never sent: 06h would read a key
    pc.stdio.directOutput('\r');
    pc.stdio.directOutput('\n');
    out.text("bytes read ").number(count).line();
}

}  // namespace

// The trap hooks of traps.S: in this program they report and end.
void dosDivideErrorTrap() {
    out.text("divide error trap").line();
    finish();
}
void dosOverflowTrap(uint32_t ip) {
    out.text("overflow trap after ").number(ip > 0x100).line();
    finish();
}

extern "C" [[noreturn, gnu::regparm(0)]] void dosMain() {
    Words words;
    outPath = words[0];
    const char* check = words[1];
    if (equal(check, "dev")) {
        checkDevices();
    } else if (equal(check, "ver")) {
        checkVersion();
    } else if (equal(check, "dir")) {
        checkDirectory(words[2]);
    } else if (equal(check, "files")) {
        checkFiles(words[2], words[3]);
    } else if (equal(check, "full")) {
        checkDiskFull(words[2], !equal(words[3], "once"));
    } else if (equal(check, "tail")) {
        checkTail();
    } else if (equal(check, "env")) {
        checkEnvironment(words[2]);
    } else if (equal(check, "process")) {
        checkProcess();
    } else if (equal(check, "video")) {
        checkVideo();
    } else if (equal(check, "draw")) {
        drawScreen();
    } else if (equal(check, "pages")) {
        checkPages();
    } else if (equal(check, "keys")) {
        checkKeyboard();
    } else if (equal(check, "stdio")) {
        checkStdio();
    } else if (equal(check, "readkey")) {
        out.text("read ").hex(pc.stdio.flushAndReadKey(), 2).line();
    } else if (equal(check, "critical")) {
        // A file call during which the case's CRIT24 raises int 24h. DOS
        // gives the old int 24h back from the PSP at the end.
        pc.process.setVector(0x24, pc.process.handlerAddress(Handler::criticalError));
        result("open", pc.files.openHandle(words[2], 0));
        result("next call", pc.files.openHandle(words[2], 0));
        pc.files.resetDisks();
        out.text("after the reset").line();
    } else if (equal(check, "stale")) {
        // A critical error during a call outside the file wrappers (the
        // case's CRIT24 raises it in 06h) is not the next file call's.
        pc.process.setVector(0x24, pc.process.handlerAddress(Handler::criticalError));
        pc.stdio.directOutput('.');
        result("open after", pc.files.openHandle(words[2], 0));
    } else if (equal(check, "divide") || equal(check, "overflow")) {
        bool divide = equal(check, "divide");
        uint8_t vector = divide ? 0 : 4;
        takenVector = vector;
        previousHandler = pc.process.getVector(vector);
        pc.process.setVector(
            vector, pc.process.handlerAddress(divide ? Handler::divideError : Handler::overflow));
        if (divide) {
            volatile uint16_t zero = 0;
            volatile uint16_t q = static_cast<uint16_t>(100 / zero);
            (void)q;
        } else {
            asm volatile("movb $127, %%al\n\taddb $1, %%al\n\tinto" ::: "eax", "cc");
        }
        out.text("no trap").line();
    } else if (equal(check, "exit")) {
        pc.process.exit(static_cast<uint8_t>(parseHex(words[2])));
    } else if (equal(check, "exit1")) {
        pc.process.exitDos1();
    } else {
        out.text("unknown check").line();
        finish(1);
    }
    finish();
}
