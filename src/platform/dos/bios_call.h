#pragma once
// The one place that executes a software interrupt (bios_call.cpp): a
// register image in memory, loaded before the int instruction and stored
// back after it.
//
// DS is loaded only when the image asks for it (loadDs: 25h with a vector
// outside the program); it is always saved and put back, since some DOS
// calls destroy it (59h).
// ES is loaded from the image and handed back in it; gcc assumes ES == DS,
// so it is restored before the statement ends. BP is saved too: some BIOSes
// destroy it in int 10h, and 1130h returns a pointer in ES:BP.

#include <cstdint>

namespace kestrin::dos {

struct Regs {
    // Every register of the image 0: what a call does not set reaches DOS or
    // the BIOS as 0. Out of line, so that each wrapper calls it rather than
    // clearing its image itself.
    [[gnu::noinline]] Regs() {}

    // Each word register with its two halves, low byte first as in the
    // machine; the halves are an anonymous struct, a GNU extension (the DOS
    // build is GCC's alone).
    union {
        uint16_t ax = 0;
        __extension__ struct { uint8_t al, ah; };
    };
    union {
        uint16_t bx = 0;
        __extension__ struct { uint8_t bl, bh; };
    };
    union {
        uint16_t cx = 0;
        __extension__ struct { uint8_t cl, ch; };
    };
    union {
        uint16_t dx = 0;
        __extension__ struct { uint8_t dl, dh; };
    };
    uint16_t si = 0;
    uint16_t di = 0;
    uint16_t es = 0;
    uint16_t ds = 0;  // loaded only when loadDs is set
    uint16_t flags = 0;
    bool loadDs = false;
    uint8_t vector = 0;  // set by the stub: which int it executes

    constexpr bool carry() const { return (flags & 0x0001) != 0; }
    constexpr bool zero() const { return (flags & 0x0040) != 0; }
};

// The vectors the program calls. One stub executes them all (bios_call.cpp):
// the int instruction takes its vector as an immediate, so the stub picks the
// instruction by the vector the image names, with no code written at run time.
inline constexpr bool callableVector(uint8_t vector) {
    return vector == 0x10 || vector == 0x11 || vector == 0x16 || vector == 0x20 || vector == 0x21;
}

// Loads the registers from the image, executes int vector, and stores them
// back (flags included).
void interrupt(Regs& r, uint8_t vector);

// One small entry per vector, so that a call site only passes the image.
template <uint8_t Vector>
[[gnu::noinline]] void intcall(Regs& r) {
    static_assert(callableVector(Vector), "the stub in bios_call.cpp has no int for this vector");
    interrupt(r, Vector);
}

// The program's own segment (CS = DS = ES = SS in a .COM).
inline uint16_t ownSegment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// The offset of a near object in the program's segment.
inline uint16_t nearOffset(const void* p) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

}  // namespace kestrin::dos
