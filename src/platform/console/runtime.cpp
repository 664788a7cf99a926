#include "platform/console/runtime.h"

#include <sys/stat.h>

long filelength(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    return static_cast<long>(st.st_size);
}
