// The text notation on any text: it gives a piece or a SourceError whose place
// stands inside the text (a column up to one past the end of its line).
#include <string_view>
#include <vector>

#include "fuzz.h"
#include "mus/notation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        mus::parseNotation(text);
    } catch (const mus::SourceError& e) {
        std::vector<int> lastColumn{1};  // of each line, counted as the parser counts
        int line = 1, column = 1;
        for (char c : text) {
            mus::stepPlace(c, line, column);
            if (line > int(lastColumn.size()))
                lastColumn.push_back(1);
            lastColumn[line - 1] = column;
        }
        fuzz::expect(e.line >= 1 && e.line <= int(lastColumn.size()), "a fault placed on a line the text lacks");
        fuzz::expect(e.column >= 1 && e.column <= lastColumn[e.line - 1], "a fault placed past the end of its line");
    }
    return 0;
}
