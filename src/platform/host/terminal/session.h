// The terminal the program runs in, taken over for the run and given back as
// it was found on every way out: its line settings, the modes the program
// changed, the main screen, the cursor and the colours: at exit, and from a
// handler of every signal that would end it before the program dies. The
// ending signals, SIGTSTP, the return from a stop and a change of size are
// noted for the host's loop.
#pragma once
#include <sys/ioctl.h>

#include <string>
#include <string_view>

namespace host::terminal {

class Session {
public:
    // What the signals asked for since the host last took them.
    enum Signal : unsigned { Ending = 1, Resized = 2, Resumed = 4 };

    // Takes the terminal on standard input and output into raw mode: keys
    // come as typed, Ctrl+C, Ctrl+\ and Ctrl+Z among them (the line sends
    // no signals, so that none acts inside a paste). Standard error,
    // when it is the terminal, is kept aside and shown after the run, so that
    // no message lands on the screen. False, with the reason, without a terminal.
    bool open(std::string& why);

    // Switches to the program's screen with `enter`, and keeps `leave` for
    // every way out; both are written again around a suspension.
    void enter(std::string enterBytes, const std::string& leaveBytes);

    // Writes all of `bytes`; false once the terminal is gone (hung up, or the
    // output closed), after which nothing more is written.
    bool write(std::string_view bytes);
    bool lost() const { return gone; }

    // Reads what the terminal sent, appending it to `into`; false once it is gone.
    bool read(std::string& into);

    // Waits until the terminal sends something, a signal arrives, or
    // `timeoutMs` passes (-1: for ever).
    void wait(int timeoutMs);

    // Takes the signals noted (a mask of Signal); a SIGTSTP is dealt with
    // here as suspend() (then Resumed and Resized).
    unsigned takeSignals();

    // Ctrl+Z: the terminal is given back, the job stops, and on its return
    // the terminal is taken again; true then. False, doing nothing, where
    // no job-control shell could resume it (ssh -t host klangoscope -t).
    bool suspend();

    // The terminal's size in cells and, where it tells, pixels.
    winsize size() const;

private:
    std::string enterSequence;
    bool gone = false;
};

}  // namespace host::terminal
