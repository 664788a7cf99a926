/*
 * Supplies the main menu's four rows, each tying a label and selection letter to its command.
 */
#include "shell/menu_rows.h"

#include "shell/notemain.h"

const std::array<shell::MenuRow, shell::MenuRowCount> shell::menuRows{{
    {"Load music file", 'L', processLoadMusicFile},
    {"Note presentation", 'N', processNotePresentation},
    {"Color presentation", 'C', processColorPresentation},
    {"Quit", 'Q', processQuit},
}};
