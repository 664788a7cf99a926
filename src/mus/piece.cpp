#include "mus/piece.h"

#include <memory>

#include "mus/files.h"

namespace mus {

LoadedPiece loadPiece(const std::string& path)
{
    SOUNDREC* sounds = nullptr;
    NOTEREC* notes = nullptr;
    uint16_t count = 0;
    NoteFileLoad load = load_note_file(path.c_str(), &sounds, &notes, &count);
    if (load.refusal != LoadRefusal::None)
        throw Failure(refusal_text(load));
    std::unique_ptr<SOUNDREC, decltype(&std::free)> soundsOwner(sounds, std::free);
    std::unique_ptr<NOTEREC, decltype(&std::free)> notesOwner(notes, std::free);
    LoadedPiece loaded;
    loaded.piece.records.assign(notes, notes + count);
    // What stands past the last whole record; the loader does not look there.
    std::string bytes = readWhole(path);
    loaded.piece.trailing = bytes.substr(bytes.size() - bytes.size() % sizeof(NOTEREC));
    loaded.sounds.assign(sounds, sounds + count);
    return loaded;
}

void checkLoadable(const Piece& piece)
{
    if (piece.records.empty())
        throw Failure("no notes");
    if (piece.records.size() > MaxRecords)
        throw Failure(refusal_text({LoadRefusal::TooManyRecords, 0, long(piece.records.size())}));
}

std::string pieceBytes(const Piece& piece)
{
    std::string bytes(reinterpret_cast<const char*>(piece.records.data()), piece.records.size() * sizeof(NOTEREC));
    return bytes + piece.trailing;
}

}  // namespace mus
