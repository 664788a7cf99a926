// The viewer's start from its command line, before the screen is set up.
#pragma once

// Prints the help or the version and ends the program, or ends it with a
// one-line message on a bad command line (status 2) or a file the loader
// refuses (status 1), all before any window opens; else goes to the directory
// given (or the file's), loads the file, and sets the staff mode and
// fullscreen for the run.
void startFromCommandLine(int argc, char** argv);
