// The file pick list: the subdirectories and matching files of the current
// directory in a window of columns, walked by keys; a chosen subdirectory is
// entered and listed in turn, a chosen file is returned by its full path.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "platform/console/console.h"
#include "platform/cp437/cp437.h"
#include "platform/kit/kit.h"
#include "platform/kit/windows.h"
#include "platform/text/text.h"

namespace {

constexpr size_t MaxEntries = 500;

struct Entry {
    std::string shown;  // as the screen shows it, in code page 437
    std::string name;   // the bytes on disk
    bool directory;
};

// The order of the list: by the name as shown, then by the bytes on disk.
bool before(const Entry& a, const Entry& b) { return a.shown != b.shown ? a.shown < b.shown : a.name < b.name; }

// The first `count` entries in the list's order, the rest dropped.
void keepFirst(std::vector<Entry>& entries, size_t count)
{
    count = std::min(count, entries.size());
    std::partial_sort(entries.begin(), entries.begin() + static_cast<long>(count), entries.end(), before);
    entries.resize(count);
}

// What one look at the current directory found; false when it cannot be read.
// matchingFiles counts every matching file, listed or not. Of more entries
// than the list holds, the first by name are kept, subdirectories before
// files: DOS listed a directory in the order its entries were made, while
// readdir's order on Linux is a hash, which would make the cap an arbitrary
// choice of names.
bool gather(const char* fileSpec, std::vector<Entry>& entries, size_t& matchingFiles)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("."), closedir);
    if (!dir)
        return false;
    // The top of what the user may browse has no parent, as DOS's root has none.
    std::string root = filesroot();
    struct stat here, top;
    bool atTop = !root.empty() && fstat(dirfd(dir.get()), &here) == 0 && stat(root.c_str(), &top) == 0 &&
                 here.st_dev == top.st_dev && here.st_ino == top.st_ino;
    std::vector<Entry> directories, files;
    matchingFiles = 0;
    // cppcheck-suppress readdirCalled ; readdir is safe on a stream of one's own, readdir_r is deprecated
    while (const dirent* d = readdir(dir.get())) {
        std::string name = d->d_name;
        bool dots = name == "." || name == "..";
        if ((name[0] == '.' && !dots) || (name == ".." && atTop))
            continue;  // a dot-file is what DOS calls hidden
        struct stat st;
        if (fstatat(dirfd(dir.get()), d->d_name, &st, 0) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            directories.push_back({cp437::fromUtf8(name) + "/", name, true});
        } else if (S_ISREG(st.st_mode) && fnmatch(fileSpec, d->d_name, FNM_CASEFOLD) == 0) {
            ++matchingFiles;
            files.push_back({cp437::fromUtf8(name), name, false});
        }
    }
    keepFirst(directories, MaxEntries);
    keepFirst(files, MaxEntries - directories.size());
    entries = std::move(directories);
    entries.insert(entries.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    std::sort(entries.begin(), entries.end(), before);
    return !entries.empty();
}

// The entries in equal columns across the interior, a page of rows at a time.
struct List {
    const std::vector<Entry>& entries;
    int16_t top, left;      // the first interior cell on the screen
    int16_t width, height;  // of the interior
    uint8_t attr, barAttr;
    int columns = 1, cell = 1;
    int bar = 0, firstRow = 0;
};

void layOut(List& l)
{
    size_t longest = 0;
    for (const Entry& e : l.entries)
        longest = std::max(longest, e.shown.size());
    l.cell = std::min<int>(static_cast<int>(longest) + 2, l.width);
    l.columns = std::max(1, l.width / l.cell);
}

// Scrolls as little as keeps the bar's row in view, within the list's rows.
void keepBarInView(List& l)
{
    int rows = (static_cast<int>(l.entries.size()) + l.columns - 1) / l.columns;
    l.firstRow = std::clamp(l.firstRow, 0, std::max(0, rows - l.height));
    int barRow = l.bar / l.columns;
    if (barRow < l.firstRow)
        l.firstRow = barRow;
    else if (barRow >= l.firstRow + l.height)
        l.firstRow = barRow - l.height + 1;
}

