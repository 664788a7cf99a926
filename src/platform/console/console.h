// The runtime's console, speaker and timer: the BIOS keyboard buffer, the PC
// speaker on timer counter 2, and the millisecond wait that paces the machine.
#pragma once
#include <cstdint>
#include <string>

#include "platform/console/runtime.h"  // the runtime's file routines come with it
#include "platform/keyboard/keys.h"
#include "platform/keyboard/pointer.h"

// Keyboard. An extended key (arrows, Home, ...) reaches getch as 0, then its scan code.
int kbhit();           // non-zero while a character is waiting
int getch();           // the next character, waiting for one; no echo
int bioskey(int cmd);  // 0: wait for and take a keystroke (scan << 8 | character);
                       // 1: the waiting keystroke, left in the buffer, or 0

// The pointer shares the keyboard's buffer, in the order things happened. To
// the functions above, a press of a button is a keystroke of its own, an
// extended key with scan code PointerScan, which no key has: whatever waits
// for a key or stops at one does so at a click too. Releases and wheel turns
// reach only readInput; the functions above pass them by.
using keyboard::PointerButton;
using keyboard::PointerEvent;
namespace console {
inline constexpr uint8_t PointerScan = 0xFF;

// Waits for the next keystroke (then as bioskey(0) gives it) or pointer event
// (then PointerInput, with the event in `pointer`). With `dropped` given, a
// file dropped on the window ends the wait too: then DroppedFile, with the
// file's path there. Files dropped while nobody waits for them are ignored (the host
// hears of each).
inline constexpr int DroppedFile = -1;
inline constexpr int PointerInput = -2;
int readInput(PointerEvent& pointer, std::string* dropped = nullptr);
}  // namespace console

// The top of the directories the user may browse, as the host says (the
// page's music folder in the browser); empty where there is none.
std::string filesroot();

// Speaker. Frequencies below LowestFrequencyHz change nothing.
inline constexpr uint16_t LowestFrequencyHz = 19;
void sound(uint16_t frequency);
void nosound();

// Blocks for that many milliseconds of machine time; the speaker keeps its state.
void delay(uint16_t milliseconds);

namespace console {
// The bell character written to standard output, heard as the PC's short beep.
void bell();

// The machine's clock in microseconds. Real time spent outside waits (for a key,
// say) is caught up with here, so speaker changes are stamped where they happen.
int64_t machineTimeUs();

// The count sound() gives timer counter 2 for a frequency: 1193181 / frequency.
uint32_t timerCount(uint16_t frequency);

// Ending the program. Every way out (the menu's Quit, Escape, the window's
// close button, SIGINT, SIGTERM, SIGHUP) goes through quitProgram: the speaker falls
// silent, the function named with atQuit puts the console back as it was
// found, and the process ends with status 0.
void atQuit(void (*restore)());
[[noreturn]] void quitProgram();
}  // namespace console

// Scan codes of the keys the program names.
namespace scan = keyboard::scan;
