// Reading and writing files as Unix tools do: "-" is standard input or output,
// inputs are read to their end, and an output never leaves a partial file
// behind nor replaces what stands at its path with something else.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "mus/failure.h"

namespace mus {

// The name of standard input, as an input, and of standard output, as an output.
inline constexpr const char* StandardStream = "-";

// Where an output goes.
//
// A new file, and an existing regular file with one name, is written under a
// temporary name beside it and renamed into place by commit(): until then the
// old file stands untouched, and a failure or a signal (SIGINT, SIGTERM,
// SIGHUP) removes the temporary file. The temporary file takes the old file's
// mode and owner first. A file with further names (hard links), or one whose
// owner cannot be given to the temporary file, is rewritten in place instead,
// since a rename would leave those names on the old contents or change the
// owner. A symbolic link is followed to the file it names; a device, FIFO or
// socket is written through. "-" is standard output.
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

    void openTemporary(const struct stat* old);  // old: null for a new file
    void openInPlace(bool regular);
};

// The whole of an input, read to its end (pipes and process substitutions
// have no size to go by); when it is longer than atMost bytes, only the first
// atMost + 1, so that the caller refuses it without reading the rest. "-" is
// standard input. Throws Failure ("cannot open: ...", "cannot read: ...").
std::string readWhole(const std::string& path, size_t atMost = SIZE_MAX);

// Throws Failure when the output is the same regular file as the input (the
// same device and inode), before either is touched.
void refuseOutputOverInput(const std::string& input, const std::string& output);

// Writes `bytes` as the whole of `path`, through an OutputFile.
void writeWhole(const std::string& path, const std::string& bytes);

// The text of the last system error (errno).
std::string systemError();

}  // namespace mus
