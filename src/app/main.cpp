/*
 * Runs the start, screen setup, main menu and quit in turn.
 */
#include "app/start.h"
#include "shell/notemain.h"

int main(int argc, char** argv)
{
    startFromCommandLine(argc, argv);
    setupScreen();
    mainMenu();
    processQuit();
}