// Each entry is a blank and its name, cut or padded to the column's width.
void draw(const List& l)
{
    fill_(l.top, l.left, l.top + l.height - 1, l.left + l.width - 1, ' ', l.attr);
    int last = std::min<int>(static_cast<int>(l.entries.size()), (l.firstRow + l.height) * l.columns);
    for (int i = l.firstRow * l.columns; i < last; ++i) {
        std::string text = " " + l.entries[i].shown;
        text.resize(static_cast<size_t>(l.cell), ' ');
        auto row = static_cast<int16_t>(l.top + i / l.columns - l.firstRow);
        auto column = static_cast<int16_t>(l.left + i % l.columns * l.cell);
        uint8_t attr = i == l.bar ? l.barAttr : l.attr;
        for (size_t k = 0; k < text.size(); ++k)
            printc(row, static_cast<int16_t>(column + k), attr, static_cast<uint8_t>(text[k]));
    }
}

// The next entry after the bar, wrapping round, whose first character matches
// in upper case; the bar stays when none does.
int findByLetter(const List& l, uint8_t ch)
{
    int count = static_cast<int>(l.entries.size());
    for (int step = 1; step <= count; ++step) {
        int i = (l.bar + step) % count;
        if (std::toupper(static_cast<unsigned char>(l.entries[i].shown[0])) == std::toupper(ch))
            return i;
    }
    return l.bar;
}

// The entry shown at a cell, or -1 where none is.
int entryAt(const List& l, const PointerEvent& p)
{
    int row = p.y - l.top, column = p.x - l.left;
    if (row < 0 || row >= l.height || column < 0 || column >= l.columns * l.cell)
        return -1;
    int i = (l.firstRow + row) * l.columns + column / l.cell;
    return i < static_cast<int>(l.entries.size()) ? i : -1;
}

// Moves the bar as an arrow, Home, End or a page key does.
void moveByKey(List& l, uint8_t code)
{
    int last = static_cast<int>(l.entries.size()) - 1;
    int page = l.height * l.columns;
    switch (code) {
    case scan::Right: l.bar = std::min(l.bar + 1, last); break;
    case scan::Left: l.bar = std::max(l.bar - 1, 0); break;
    case scan::Down:
        if (l.bar / l.columns < last / l.columns)
            l.bar = std::min(l.bar + l.columns, last);
        break;
    case scan::Up:
        if (l.bar >= l.columns)
            l.bar -= l.columns;
        break;
    case scan::Home: l.bar = 0; break;
    case scan::End: l.bar = last; break;
    case scan::PgDn:
        l.bar = std::min(l.bar + page, last);
        l.firstRow += l.height;
        break;
    case scan::PgUp:
        l.bar = std::max(l.bar - page, 0);
        l.firstRow -= l.height;
        break;
    default: break;
    }
}

// Runs the keys and the pointer on a shown list: the chosen entry's index, or
// -1 for Escape. A click moves the bar to an entry and a second click on it
// chooses it; the wheel is Up and Down, a row a step; the secondary button is
// Escape.
int choose(List& l)
{
    int clicked = -1;  // the entry clicked last, while nothing else moved the bar
    for (;;) {
        keepBarInView(l);
        draw(l);
        PointerEvent pointer;
        int key = console::readInput(pointer);
        if (key == console::PointerInput) {
            if (isPress(pointer, PointerButton::Secondary))
                return -1;
            // Over the window, its frame included.
            bool over = pointerWithin(pointer, l.top - 1, l.left - 1, l.top + l.height, l.left + l.width);
            if (over && pointer.kind == PointerEvent::Wheel) {
                for (int step = 0; step < std::abs(pointer.wheel); ++step)
                    moveByKey(l, pointer.wheel > 0 ? scan::Down : scan::Up);
                clicked = -1;
            } else if (isPress(pointer, PointerButton::Primary)) {
                int at = entryAt(l, pointer);
                if (at >= 0 && at == clicked)
                    return at;
                if (at >= 0)
                    l.bar = clicked = at;
            }
            continue;
        }
        clicked = -1;
        auto ch = static_cast<uint8_t>(key & 0xFF);
        auto code = static_cast<uint8_t>(key >> 8);
        if (ch == 27)
            return -1;
        if (ch == 13)
            return l.bar;
        if (ch != 0 && ch != 0xE0)
            l.bar = findByLetter(l, ch);
        else
            moveByKey(l, code);
    }
}

