// Reading and writing files as Unix tools do: "-" is standard input or output,
// inputs are read to their end, and an output never leaves a partial file
// behind nor replaces what stands at its path with something else.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "formats/input.h"
#include "mus/failure.h"

namespace mus {

// The name of standard input, as an input, and of standard output, as an output.
inline constexpr const char* StandardStream = "-";

// Where an output goes.
//
// A new file, and an existing regular file with one name, is written under a
// temporary name beside it (".mus-" and six letters, whatever the length of
// the output's name) and renamed into place by commit(): until then the old
// file stands untouched, and a failure or an ending signal (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGPIPE) removes the temporary file. The temporary file
// takes the old file's mode and owner first. A file with further names (hard
// links), one whose owner cannot be given to the temporary file, and one in a
// folder that takes no new file, is rewritten in place instead, since a
// rename would leave those names on the old contents or change the owner:
// the new contents are written whole to an unnamed scratch file first, room
// for them is made in the file, and only then are they copied over the old,
// under an exclusive flock and with the ending signals held, so the file
// holds either the old contents or the new. A symbolic link is followed to
// the file it names, and a loop of links fails as the shell's `>` does; a
// device, FIFO or socket is written through. "-" is standard output.
class OutputFile {
public:
    explicit OutputFile(const std::string& path);  // throws Failure
    ~OutputFile();                                 // removes a temporary file not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* stream() { return out; }
    void commit();  // throws Failure

private:
    enum class Way { Replace, InPlace, Through, StandardOutput };
    Way way = Way::Replace;
    std::string path, temporary;
    std::FILE* out = nullptr;
    int target = -1;  // in place: the file the scratch file is copied over

    bool openTemporary(const struct stat* old);  // old: null for a new file; false when the folder refuses it
    void openInPlace();
    void openThrough(bool create);
    void copyInPlace();
};

// What `read` makes of the descriptor of an input: "-" is standard input,
// anything else a file opened for it. Throws Failure ("cannot open: ...").
template <class Read>
auto readFrom(const std::string& path, const Read& read)
{
    if (path == StandardStream)
        return read(STDIN_FILENO);
    formats::InputFile file(path);
    return read(file.fd());
}

// The whole of an input as formats::readAll reads it; "-" is standard input.
std::string readWhole(const std::string& path, size_t atMost = SIZE_MAX, const formats::HeadCheck& checkHead = {});

using formats::MaxInputBytes;
using formats::MaxInputText;

// The same up to MaxInputBytes, as formats::readInput reads it.
std::string readInput(const std::string& path, const formats::HeadCheck& checkHead = {});

// Throws Failure when the output is the same regular file as the input (the
// same device and inode), before either is touched.
void refuseOutputOverInput(const std::string& input, const std::string& output);

// Writes `bytes` as the whole of `path`, through an OutputFile.
void writeWhole(const std::string& path, const std::string& bytes);

using formats::systemError;

}  // namespace mus
