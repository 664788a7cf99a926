// The application shell: start-up, the main menu and its commands, the loaded
// music, and shutdown.
#pragma once
#include <cstdint>
#include <string>

#include "music/musiclib.h"

// The console as it was found at start-up. The cursor's place is kept in
// readcur's order, whatever the letters say: oldCursorX holds the row and
// oldCursorY the column.
extern int16_t oldCursorX;
extern int16_t oldCursorY;
extern int16_t oldCursorStart;
extern int16_t oldCursorEnd;
extern int16_t oldVideoMode;

// The text screen kept across a stay in graphics mode.
extern uint16_t* savedScreen;

// The loaded music: both tables present with noteCount entries, or both null.
extern std::string noteFileName;
extern SOUNDREC* noteBuffer;
extern NOTEREC* noteRecBuf;
extern uint16_t noteCount;

void setupScreen();
void cleanUp();
[[noreturn]] void processQuit();
void saveScreen();
void restoreScreen();
void addShadow();

void mainMenu();
void setupMainMenu();
void processLoadMusicFile();
void processDroppedFile(const char* path);

// Releases the music held so far and loads the file through the loader, as
// the Load command does; the window's title names the file once it loaded.
NoteFileLoad loadMusic(const char* path);
// Releases the loaded music, leaving both tables null and the count 0.
void releaseMusic();
void processNotePresentation();
void processColorPresentation();
