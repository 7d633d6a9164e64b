/*
 * Calls DOS through int 21h with registers filled by hand, carry being the sign of failure
 * wherever a result is checked. Words takes the arguments from the PSP, and Report gathers text in
 * a fixed buffer that reaches the disk only through writeTo. A child is started through
 * runProgramWithTail, which keeps its tail and parameter block in static memory. While the program
 * still owns all free memory, shrinkToSegment has to come first, or DOS has no room to load the
 * child.
 */
#include "helper.h"

namespace kestrin::dos::test {

// Zeros cut text_ into words while copy_ keeps the blanks, so a rest can be given as typed. The
// tail " a  b c" gives the words a, b and c, and the rest after word 0 is "b c".
Words::Words() {
    uint16_t psp = ownSegment();
    uint16_t n = 0;
    // The end is found by its CR or zero, not by the count byte at 80h.
    for (; n < 127; ++n) {
        uint8_t b = peekByte(psp, static_cast<uint16_t>(0x81 + n));
        if (b == 13 || b == 0) break;
        text_[n] = static_cast<char>(b);
        copy_[n] = static_cast<char>(b);
    }
    uint16_t i = 0;
    while (count_ < 16) {
        while (i < n && text_[i] == ' ') ++i;
        if (i >= n) break;
        word_[count_] = &text_[i];
        while (i < n && text_[i] != ' ') ++i;
        text_[i++] = 0;
        uint16_t r = i;
        while (r < n && copy_[r] == ' ') ++r;
        rest_[count_] = &copy_[r];
        ++count_;
    }
}

bool equal(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

bool startsWith(const char* text, const char* prefix) {
    while (*prefix)
        if (*text++ != *prefix++) return false;
    return true;
}

// No digits give 0 with *end at text. Longer numbers keep their low 16 bits: "12345" gives 2345h.
uint16_t parseHex(const char* text, const char** end) {
    uint16_t value = 0;
    for (;; ++text) {
        char c = *text;
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
        if (digit < 0) break;
        value = static_cast<uint16_t>(value << 4 | digit);
    }
    if (end) *end = text;
    return value;
}

Report& Report::byte(uint8_t b) {
    // Once the buffer is full, further bytes are dropped silently.
    if (length_ < sizeof buffer_) buffer_[length_++] = static_cast<char>(b);
    return *this;
}
Report& Report::text(const char* s) {
    while (*s) byte(static_cast<uint8_t>(*s++));
    return *this;
}
Report& Report::hex(uint16_t value, int digits) {
    // High digit first; fewer digits cut off the high ones, so 1C0Dh with 2 digits gives 0D.
    for (int i = digits - 1; i >= 0; --i)
        byte(static_cast<uint8_t>("0123456789ABCDEF"[value >> (4 * i) & 15]));
    return *this;
}
Report& Report::number(uint16_t value) {
    char digits[6];
    int n = 0;
    // Digits come out lowest first and are stored, then sent backwards. The test at the end lets 0
    // give one digit.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    } while (value);
    while (n) byte(static_cast<uint8_t>(digits[--n]));
    return *this;
}
Report& Report::line() {
    return byte(13).byte(10);
}

bool Report::writeTo(const char* path) const {
    Regs r;
    r.ah = 0x3C;  // create
    r.dx = nearOffset(path);
    intcall<0x21>(r);
    if (r.carry()) return false;
    uint16_t handle = r.ax;
    r = Regs{};
    r.ah = 0x40;  // write
    r.bx = handle;
    r.cx = length_;
    r.dx = nearOffset(buffer_);
    intcall<0x21>(r);
    // A full disk gives a short count without carry, so the count is compared too.
    bool ok = !r.carry() && r.ax == length_;
    r = Regs{};
    r.ah = 0x3E;  // close
    r.bx = handle;
    intcall<0x21>(r);
    return ok;
}

void writeStdout(const char* text) {
    uint16_t n = 0;
    while (text[n]) ++n;
    Regs r;
    r.ah = 0x40;
    r.bx = 1;
    r.cx = n;
    r.dx = nearOffset(text);
    intcall<0x21>(r);
}

void shrinkToSegment() {
    Regs r;
    r.ah = 0x4A;
    // 1000h paragraphs of 16 bytes.
    r.bx = 0x1000;
    r.es = ownSegment();
    intcall<0x21>(r);
}

namespace {
// The field order is the one 4B00h reads. Environment 0 gives the child a copy of this program's.
struct ExecBlock {
    uint16_t environment;
    uint16_t tailOffset, tailSegment;
    uint16_t fcb1Offset, fcb1Segment;
    uint16_t fcb2Offset, fcb2Segment;
};
constinit uint8_t childTail[128] = {};
constinit uint8_t emptyFcb[16] = {};
constinit ExecBlock block{};
// DOS 2 gives back neither SS nor SP after 4B00h: SP is kept here and
// found again through CS.
constinit uint32_t savedStack = 0;
}  // namespace

// n runs one ahead of tail because of the blank: "ab" becomes " ab" with length 3. At most 125
// characters of tail fit.
uint16_t runProgram(const char* path, const char* tail) {
    uint8_t bytes[126];
    uint16_t n = 0;
    bytes[n++] = ' ';
    while (tail[n - 1] && n < sizeof bytes) {
        bytes[n] = static_cast<uint8_t>(tail[n - 1]);
        ++n;
    }
    return runProgramWithTail(path, bytes, n);
}

uint16_t runProgramWithTail(const char* path, const uint8_t* tail, uint16_t length) {
    // Count byte, 126 bytes and the CR fill childTail's 128.
    if (length > 126) length = 126;
    for (uint16_t i = 0; i < length; ++i) childTail[1 + i] = tail[i];
    childTail[0] = static_cast<uint8_t>(length);
    childTail[1 + length] = 13;
    uint16_t segment = ownSegment();
    block = ExecBlock{0,       nearOffset(childTail), segment, nearOffset(emptyFcb),
                      segment, nearOffset(emptyFcb),  segment};
    uint16_t ax;
    uint16_t flags;
    uint16_t name = nearOffset(path);
    // DS may be lost after the call, so the stack is found through CS, which equals SS here. ESP
    // is loaded right after SS, while interrupts are still held off. The moves leave the flags
    // alone, so pushfw still sees DOS's carry.
    asm volatile(
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "pushl %%ebp\n\t"
        "movl %%esp, %%cs:%[saved]\n\t"
        "movw %%ds, %%bx\n\t"
        "movw %%bx, %%es\n\t"
        "movw %[blk], %%bx\n\t"
        "movw $0x4B00, %%ax\n\t"
        "int $0x21\n\t"
        "movw %%cs, %%bx\n\t"
        "movw %%bx, %%ss\n\t"
        "movl %%cs:%[saved], %%esp\n\t"
        "pushfw\n\t"
        "popw %%bx\n\t"
        "popl %%ebp\n\t"
        "popw %%es\n\t"
        "popw %%ds"
        : "=a"(ax), "=b"(flags), "+d"(name), [saved] "+m"(savedStack)
        : [blk] "i"(&block)
        : "ecx", "esi", "edi", "memory", "cc");
    // Carry set: error 2 becomes 258, beyond any exit status.
    if (flags & 1) return static_cast<uint16_t>(256 + ax);
    Regs r;
    r.ah = 0x4D;
    intcall<0x21>(r);
    return r.al;
}

uint32_t getVector(uint8_t number) {
    Regs r;
    r.ah = 0x35;
    r.al = number;
    intcall<0x21>(r);
    return static_cast<uint32_t>(r.es) << 16 | r.bx;
}

void setVector(uint8_t number, uint32_t address) {
    Regs r;
    r.ah = 0x25;
    r.al = number;
    r.ds = static_cast<uint16_t>(address >> 16);
    // 25h takes the handler's address in DS:DX.
    r.loadDs = true;
    r.dx = static_cast<uint16_t>(address);
    intcall<0x21>(r);
}

void exitWith(uint8_t status) {
    Regs r;
    r.ah = 0x4C;
    r.al = status;
    intcall<0x21>(r);
    __builtin_unreachable();
}

}  // namespace kestrin::dos::test