// " <directory>/<file pattern> " in the top frame row: centred when it
// leaves a column free on each side, else from the interior's first column, cut.
void writeTitle(int16_t top, int16_t left, int16_t width, uint8_t attr, const std::string& directory,
                const char* fileSpec)
{
    std::string title = " " + cp437::fromUtf8(directory) + (directory.ends_with('/') ? "" : "/") + fileSpec + " ";
    auto length = static_cast<int16_t>(title.size());
    int16_t column = left + 1;
    if (length <= width - 2)
        column += width / 2 - length / 2;
    else
        title.resize(static_cast<size_t>(width));
    prints(top, column, attr, title.c_str());
}

// Brings back the directory that was current when it was made, even one whose
// path is too long to name.
class DirectoryKeeper {
public:
    DirectoryKeeper() : fd(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
    ~DirectoryKeeper()
    {
        if (fd >= 0) {
            // Should the way back be shut meanwhile, the next list starts where this one ended.
            [[maybe_unused]] int back = fchdir(fd);
            close(fd);
        }
    }
    DirectoryKeeper(const DirectoryKeeper&) = delete;
    DirectoryKeeper& operator=(const DirectoryKeeper&) = delete;
    bool kept() const { return fd >= 0; }

private:
    int fd;
};

// Closes the pick list's window when running out of memory leaves it open.
struct OpenWindow {
    bool open = false;
    ~OpenWindow()
    {
        if (open)
            wclose();
    }
};

// The list, directory after directory, until a file is chosen, Escape or a failure.
char* pick(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t boxType, uint8_t frameAttr,
           uint8_t interiorAttr, uint8_t barAttr, int16_t title, const char* fileSpec, void (*openFunction)())
{
    static std::string path;
    auto width = static_cast<int16_t>(right - left - 1);
    auto height = static_cast<int16_t>(bottom - top - 1);
    for (bool first = true;; first = false) {
        std::vector<Entry> entries;
        size_t matchingFiles = 0;
        std::error_code error;
        std::string directory = std::filesystem::current_path(error).string();
        if (error || !gather(fileSpec, entries, matchingFiles)) {
            werrno = W_DOSERROR;
            return nullptr;
        }
        if (first && matchingFiles == 0) {
            werrno = W_NOMATCH;
            return nullptr;
        }

        OpenWindow window;
        if (!wopen(top, left, bottom, right, boxType, frameAttr, interiorAttr))
            return nullptr;
        window.open = true;
        if (title)
            writeTitle(top, left, width, frameAttr, directory, fileSpec);
        if (openFunction)
            openFunction();
        List list{entries, static_cast<int16_t>(top + 1), static_cast<int16_t>(left + 1), width, height, interiorAttr,
                  barAttr};
        layOut(list);
        int chosen = choose(list);
        wclose();
        window.open = false;
        if (chosen < 0) {
            werrno = W_ESCPRESS;
            return nullptr;
        }
        const Entry& entry = entries[static_cast<size_t>(chosen)];
        if (entry.directory) {
            if (chdir(entry.name.c_str()) != 0) {
                werrno = W_DOSERROR;
                return nullptr;
            }
            continue;
        }
        path = directory + (directory.ends_with('/') ? "" : "/") + entry.name;
        werrno = W_NOERROR;
        return path.data();
    }
}

}  // namespace

// Whatever the outcome, the directory current at the start is current again.
char* wpickfile(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t boxType, uint8_t frameAttr,
                uint8_t interiorAttr, uint8_t barAttr, int16_t title, const char* fileSpec, void (*openFunction)())
{
    DirectoryKeeper keeper;
    if (!keeper.kept()) {
        werrno = W_DOSERROR;
        return nullptr;
    }
    try {
        return pick(top, left, bottom, right, boxType, frameAttr, interiorAttr, barAttr, title, fileSpec, openFunction);
    } catch (const std::bad_alloc&) {
        werrno = W_ALLOCERR;
        return nullptr;
    }
}
