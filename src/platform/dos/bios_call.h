#pragma once
// The one place that executes a software interrupt: a register image in
// memory, loaded before `int $Vector` and stored back after it.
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
    union {
        uint16_t ax = 0;
        struct {
            uint8_t al, ah;
        };
    };
    union {
        uint16_t bx = 0;
        struct {
            uint8_t bl, bh;
        };
    };
    union {
        uint16_t cx = 0;
        struct {
            uint8_t cl, ch;
        };
    };
    union {
        uint16_t dx = 0;
        struct {
            uint8_t dl, dh;
        };
    };
    uint16_t si = 0;
    uint16_t di = 0;
    uint16_t es = 0;
    uint16_t ds = 0;  // loaded only when loadDs is set
    uint16_t flags = 0;
    bool loadDs = false;

    constexpr bool carry() const { return (flags & 0x0001) != 0; }
    constexpr bool zero() const { return (flags & 0x0040) != 0; }
};

// The register image is reached through BP after the interrupt: BP-based
// addresses use SS, which DOS always gives back, even when it destroyed DS.
// One copy per vector: the wrappers only fill the image and call it.
template <uint8_t Vector>
[[gnu::noinline]] void intcall(Regs& r) {
    Regs* image = &r;
    asm volatile(
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "pushl %%ebp\n\t"
        "pushl %%eax\n\t"
        "movw %%ax, %%bp\n\t"
        "movw %c[es](%%bp), %%es\n\t"
        "cmpb $0, %c[loadDs](%%bp)\n\t"
        "je 1f\n\t"
        "movw %c[ds](%%bp), %%ds\n"
        "1:\n\t"
        "movw %c[bx](%%bp), %%bx\n\t"
        "movw %c[cx](%%bp), %%cx\n\t"
        "movw %c[dx](%%bp), %%dx\n\t"
        "movw %c[si](%%bp), %%si\n\t"
        "movw %c[di](%%bp), %%di\n\t"
        "movw %c[ax](%%bp), %%ax\n\t"
        "int %[vector]\n\t"
        "pushfw\n\t"
        "pushw %%es\n\t"
        "movw %%sp, %%bp\n\t"
        "movw 4(%%bp), %%bp\n\t"
        "movw %%ax, %c[ax](%%bp)\n\t"
        "movw %%bx, %c[bx](%%bp)\n\t"
        "movw %%cx, %c[cx](%%bp)\n\t"
        "movw %%dx, %c[dx](%%bp)\n\t"
        "movw %%si, %c[si](%%bp)\n\t"
        "movw %%di, %c[di](%%bp)\n\t"
        "popw %c[es](%%bp)\n\t"
        "popw %c[flags](%%bp)\n\t"
        "popl %%eax\n\t"
        "popl %%ebp\n\t"
        "popw %%es\n\t"
        "popw %%ds"
        : "+a"(image)
        : [vector] "i"(Vector), [ax] "i"(__builtin_offsetof(Regs, ax)),
          [bx] "i"(__builtin_offsetof(Regs, bx)), [cx] "i"(__builtin_offsetof(Regs, cx)),
          [dx] "i"(__builtin_offsetof(Regs, dx)), [si] "i"(__builtin_offsetof(Regs, si)),
          [di] "i"(__builtin_offsetof(Regs, di)), [es] "i"(__builtin_offsetof(Regs, es)),
          [ds] "i"(__builtin_offsetof(Regs, ds)), [loadDs] "i"(__builtin_offsetof(Regs, loadDs)),
          [flags] "i"(__builtin_offsetof(Regs, flags))
        : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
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
