// The main menu and its Load command.
#include <fnmatch.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/import.h"
#include "music/format.h"
#include "platform/kit/kit.h"
#include "platform/window/window.h"
#include "shell/menu_rows.h"
#include "shell/notemain.h"

std::string noteFileName;
SOUNDREC* noteBuffer = nullptr;
NOTEREC* noteRecBuf = nullptr;
uint16_t noteCount = 0;

// Each row is an item whose identifier is its window row.
void mainMenu()
{
    using namespace shell;
    wmenubeg(MenuTop, MenuLeft, MenuBottom, MenuRight, BoxDouble, 0x19, 0x19, setupMainMenu);
    for (int16_t i = 0; i < MenuRowCount; ++i)
        wmenuitem(i, 0, menuRows[i].text, menuRows[i].selectChar, i, 0, menuRows[i].select, 0, 0);
    kit::setMenuDropHandler(processDroppedFile);
    wmenuend(0, M_VERT | M_SAVE, 80, 1, 0x1B, 0x1F, 0x00, 0x71);
    wmenuget();
}

void setupMainMenu() { addShadow(); }

// A pick list that ends without a file leaves the loaded music as it was; a
// file that then fails to load leaves none, which shows when a presentation refuses.
void processLoadMusicFile()
{
    char* fname = wpickfile(5, 5, 20, 45, 0, 0x70, 0x70, 0x07, 1, "*.MUS", addShadow);
    if (!fname) {
        if (werrno != W_ESCPRESS)
            wperror(werrmsg());
        return;
    }
    loadMusic(fname);
}

namespace {

// What the error pop-up holds of a refusal: a capital first, and no more
// than fits the screen's width.
std::string popupText(std::string refusal)
{
    constexpr size_t Widest = 80 - 4;
    if (refusal.size() > Widest)
        refusal.replace(Widest - 3, std::string::npos, "...");
    refusal[0] = char(std::toupper(static_cast<unsigned char>(refusal[0])));
    return refusal;
}

// The loaded music from now on: tables the loader made.
void take(const char* path, SOUNDREC* sounds, NOTEREC* notes, uint16_t count)
{
    releaseMusic();
    noteFileName = path;
    noteBuffer = sounds;
    noteRecBuf = notes;
    noteCount = count;
}

}  // namespace

// A file dropped on the window while the menu waits is loaded as a pick
// would load it, or imported when it is music of another format. One that
// begins as another format does, or that the loader or the import refuses,
// is not taken: the error pop-up says why, and the music loaded before
// stays. Anything else dropped there is left alone.
void processDroppedFile(const char* path)
{
    if (isImport(path)) {
        if (std::string refusal = importMusic(path); !refusal.empty())
            wperror(popupText(refusal).c_str());
        return;
    }
    const char* name = std::strrchr(path, '/');
    if (fnmatch("*.MUS", name ? name + 1 : path, FNM_CASEFOLD) != 0)
        return;
    if (std::string refusal = noteFileFormatRefusal(path); !refusal.empty()) {
        wperror(popupText(refusal).c_str());
        return;
    }
    SOUNDREC* sounds;
    NOTEREC* notes;
    uint16_t count;
    NoteFileLoad load;
    read_note_file_2(path, &sounds, &notes, &count, &load);
    if (load.refusal != LoadRefusal::None) {
        wperror(refusal_text(load).c_str());
        return;
    }
    take(path, sounds, notes, count);
    window::setTitle(noteFileName.c_str());
}

bool isImport(const char* path) { return formats::readerOf(fileHead(path), path) != nullptr; }

std::string importMusic(const char* path, const formats::ImportOptions& options, bool* placed)
{
    formats::Taken taken = formats::importFile(path, options);
    if (placed)
        *placed = taken.placed;
    if (!taken.refusal.empty())
        return taken.refusal;
    std::string bytes = formats::pieceBytes(taken.imported.piece);
    SOUNDREC* sounds;
    NOTEREC* notes;
    uint16_t count;
    NoteFileLoad load = load_note_bytes(bytes.data(), bytes.size(), &sounds, &notes, &count);
    if (load.refusal != LoadRefusal::None)
        return refusal_text(load);
    take(path, sounds, notes, count);
    window::setTitle(noteFileName.c_str(), taken.imported.title.c_str());
    return "";
}

void releaseMusic()
{
    if (noteBuffer)
        free(noteBuffer);
    if (noteRecBuf)
        free(noteRecBuf);
    noteBuffer = nullptr;
    noteRecBuf = nullptr;
    noteCount = 0;
}

NoteFileLoad loadMusic(const char* path)
{
    noteFileName = path;
    releaseMusic();
    NoteFileLoad load;
    read_note_file_2(noteFileName.c_str(), &noteBuffer, &noteRecBuf, &noteCount, &load);
    window::setTitle(noteBuffer ? noteFileName.c_str() : nullptr);
    return load;
}
