#include "graphics/graph.h"

#include <cstdio>
#include <cstdlib>

#include "platform/graph/graphics.h"

void putpicture(int16_t x, int16_t y, const char* const* picture, int16_t rows, int16_t columns)
{
    int16_t currentrow, currentcolumn;

    for (currentrow = 0; currentrow < rows; currentrow++) {
        const char* rowstring = picture[currentrow];
        // A row shorter than columns ends at its terminator.
        for (currentcolumn = 0; currentcolumn < columns && rowstring[currentcolumn] != '\0'; currentcolumn++) {
            // A sum beyond the 16-bit range wraps to a point left of or above
            // the screen, which putpixel ignores.
            if (rowstring[currentcolumn] == 'X')
                putpixel(static_cast<int16_t>(x + currentcolumn), static_cast<int16_t>(y + currentrow), 8);
        }
    }
}

// Detects the adapter and enters its graphics mode; without one there is
// nothing to show, so the program ends.
void graphinit()
{
    int16_t graphdriver, graphmode, errorcode;

    graphdriver = DETECT;
    initgraph(&graphdriver, &graphmode, "");
    errorcode = graphresult();
    if (errorcode != grOk) {
        printf("\nGraphics System Error: %s\n", grapherrormsg(errorcode));
        exit(1);
    }
}
