// The few runtime symbols that g++ expects of a C library or of libsupc++.
// String instructions keep them small and stop the compiler from turning a
// loop back into a call of the function it is defining. DF is clear (the
// start stub's cld, and every handler's).

#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t count) {
    void* d = destination;
    asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, std::size_t count) {
    auto* d = static_cast<uint8_t*>(destination);
    auto* s = static_cast<const uint8_t*>(source);
    if (d <= s || d >= s + count) return memcpy(destination, source, count);
    d += count - 1;
    s += count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    return destination;
}

void* memset(void* destination, int value, std::size_t count) {
    void* d = destination;
    asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
    return destination;
}

int memcmp(const void* a, const void* b, std::size_t count) {
    auto* p = static_cast<const uint8_t*>(a);
    auto* q = static_cast<const uint8_t*>(b);
    for (; count; --count, ++p, ++q)
        if (*p != *q) return *p < *q ? -1 : 1;
    return 0;
}

void* memchr(const void* memory, int value, std::size_t count) {
    auto* p = static_cast<const uint8_t*>(memory);
    for (; count; --count, ++p)
        if (*p == static_cast<uint8_t>(value)) return const_cast<uint8_t*>(p);
    return nullptr;
}

std::size_t strlen(const char* text) {
    std::size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Nothing in the DOS build is virtual (its platform is bound when compiling,
// and a test holds the image to no vtable); should a pure virtual function
// be called all the same, end at once.
void __cxa_pure_virtual() {
    asm volatile("movw $0x4CFF, %%ax\n\tint $0x21" ::: "memory");
    __builtin_unreachable();
}
}

// Asked for by any virtual destructor; nothing is ever allocated.
void operator delete(void*, std::size_t) {}
void operator delete(void*) {}
