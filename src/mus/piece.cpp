/*
 * Moves note files between bytes and records. loadPiece reads the input, refuses it by its
 * beginning or its size, and passes the bytes to readPiece, which lets the loader decode them and
 * copies the results into vectors. For the way back, checkLoadable puts a piece to the loader's
 * own size check and pieceBytes joins its records and trailing bytes.
 */
#include "mus/piece.h"

#include <cstdlib>
#include <memory>

#include "mus/files.h"
#include "music/format.h"

namespace mus {

namespace {

constexpr size_t LongestFile = (MaxRecords + 1) * sizeof(NOTEREC) - 1;  // the most records, and 4 bytes past them

}  // namespace

Failure tooManyRecords(size_t records)
{
    return Failure(refusal_text({LoadRefusal::TooManyRecords, 0, long(records)}));
}

LoadedPiece readPiece(std::string_view bytes)
{
    SOUNDREC* sounds = nullptr;
    NOTEREC* notes = nullptr;
    uint16_t count = 0;
    NoteFileLoad load = load_note_bytes(bytes.data(), bytes.size(), &sounds, &notes, &count);
    if (load.refusal != LoadRefusal::None)
        throw Failure(refusal_text(load));
    // The owners take the loader's arrays before the vectors are filled, so the arrays are freed
    // even when an allocation below throws.
    std::unique_ptr<SOUNDREC, decltype(&std::free)> soundsOwner(sounds, std::free);
    std::unique_ptr<NOTEREC, decltype(&std::free)> notesOwner(notes, std::free);
    LoadedPiece loaded;
    loaded.piece.records.assign(notes, notes + count);
    // What stands past the last whole record; the loader does not look there.
    loaded.piece.trailing = bytes.substr(count * sizeof(NOTEREC));
    loaded.sounds.assign(sounds, sounds + count);
    return loaded;
}

LoadedPiece loadPiece(const std::string& path)
{
    std::string bytes = readWhole(path, LongestFile, [](std::string_view head) {
        if (std::string refusal = noteFileFormatRefusal(head); !refusal.empty())
            throw Failure(refusal);
    });
    if (note_file_size_check(bytes.size()).refusal == LoadRefusal::TooManyRecords)
        throw tooManyRecords();  // read only so far, so not counted
    return readPiece(bytes);
}

void checkLoadable(const Piece& piece)
{
    NoteFileLoad check = note_file_size_check(piece.records.size() * sizeof(NOTEREC));
    if (check.refusal == LoadRefusal::TooManyRecords)
        throw tooManyRecords(piece.records.size());
    if (check.refusal != LoadRefusal::None)
        throw Failure("no notes");
}

std::string pieceBytes(const Piece& piece)
{
    // Copies the records' memory as it stands, so the layout of NOTEREC is the layout of the file
    // and a change to the struct changes what is written.
    std::string bytes(reinterpret_cast<const char*>(piece.records.data()), piece.records.size() * sizeof(NOTEREC));
    return bytes + piece.trailing;
}

}  // namespace mus
