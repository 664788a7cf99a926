/*
 * Sets up the screen before opening the menu, then ends through processQuit.
 */
#include "shell/notemain.h"

int main()
{
    setupScreen();
    mainMenu();
    processQuit();
}
