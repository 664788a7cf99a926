// Inputs read whole as Unix tools read them: to their end (pipes and process
// substitutions have no size to go by), their first bytes judged before
// more is read, and no more read than the caller takes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "formats/failure.h"

namespace formats {

// Sees an input's first bytes (FormatHeadBytes, or all there are) before
// more is read, and throws Failure to refuse them.
using HeadCheck = std::function<void(std::string_view head)>;

// A file opened to be read; a directory is refused as one that cannot be
// opened. Throws Failure ("cannot open: ...").
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int fd() const { return descriptor; }

private:
    int descriptor;
};

// What `fd` reads, to its end; when that is longer than atMost bytes, only
// the first atMost + 1, so that the caller refuses it without reading the
// rest. Throws Failure ("cannot read: ...").
std::string readAll(int fd, size_t atMost = SIZE_MAX, const HeadCheck& checkHead = {});

// The most of a notation source, a dump or a file to import that is read.
inline constexpr size_t MaxInputBytes = 64 << 20;
inline constexpr const char* MaxInputText = "64 MiB";

// Throws Failure ("larger than 64 MiB, ...") for an input of more than MaxInputBytes.
void checkInputSize(size_t bytes);

// readAll up to MaxInputBytes; a longer input throws Failure, as checkInputSize.
std::string readInput(int fd, const HeadCheck& checkHead = {});

// The text of the last system error (errno).
std::string systemError();

}  // namespace formats
