// The ABC reader on any text. Listing the tunes never fails. A tune read
// gives the voices' tracks, whose MIDI file the MIDI reader takes, whose
// import gives a line the viewer loads or is refused, and which import and
// list as that file does; a tune refused for a fault in the text is placed
// inside the text.
#include <string_view>
#include <vector>

#include "formats/abc.h"
#include "formats/source_error.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<formats::AbcTune> tunes = formats::abcTunes(text);
    for (bool keepGrace : {false, true}) {
        formats::smf::Tracks held;
        try {
            held = formats::abcTracks(text, 0, keepGrace);
        } catch (const formats::SourceError& e) {
            std::vector<int> lastColumn{1};
            int line = 1, column = 1;
            for (char c : text) {
                formats::stepPlace(c, line, column);
                if (line > int(lastColumn.size()))
                    lastColumn.push_back(1);
                lastColumn[line - 1] = column;
            }
            fuzz::expect(e.line >= 1 && e.line <= int(lastColumn.size()), "a fault placed on a line the text lacks");
            fuzz::expect(e.column >= 1 && e.column <= lastColumn[e.line - 1], "a fault placed past its line's end");
            continue;
        } catch (const formats::Failure&) {
            continue;
        }
        fuzz::expect(!tunes.empty(), "a tune read from a text with none listed");
        fuzz::expectMadeTracks(held);
    }
    return 0;
}
