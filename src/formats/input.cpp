/*
 * Opens files and reads descriptors whole into a string, reporting failed system calls as Failure
 * with errno's text. readInput lets readAll run one byte past the limit, and checkInputSize turns
 * that extra byte into a refusal.
 */
#include "formats/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "music/format.h"

namespace formats {

namespace {

constexpr size_t ReadBlock = 1 << 16;

}  // namespace

std::string systemError() { return std::strerror(errno); }

InputFile::InputFile(const std::string& path) : descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    if (descriptor < 0)
        throw Failure("cannot open: " + systemError());
    struct stat st;
    if (fstat(descriptor, &st) == 0 && S_ISDIR(st.st_mode)) {
        // The destructor does not run when a constructor throws, so the descriptor is closed here.
        close(descriptor);
        // Set after close, which may change errno, because systemError reads it next.
        errno = EISDIR;
        throw Failure("cannot open: " + systemError());
    }
}

InputFile::~InputFile() { close(descriptor); }

std::string readAll(int fd, size_t atMost, const HeadCheck& checkHead)
{
    std::string bytes;
    // SIZE_MAX + 1 would wrap to 0 and nothing would be read.
    size_t wanted = atMost == SIZE_MAX ? SIZE_MAX : atMost + 1;
    bool headChecked = !checkHead;
    while (bytes.size() < wanted) {
        size_t at = bytes.size();
        // Up to the head first, so that it is checked before more is read.
        size_t block = headChecked ? ReadBlock : FormatHeadBytes - at;
        bytes.resize(at + std::min(block, wanted - at));
        ssize_t got = read(fd, bytes.data() + at, bytes.size() - at);
        if (got < 0 && errno != EINTR)
            throw Failure("cannot read: " + systemError());
        // Trims the unfilled tail; after EINTR, got is -1, so nothing is added and the loop reads
        // again.
        bytes.resize(at + size_t(std::max<ssize_t>(got, 0)));
        if (!headChecked && (got == 0 || bytes.size() >= FormatHeadBytes)) {
            checkHead(bytes);
            headChecked = true;
        }
        if (got == 0)
            break;
    }
    // Reached when the limit ends the loop before the head is complete.
    if (!headChecked)
        checkHead(bytes);
    return bytes;
}

void checkInputSize(size_t bytes)
{
    if (bytes > MaxInputBytes)
        throw Failure(std::string("larger than ") + MaxInputText + ", the most that is read");
}

std::string readInput(int fd, const HeadCheck& checkHead)
{
    std::string bytes = readAll(fd, MaxInputBytes, checkHead);
    checkInputSize(bytes.size());
    return bytes;
}

}  // namespace formats
