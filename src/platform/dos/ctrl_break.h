#pragma once
// Ctrl-Break on a DOS kernel that looks at the BIOS break flag (bit 7 of
// 0040:0071) whenever the program writes to the console, 06h included, and
// then calls int 23h. DOS's own int 23h would end the program there, its
// vectors still set, so the program owns int 23h for the run (traps.S) and
// clears the flag wherever the break it stands for has been dealt with: when
// the key 0000h is read, when waiting keys are discarded, and around the key
// prompt's read.

#include <cstdint>

extern "C" {
// The int 23h handler: clears the flag, leaves a break key for the name
// input (the kernel may have discarded the 0000h from the keyboard buffer)
// and returns, so that the DOS call under way goes on.
void dosBreakEntry();
// Set by the handler; the keyboard hands it out as the key 0000h.
extern volatile uint8_t dosBreakPending;
}

namespace kestrin::dos {

// The break has been seen: the flag and a break the handler left go.
void clearBreak();

}  // namespace kestrin::dos
