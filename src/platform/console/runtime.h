// The DOS runtime's file routines that Linux's C library lacks.
#pragma once

// The length in bytes of an open file, or -1 when it cannot be told.
long filelength(int fd);
