// The text-window kit: framed windows with shadows, centred text, the pop-up
// menu, the file pick list and the error pop-up. Coordinates are screen rows and
// columns, inclusive; window rows and columns count from a window's first
// interior cell.
#pragma once
#include <cstdint>

// The kit's error number, set by its operations, and the message for it.
inline constexpr int W_NOERROR = 0;
inline constexpr int W_ESCPRESS = 1;   // Escape key was pressed
inline constexpr int W_ALLOCERR = 2;   // too little memory
inline constexpr int W_NOACTIVE = 4;   // no window is open
inline constexpr int W_STRLONG = 8;    // a text does not fit
inline constexpr int W_DOSERROR = 23;  // a directory cannot be entered
inline constexpr int W_NOMATCH = 24;   // no file matches the file pattern
extern int werrno;
const char* werrmsg();

// Box types of a window's frame.
inline constexpr int16_t BoxSingle = 0;
inline constexpr int16_t BoxDouble = 1;

// Windows. wopen returns a handle (0 when it failed).
int wopen(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t boxType, uint8_t frameAttr,
          uint8_t interiorAttr);
void wshadow(uint8_t attr);
int wcenters(int16_t windowRow, uint8_t attr, const char* text);
int wclose();  // the active window
void wcloseall();

// The pop-up menu: defined by wmenubeg, a wmenuitem per item and wmenuend, then run.
void wmenubeg(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t boxType, uint8_t frameAttr,
              uint8_t interiorAttr, void (*open)());
void wmenuitem(int16_t windowRow, int16_t windowColumn, const char* text, char selectChar, int16_t id, int16_t flags,
               void (*select)(), uint16_t hotKey, int16_t help);
void wmenuend(int16_t initialId, int16_t menuType, int16_t barWidth, int16_t textPos, uint8_t textAttr,
              uint8_t selectCharAttr, uint8_t unselectableAttr, uint8_t barAttr);
int wmenuget();  // the chosen item's identifier, or -1 (Escape, or the window could not open)

namespace kit {
// Files dropped on the window while the menu being defined waits for a key go
// to `dropped`, with their paths; the menu then waits on.
void setMenuDropHandler(void (*dropped)(const char* path));
}  // namespace kit

// Menu type bits: a vertical menu (Up and Down move the bar), and one that keeps
// the bar's place for a later run (the kit ignores it: the menu runs once).
inline constexpr int16_t M_VERT = 0x02;
inline constexpr int16_t M_SAVE = 0x20;

// The file pick list: the chosen file's full path (in the kit's own buffer), or
// null with werrno set.
char* wpickfile(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t boxType, uint8_t frameAttr,
                uint8_t interiorAttr, uint8_t barAttr, int16_t title, const char* fileSpec, void (*open)());

// The error pop-up: shows the message near the cursor, beeps, waits for a key.
void wperror(const char* message);
