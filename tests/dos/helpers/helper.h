#pragma once
// Shared pieces of the test-only DOS programs: the command tail split into
// words, hex numbers, a small text buffer written to a file, and running a
// child program (4B00h).

#include <cstddef>
#include <cstdint>

#include "platform/dos/bios_call.h"
#include "platform/dos/far_memory.h"

namespace kestrin::dos::test {

// The command tail as zero-terminated words (blanks separate them).
class Words {
public:
    Words();
    int count() const { return count_; }
    const char* operator[](int i) const { return i < count_ ? word_[i] : ""; }
    // Everything after word i, as typed (for a child's command tail).
    const char* restAfter(int i) const { return i < count_ ? rest_[i] : ""; }

private:
    char text_[128] = {};
    char copy_[128] = {};
    const char* word_[16] = {};
    const char* rest_[16] = {};
    int count_ = 0;
};

bool equal(const char* a, const char* b);
bool startsWith(const char* text, const char* prefix);
// Hex digits up to the end or a non-hex byte; *end (if given) is set past them.
uint16_t parseHex(const char* text, const char** end = nullptr);

// Text collected in memory and written to a file at once.
class Report {
public:
    Report& text(const char* s);
    Report& hex(uint16_t value, int digits = 4);
    Report& number(uint16_t value);
    Report& byte(uint8_t b);
    Report& line();  // CR LF
    // Creates (or empties) the file and writes the text; false on failure.
    bool writeTo(const char* path) const;

private:
    char buffer_[2048] = {};
    uint16_t length_ = 0;
};

// Writes bytes to standard output (handle 1).
void writeStdout(const char* text);

// 4Ah: keep only this program's 64 KB, so that a child can be loaded.
void shrinkToSegment();
// 4B00h: run program (a full path with extension) with the tail; returns the
// child's exit status (4Dh), or 256 + DOS error when it could not be run.
uint16_t runProgram(const char* path, const char* tail);
// The same with the tail's bytes exactly as given (no blank put first; at
// most 126, a 13 put after them).
uint16_t runProgramWithTail(const char* path, const uint8_t* tail, uint16_t length);

// 35h / 25h for the helpers' own hooks.
uint32_t getVector(uint8_t number);
void setVector(uint8_t number, uint32_t address);

// 4Ch.
[[noreturn]] void exitWith(uint8_t status);

}  // namespace kestrin::dos::test
