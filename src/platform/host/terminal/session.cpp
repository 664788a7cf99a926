#include "platform/host/terminal/session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace host::terminal {

namespace {

// Kept where a signal handler can reach them without allocating: what is
// written on the way out, and the line settings found.
constexpr size_t LeaveCapacity = 512;
char leaveBytes[LeaveCapacity];
size_t leaveLength = 0;
termios found{};
termios raw{};
std::atomic<bool> taken{false};  // the terminal is the program's
std::atomic<unsigned> pending{0};
int wakePipe[2] = {-1, -1};
int keptStderr = -1;     // the real standard error while it is set aside
int stderrCapture = -1;  // what was written to standard error meanwhile

constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Every other signal whose default ends the process (the real-time ones too).
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,   SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU,
                                SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPWR,  SIGIO,  SIGSTKFLT};

void writeAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        p += w;
        n -= size_t(w);
    }
}

// Standard error back in its place, with what was written to it meanwhile.
void giveBackStderr()
{
    if (keptStderr < 0)
        return;
    dup2(keptStderr, STDERR_FILENO);
    ::close(keptStderr);
    keptStderr = -1;
    char buffer[4096];
    lseek(stderrCapture, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(stderrCapture, buffer, sizeof buffer)) > 0;)
        writeAll(STDERR_FILENO, buffer, size_t(n));
    ::close(stderrCapture);
    stderrCapture = -1;
}

// Only calls a signal handler may make.
void giveBack()
{
    if (taken.exchange(false)) {
        writeAll(STDOUT_FILENO, leaveBytes, leaveLength);
        tcsetattr(STDIN_FILENO, TCSADRAIN, &found);
    }
}

void note(unsigned signal)
{
    pending |= signal;
    int saved = errno;
    char c = 0;
    if (::write(wakePipe[1], &c, 1) < 0) {
        // Full: the loop is woken already.
    }
    errno = saved;
}

// SIGTSTP from another, dealt with in the loop, where no frame is being written.
constexpr unsigned Stopping = 8;

void onEnding(int) { note(Session::Ending); }
void onResize(int) { note(Session::Resized); }
void onStop(int) { note(Stopping); }
void onContinue(int) { note(Session::Resumed | Session::Resized); }

// The terminal first, then the default action: the core dump or the end the
// signal stands for.
void onCrash(int signal)
{
    giveBack();
    giveBackStderr();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void handleCrash(int signal)
{
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    if (action.sa_handler == SIG_IGN)
        return;  // ignored as the program was started: it ends nothing
    action = {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
}

// The parent of process `pid`, from /proc; 0 when it cannot be read.
pid_t parentOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t name = line.rfind(')');
    if (name == std::string::npos)
        return 0;
    std::istringstream rest(line.substr(name + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

// Whether a stop would wait for ever: no process up the line of parents is a
// job-control shell of this session, which alone can go on (as the kernel
// drops a terminal's stop for such an orphaned group). So is the session
// leader that ssh -t starts.
bool orphaned()
{
    pid_t session = getsid(0), group = getpgrp();
    for (pid_t p = getpid(); p > 1;) {
        pid_t parent = parentOf(p);
        if (parent <= 1 || getsid(parent) != session)
            return true;
        if (getpgid(parent) != group)
            return false;
        p = parent;
    }
    return true;
}

void closeAtExit()
{
    giveBack();
    giveBackStderr();
}

void handle(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

bool Session::open(std::string& why)
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        why = "standard input and output are not a terminal";
        return false;
    }
    if (tcgetattr(STDIN_FILENO, &found) != 0) {
        why = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        why = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    raw = found;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~tcflag_t(OPOST);
    // No signals from the line either: Ctrl+C, Ctrl+\ and Ctrl+Z come as keys,
    // which act outside a paste only.
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | IEXTEN | ISIG);
    raw.c_cflag = (raw.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) {
        why = std::string("cannot set the terminal's settings: ") + std::strerror(errno);
        return false;
    }
    taken = true;
    std::atexit(closeAtExit);
    for (int s : EndingSignals)
        handle(s, onEnding);
    for (int s : CrashSignals)
        handleCrash(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        handleCrash(s);
    handle(SIGWINCH, onResize);
    handle(SIGTSTP, onStop);
    handle(SIGCONT, onContinue);
    // A closed output shows as a failed write, not as the end of the program.
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGTTOU, SIG_IGN);
    if (isatty(STDERR_FILENO)) {
        stderrCapture = memfd_create("klangoscope-stderr", MFD_CLOEXEC);
        keptStderr = stderrCapture < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (keptStderr >= 0)
            dup2(stderrCapture, STDERR_FILENO);
    }
    return true;
}

void Session::enter(std::string enterBytes, const std::string& leave)
{
    size_t n = std::min(leave.size(), LeaveCapacity);
    std::memcpy(leaveBytes, leave.data(), n);
    leaveLength = n;
    enterSequence = std::move(enterBytes);
    write(enterSequence);
}

bool Session::write(std::string_view bytes)
{
    while (!gone && !bytes.empty()) {
        ssize_t w = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            gone = true;
            break;
        }
        bytes.remove_prefix(size_t(w));
    }
    return !gone;
}

bool Session::read(std::string& into)
{
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            gone = true;
        return !gone;
    }
}

void Session::wait(int timeoutMs)
{
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) > 0) {
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            gone = true;
        char drain[64];
        while (::read(wakePipe[0], drain, sizeof drain) > 0) {
        }
    }
}

bool Session::suspend()
{
    if (orphaned())
        return false;
    giveBack();
    // The whole job stops, as a terminal's Ctrl+Z stops it, by the default
    // action, which the kernel drops should the group be orphaned after all.
    ::signal(SIGTSTP, SIG_DFL);
    kill(0, SIGTSTP);
    handle(SIGTSTP, onStop);
    // The return's SIGCONT asks for what is done here already.
    pending &= ~unsigned(Resumed | Resized);
    // Back, as after fg: the shell has set the line as it likes it.
    tcgetattr(STDIN_FILENO, &found);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    taken = true;
    write(enterSequence);
    return true;
}

unsigned Session::takeSignals()
{
    unsigned got = pending.exchange(0);
    if ((got & Stopping) && suspend()) {
        got |= Resumed | Resized;
    } else if (got & Resumed) {
        // Stopped by another's SIGSTOP: the line may have been set meanwhile.
        tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
        write(enterSequence);
    }
    got &= ~Stopping;
    if (gone)
        got |= Ending;
    return got;
}

winsize Session::size() const
{
    winsize w{};
    ioctl(STDOUT_FILENO, TIOCGWINSZ, &w);
    return w;
}

}  // namespace host::terminal
