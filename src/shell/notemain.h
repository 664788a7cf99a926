// The application shell: start-up, the main menu and its commands, the loaded
// music, and shutdown.
#pragma once
#include <cstdint>
#include <string>

#include "formats/options.h"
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
// Whether the file at `path` is music of another format, which the readers
// of src/formats/ recognise by its name or its first bytes.
bool isImport(const char* path);
// Imports that file as the options ask into the loaded music, in memory,
// the window's title naming the file and what was taken of it. Returns why
// it did not, leaving the loaded music as it was; empty when it did. `placed`,
// when given, tells whether the reason begins with its line and column.
std::string importMusic(const char* path, const formats::ImportOptions& options = {}, bool* placed = nullptr);
// Releases the loaded music, leaving both tables null and the count 0.
void releaseMusic();
void processNotePresentation();
void processColorPresentation();
