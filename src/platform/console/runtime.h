// The DOS runtime's file routines that Linux's C library lacks.
#pragma once
#include <cstdio>

// The length in bytes of an open file, or -1 when it cannot be told.
long filelength(int fd);

// glibc has fcloseall; the C library of the browser build (musl) has not.
#ifndef __GLIBC__
extern "C" int fcloseall(void);
#endif
