#include "mus/piece.h"

#include "mus/files.h"
#include "music/format.h"

namespace mus {

namespace {

constexpr size_t LongestFile = (MaxRecords + 1) * sizeof(NOTEREC) - 1;  // the most records, and 4 bytes past them

}  // namespace

formats::LoadedPiece loadPiece(const std::string& path)
{
    std::string bytes = readWhole(path, LongestFile, [](std::string_view head) {
        if (std::string refusal = noteFileFormatRefusal(head); !refusal.empty())
            throw formats::Failure(refusal);
    });
    if (note_file_size_check(bytes.size()).refusal == LoadRefusal::TooManyRecords)
        throw formats::tooManyRecords();  // read only so far, so not counted
    return formats::readPiece(bytes);
}

}  // namespace mus
