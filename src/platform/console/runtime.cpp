#include "platform/console/runtime.h"

#include <sys/stat.h>

long filelength(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    return static_cast<long>(st.st_size);
}

#ifndef __GLIBC__
// musl keeps no public list of open streams. The program closes every file it
// opens, so what is left to do is to write out what the streams hold.
extern "C" int fcloseall(void) { return std::fflush(nullptr) == 0 ? 0 : EOF; }
#endif
