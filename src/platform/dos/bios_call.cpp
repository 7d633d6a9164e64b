#include "platform/dos/bios_call.h"

namespace kestrin::dos {

// The register image is reached through BP after the interrupt: BP-based
// addresses use SS, which DOS always gives back, even when it destroyed DS.
// The vector is compared there too, in the image: by the time the stub picks
// its int instruction, every general register holds the call's value.
[[gnu::noinline]] void interrupt(Regs& r, uint8_t vector) {
    Regs* image = &r;
    asm volatile(
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "pushl %%ebp\n\t"
        "pushl %%eax\n\t"
        "movw %%ax, %%bp\n\t"
        "movb %%dl, %c[vector](%%bp)\n\t"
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
        "cmpb $0x21, %c[vector](%%bp)\n\t"
        "jne 2f\n\t"
        "int $0x21\n\t"
        "jmp 9f\n"
        "2:\n\t"
        "cmpb $0x10, %c[vector](%%bp)\n\t"
        "jne 3f\n\t"
        "int $0x10\n\t"
        "jmp 9f\n"
        "3:\n\t"
        "cmpb $0x16, %c[vector](%%bp)\n\t"
        "jne 4f\n\t"
        "int $0x16\n\t"
        "jmp 9f\n"
        "4:\n\t"
        "cmpb $0x11, %c[vector](%%bp)\n\t"
        "jne 5f\n\t"
        "int $0x11\n\t"
        "jmp 9f\n"
        "5:\n\t"
        "int $0x20\n"  // the last of callableVector's five
        "9:\n\t"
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
        : "+a"(image), "+d"(vector)
        : [ax] "i"(__builtin_offsetof(Regs, ax)), [bx] "i"(__builtin_offsetof(Regs, bx)),
          [cx] "i"(__builtin_offsetof(Regs, cx)), [dx] "i"(__builtin_offsetof(Regs, dx)),
          [si] "i"(__builtin_offsetof(Regs, si)), [di] "i"(__builtin_offsetof(Regs, di)),
          [es] "i"(__builtin_offsetof(Regs, es)), [ds] "i"(__builtin_offsetof(Regs, ds)),
          [loadDs] "i"(__builtin_offsetof(Regs, loadDs)),
          [vector] "i"(__builtin_offsetof(Regs, vector)),
          [flags] "i"(__builtin_offsetof(Regs, flags))
        : "ebx", "ecx", "esi", "edi", "memory", "cc");
}

}  // namespace kestrin::dos
