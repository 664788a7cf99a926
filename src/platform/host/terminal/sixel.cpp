/*
 * Encodes a rectangle of pixels as one sixel string in passes over the same pixels. The first
 * counts the colours of the wanted pixels; the counts, sorted, become the palette, and a map leads
 * from every counted colour to a palette entry. The last goes band by band, turning pixels into
 * palette indexes and then writing one layer for each colour the band uses. Both passes pick
 * pixels by the same test, so each colour looked up in the map is already there.
 */
#include "platform/host/terminal/sixel.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host::terminal {

namespace {

constexpr size_t MaxRegisters = 256;

// Squared distance over the three colour bytes, at most 3 * 255 * 255 = 195075; the top byte is
// ignored.
long distance(uint32_t a, uint32_t b)
{
    long d = 0;
    for (int shift : {0, 8, 16}) {
        long c = long((a >> shift) & 0xFF) - long((b >> shift) & 0xFF);
        d += c * c;
    }
    return d;
}

// Sixel's colours are percentages.
int percent(uint32_t rgb, int shift) { return int((((rgb >> shift) & 0xFF) * 100 + 127) / 255); }

// A run of `count` sixels `c`: "!12~" where that is shorter.
void run(std::string& out, char c, int count)
{
    // Three sixels take as many bytes either way ("!3~", "~~~"), so the short form starts at four.
    // A count of 0 writes nothing, which the callers rely on.
    if (count > 3) {
        out += '!';
        out += std::to_string(count);
        out += c;
    } else {
        out.append(size_t(count), c);
    }
}

}  // namespace

// "1;1;40;34": square pixels, 40 wide, 34 high. A band is six rows, the top
// one the low bit of each sixel character ('?' + bits); "#3" picks colour 3
// for the columns that follow, "$" goes back to the band's first column, "-"
// on to the next band.
std::string sixelImage(const uint32_t* first, int pitch, int width, int height, const uint32_t* shown)
{
    auto at = [pitch](int x, int y) { return size_t(y) * size_t(pitch) + size_t(x); };
    // Pixels to leave out are colour None.
    constexpr int None = -1;
    auto wanted = [&](int x, int y) {
        size_t i = at(x, y);
        return !shown || ((first[i] ^ shown[i]) & 0xFFFFFF) != 0;
    };
    std::unordered_map<uint32_t, int> counts;
    for (int y = 0; y < height; ++y) {
        uint32_t last = 0;
        // Points at the count of the current run's colour, sparing a lookup per pixel; an
        // unordered_map's elements stay put when it grows.
        int* counted = nullptr;
        for (int x = 0; x < width; ++x) {
            if (!wanted(x, y))
                continue;
            uint32_t c = first[at(x, y)] & 0xFFFFFF;
            if (!counted || c != last) {
                counted = &counts[c];
                last = c;
            }
            ++*counted;
        }
    }
    std::vector<std::pair<uint32_t, int>> colours(counts.begin(), counts.end());
    // Equal counts are ordered by colour, so the palette does not depend on the hash map's order.
    std::sort(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    size_t kept = std::min(colours.size(), MaxRegisters);
    std::unordered_map<uint32_t, int> index;
    for (size_t i = 0; i < colours.size(); ++i) {
        int best = int(i);
        if (i >= kept) {
            long bestDistance = LONG_MAX;
            for (size_t k = 0; k < kept; ++k)
                if (long d = distance(colours[i].first, colours[k].first); d < bestDistance)
                    bestDistance = d, best = int(k);
        }
        index[colours[i].first] = best;
    }

    // The 1 in "0;1;0" makes clear bits leave the screen as it is, which the left-out pixels need.
    std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
    for (size_t i = 0; i < kept; ++i)
        out += "#" + std::to_string(i) + ";2;" + std::to_string(percent(colours[i].first, 16)) + ";" +
               std::to_string(percent(colours[i].first, 8)) + ";" + std::to_string(percent(colours[i].first, 0));
    std::vector<int> band(size_t(width) * 6);
    std::vector<bool> used(kept);
    for (int top = 0; top < height; top += 6) {
        int rows = std::min(6, height - top);
        std::fill(used.begin(), used.end(), false);
        for (int r = 0; r < rows; ++r) {
            uint32_t last = 0;
            int lastIndex = None;
            for (int x = 0; x < width; ++x) {
                int i = None;
                if (wanted(x, top + r)) {
                    uint32_t c = first[at(x, top + r)] & 0xFFFFFF;
                    // None marks a row with no colour yet; `last` alone could not, since 0 is also
                    // black.
                    if (lastIndex == None || c != last) {
                        last = c;
                        lastIndex = index[c];
                    }
                    i = lastIndex;
                    used[size_t(i)] = true;
                }
                band[size_t(r) * size_t(width) + size_t(x)] = i;
            }
        }
        bool firstColour = true;
        for (size_t i = 0; i < kept; ++i) {
            if (!used[i])
                continue;
            if (!firstColour)
                out += '$';
            firstColour = false;
            out += "#" + std::to_string(i);
            // 0 matches no sixel character, so the first column always starts a new run.
            char was = 0;
            int count = 0, blank = 0;  // a run of no bits is written only before bits
            for (int x = 0; x < width; ++x) {
                int bits = 0;
                for (int r = 0; r < rows; ++r)
                    bits |= band[size_t(r) * size_t(width) + size_t(x)] == int(i) ? 1 << r : 0;
                // Pixels in rows 0 and 2 give bits 1 + 4 = 5, hence 'D'.
                char c = char('?' + bits);
                if (c == was) {
                    ++count;
                    continue;
                }
                if (count > 0) {
                    if (was == '?') {
                        blank += count;
                    } else {
                        run(out, '?', blank);
                        blank = 0;
                        run(out, was, count);
                    }
                }
                was = c;
                count = 1;
            }
            // The last run is still unwritten here; if blank, it is dropped.
            if (was != '?') {
                run(out, '?', blank);
                run(out, was, count);
            }
        }
        // A band without wanted pixels still gets its '-', keeping later bands in place.
        if (top + 6 < height)
            out += '-';
    }
    return out + "\x1b\\";
}

}  // namespace host::terminal
