// mus: the companion tool of the viewer. It shows what a note file holds,
// builds note files from text or from MIDI, renders them to WAV and to staff
// pages as the viewer plays and draws them, and plays them.
#include <csignal>

#include "mus/commands.h"
#include "platform/host/offline/offline_host.h"

int main(int argc, char** argv)
{
    // Past the file size limit a write fails (File too large) and is told as
    // any other, instead of the signal ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // Nobody is at the keyboard: what mus plays, it plays offline.
    host::OfflineHost machine;
    host::InstalledHost installed(machine);
    return mus::runCommandLine({argv + 1, argv + argc}, argc > 0 && *argv[0] ? argv[0] : "mus");
}
