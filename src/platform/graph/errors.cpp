#include "platform/graph/graphics.h"

// The driver file the VGA adapter would be loaded from.
#define DRIVER_FILE "EGAVGA.BGI"

// The library's text for a result code.
const char* grapherrormsg(int16_t code)
{
    switch (code) {
    case grOk: return "No error";
    case grNotDetected: return "Graphics hardware not detected";
    case grFileNotFound: return "Device driver file not found (" DRIVER_FILE ")";
    case grInvalidDriver: return "Invalid device driver file (" DRIVER_FILE ")";
    case grNoLoadMem: return "Not enough memory to load driver";
    case grInvalidMode: return "Invalid graphics mode for selected driver";
    default: return "Graphics error";
    }
}
