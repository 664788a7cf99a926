#include "mus/piece.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace mus {

namespace {

std::string systemError() { return std::strerror(errno); }

}  // namespace

// The loader says only "no"; the reasons are told apart afterwards, in the
// order the loader meets them.
LoadedPiece loadPiece(const std::string& path)
{
    SOUNDREC* sounds = nullptr;
    NOTEREC* notes = nullptr;
    uint16_t count = 0;
    if (!read_note_file_2(path.c_str(), &sounds, &notes, &count)) {
        std::FILE* fp = std::fopen(path.c_str(), "rb");
        if (!fp)
            throw Failure("cannot open: " + systemError());
        struct stat info;
        if (fstat(fileno(fp), &info) == 0 && S_ISDIR(info.st_mode)) {
            std::fclose(fp);
            throw Failure("cannot open: " + std::string(std::strerror(EISDIR)));
        }
        std::fseek(fp, 0, SEEK_END);
        long records = std::ftell(fp) / long(sizeof(NOTEREC));
        std::fclose(fp);
        if (records > MaxRecords)
            throw Failure(std::to_string(records) + " records; the viewer loads at most " + std::to_string(MaxRecords));
        throw Failure("not a note file: shorter than one 5-byte record");
    }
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
        throw Failure(std::to_string(piece.records.size()) + " records; the viewer loads at most " +
                      std::to_string(MaxRecords));
}

std::string pieceBytes(const Piece& piece)
{
    std::string bytes(reinterpret_cast<const char*>(piece.records.data()), piece.records.size() * sizeof(NOTEREC));
    return bytes + piece.trailing;
}

std::string readWhole(const std::string& path)
{
    std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!in)
        throw Failure("cannot open: " + systemError());
    std::string bytes;
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
        bytes.append(buffer, got);
    if (std::ferror(in.get()))
        throw Failure("cannot read: " + systemError());
    return bytes;
}

std::string playingTime(int64_t us)
{
    int64_t ms = us / 1000;
    char text[48];
    if (ms >= 3'600'000)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", (long long)(ms / 3'600'000),
                      (long long)(ms / 60'000 % 60), (long long)(ms / 1000 % 60), (long long)(ms % 1000));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", (long long)(ms / 60'000), (long long)(ms / 1000 % 60),
                      (long long)(ms % 1000));
    return text;
}

OutputFile::OutputFile(const std::string& path) : path(path), temporary(path + ".XXXXXX")
{
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        throw Failure("cannot write: " + systemError());
    // mkstemp makes the file private; the output gets the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    out = fdopen(fd, "wb");
    if (!out) {
        int error = errno;
        close(fd);
        std::remove(temporary.c_str());
        errno = error;
        throw Failure("cannot write: " + systemError());
    }
}

OutputFile::~OutputFile()
{
    if (out) {
        std::fclose(out);
        std::remove(temporary.c_str());
    }
}

void OutputFile::commit()
{
    bool failed = std::ferror(out) != 0;
    int error = errno;
    if (std::fclose(out) != 0 && !failed)
        failed = true, error = errno;
    out = nullptr;
    if (!failed && std::rename(temporary.c_str(), path.c_str()) != 0)
        failed = true, error = errno;
    if (failed) {
        std::remove(temporary.c_str());
        errno = error;
        throw Failure("cannot write: " + systemError());
    }
}

void writeWhole(const std::string& path, const std::string& bytes)
{
    OutputFile file(path);
    std::fwrite(bytes.data(), 1, bytes.size(), file.stream());
    file.commit();
}

}  // namespace mus
