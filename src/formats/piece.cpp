/*
 * Passes between a note file's bytes and its records by way of the viewer's own loader and size
 * check, and turns what they refuse into a Failure. pieceBytes puts the trailing bytes that
 * readPiece set aside back behind the records.
 */
#include "formats/piece.h"

#include <cstdlib>
#include <memory>

#include "music/format.h"

namespace formats {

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
    // Owned from here on, so that both arrays are freed even when a copy into the vectors throws.
    std::unique_ptr<SOUNDREC, decltype(&std::free)> soundsOwner(sounds, std::free);
    std::unique_ptr<NOTEREC, decltype(&std::free)> notesOwner(notes, std::free);
    LoadedPiece loaded;
    loaded.piece.records.assign(notes, notes + count);
    // What stands past the last whole record; the loader does not look there.
    loaded.piece.trailing = bytes.substr(count * sizeof(NOTEREC));
    loaded.sounds.assign(sounds, sounds + count);
    return loaded;
}

void checkLoadable(const Piece& piece)
{
    NoteFileLoad check = note_file_size_check(piece.records.size() * sizeof(NOTEREC));
    if (check.refusal == LoadRefusal::TooManyRecords)
        throw tooManyRecords(piece.records.size());
    // The size is a whole number of records, so what is left to refuse is an empty piece.
    if (check.refusal != LoadRefusal::None)
        throw Failure("no notes");
}

std::string pieceBytes(const Piece& piece)
{
    std::string bytes(reinterpret_cast<const char*>(piece.records.data()), piece.records.size() * sizeof(NOTEREC));
    return bytes + piece.trailing;
}

}  // namespace formats
