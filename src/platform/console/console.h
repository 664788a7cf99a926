// The runtime's console, speaker and timer: the BIOS keyboard buffer, the PC
// speaker on timer counter 2, and the millisecond wait that paces the machine.
#pragma once
#include <cstdint>

// Keyboard. An extended key (arrows, Home, ...) reaches getch as 0, then its scan code.
int kbhit();           // non-zero while a character is waiting
int getch();           // the next character, waiting for one; no echo
int bioskey(int cmd);  // 0: wait for and take a keystroke (scan << 8 | character);
                       // 1: the waiting keystroke, left in the buffer, or 0

// Speaker. Frequencies below LowestFrequencyHz change nothing.
inline constexpr uint16_t LowestFrequencyHz = 19;
void sound(uint16_t frequency);
void nosound();

// Blocks for that many milliseconds of machine time; the speaker keeps its state.
void delay(uint16_t milliseconds);

// The bell character written to standard output, heard as the PC's short beep.
void bell();

// The machine's clock in microseconds. Real time spent outside waits (for a key,
// say) is caught up with here, so speaker changes are stamped where they happen.
int64_t machineTimeUs();

// Scan codes of the keys the program names.
namespace scan {
inline constexpr uint8_t Escape = 0x01, Enter = 0x1C;
inline constexpr uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B;
inline constexpr uint8_t Right = 0x4D, End = 0x4F, Down = 0x50, PgDn = 0x51;
}  // namespace scan
