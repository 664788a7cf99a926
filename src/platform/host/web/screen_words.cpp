#include "platform/host/web/screen_words.h"

#include "platform/cp437/cp437.h"

namespace host::web {

namespace {

using video::TextColumns;
using video::TextRows;

int background(const video::Cell& cell) { return cell.attr >> 4 & 7; }

// The frames' line-drawing characters of code page 437.
bool framing(uint8_t ch) { return ch >= 0xB3 && ch <= 0xDA; }

// Cells [from, to) of a row as UTF-8, without the blanks around.
std::string text(const video::Cell* row, int from, int to)
{
    std::string codes;
    for (int c = from; c < to; ++c)
        codes += char(row[c].ch);
    std::string out = cp437::toUtf8(codes);
    size_t first = out.find_first_not_of(' ');
    return first == std::string::npos ? "" : out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// A pop-up titled "[ Error ]" in its top frame row: the message on the row
// under it, between the pop-up's sides.
std::string errorMessage(const video::Memory& memory)
{
    static const std::string Title = "[ Error ]";
    for (int r = 0; r + 1 < TextRows; ++r) {
        const video::Cell* row = memory.cells[r];
        for (int c = 0; c + int(Title.size()) <= TextColumns; ++c) {
            bool found = true;
            for (size_t i = 0; i < Title.size() && found; ++i)
                found = row[c + int(i)].ch == uint8_t(Title[i]);
            if (!found)
                continue;
            const video::Cell* message = memory.cells[r + 1];
            int left = c, right = c;
            while (left > 0 && !framing(message[left].ch))
                --left;
            while (right < TextColumns - 1 && !framing(message[right].ch))
                ++right;
            return text(message, left + 1, right);
        }
    }
    return {};
}

// A bar: a run of cells of one background, set apart from the cells on
// either side, which share another, and holding text but no frame.
std::string underBar(const video::Memory& memory)
{
    for (const auto& row : memory.cells) {
        for (int from = 1, to; from < TextColumns - 1; from = to) {
            to = from + 1;
            while (to < TextColumns && background(row[to]) == background(row[from]))
                ++to;
            if (to >= TextColumns || to - from < 2 || background(row[from - 1]) != background(row[to]))
                continue;
            bool word = false, frame = false;
            for (int c = from; c < to; ++c) {
                word = word || (row[c].ch != ' ' && row[c].ch != 0);
                frame = frame || framing(row[c].ch);
            }
            if (word && !frame)
                return text(row, from, to);
        }
    }
    return {};
}

// The text cells' words, whichever plane shows: in graphics mode they hold
// the menu the presentation was started from.
std::string cellWords(const video::Memory& memory)
{
    std::string message = errorMessage(memory);
    return message.empty() ? underBar(memory) : "Error: " + message;
}

}  // namespace

std::string screenWords(const video::Memory& memory) { return memory.graphics ? "" : cellWords(memory); }

std::string ScreenReader::next(const video::Memory& memory)
{
    if (memory.graphics != graphics) {
        graphics = memory.graphics;
        if (graphics) {
            presented = cellWords(memory);
            return said = presented + " started";
        }
        said = screenWords(memory);
        return presented + " ended. " + said;
    }
    if (graphics)
        return {};
    std::string words = screenWords(memory);
    if (words == said)
        return {};
    return said = words;
}

}  // namespace host::web
