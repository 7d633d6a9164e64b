#pragma once
// Memory outside the program's segment (display memory, the BIOS data area,
// the ROM, the environment), reached through FS. C++ has no far pointers and
// gcc assumes DS == ES == SS, so FS is the one segment register free to load.

#include <cstdint>

namespace kestrin::dos {

inline uint8_t peekByte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

inline uint16_t peekWord(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
                 : "=r"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

inline void pokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%k1)"
                 :
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value)
                 : "memory");
}

inline void pokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%k1)"
                 :
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)), "r"(value)
                 : "memory");
}

inline uint8_t inByte(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

// Segments the program reads.
inline constexpr uint16_t biosDataSegment = 0x0040;
inline constexpr uint16_t romSegment = 0xF000;
inline constexpr uint16_t colourTextSegment = 0xB800;
inline constexpr uint16_t monoTextSegment = 0xB000;

}  // namespace kestrin::dos
