/*
 * Backs the fuzz targets with one in-memory file, reused for every input and opened through its
 * /proc path, and a check that ends a run by aborting.
 */
#include "fuzz.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

const char* asFile(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("fuzz-input", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // Emptying the file first keeps a shorter input from ending in the tail of a longer one.
    expect(fd >= 0 && ftruncate(fd, 0) == 0, "cannot make the input file");
    size_t written = 0;
    while (written < size) {
        ssize_t n = pwrite(fd, data + written, size - written, static_cast<off_t>(written));
        expect(n > 0, "cannot write the input file");
        written += static_cast<size_t>(n);
    }
    return path.c_str();
}

void expect(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

}  // namespace fuzz
