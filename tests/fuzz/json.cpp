// What `mus build` does with a JSON dump, on any text: a piece or a Failure
// that says why. A piece the viewer can load is written as a note file's bytes,
// and that file, loaded and dumped again, must read back as the same bytes.
#include <string>
#include <string_view>

#include "fuzz.h"
#include "mus/dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes;
    try {
        formats::Piece piece = mus::parseDump(std::string_view(reinterpret_cast<const char*>(data), size));
        formats::checkLoadable(piece);
        bytes = formats::pieceBytes(piece);
    } catch (const mus::Failure&) {
        return 0;
    }
    const auto* file = reinterpret_cast<const uint8_t*>(bytes.data());
    formats::LoadedPiece loaded = mus::loadPiece(fuzz::asFile(file, bytes.size()));
    fuzz::expect(formats::pieceBytes(mus::parseDump(mus::dumpJson(loaded, 0))) == bytes,
                 "a dump does not rebuild the file it was made from");
    return 0;
}
