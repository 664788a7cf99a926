#include "mus/files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace mus {

namespace {

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr size_t CopyBlock = 1 << 16;

// The temporary file of the output being written, for the signal handler to
// remove; empty when there is none. A signal ignored when the program started
// (as under nohup) stays ignored.
char pendingTemporary[PATH_MAX];
struct sigaction previous[std::size(EndingSignals)];

extern "C" void removeTemporaryAndEnd(int signal)
{
    if (pendingTemporary[0])
        unlink(pendingTemporary);
    // The handler was reset on entry and the signal is not blocked: raised
    // again, it ends the program as the caller expects to see.
    raise(signal);
}

// The ending signals held back while the pending temporary file changes.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int s : EndingSignals)
            sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &before);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before;
};

void watchTemporary(const std::string& name)
{
    std::strncpy(pendingTemporary, name.c_str(), sizeof pendingTemporary - 1);
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndEnd;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(EndingSignals); ++i) {
        sigaction(EndingSignals[i], nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN)
            sigaction(EndingSignals[i], &action, nullptr);
    }
}

void forgetTemporary()
{
    for (size_t i = 0; i < std::size(EndingSignals); ++i)
        sigaction(EndingSignals[i], &previous[i], nullptr);
    pendingTemporary[0] = '\0';
}

[[noreturn]] void cannotWrite(int error)
{
    errno = error;
    throw Failure("cannot write: " + systemError());
}

// A folder that takes no new file: a read-only one, say.
bool refusesNewFiles(int error) { return error == EACCES || error == EPERM || error == EROFS; }

bool sameRegularFile(const struct stat& a, const struct stat& b)
{
    return S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string readWhole(const std::string& path, size_t atMost, const formats::HeadCheck& checkHead)
{
    return readFrom(path, [&](int fd) { return formats::readAll(fd, atMost, checkHead); });
}

std::string readInput(const std::string& path, const formats::HeadCheck& checkHead)
{
    return readFrom(path, [&](int fd) { return formats::readInput(fd, checkHead); });
}

void refuseOutputOverInput(const std::string& input, const std::string& output)
{
    struct stat in, out;
    bool haveIn = input == StandardStream ? fstat(STDIN_FILENO, &in) == 0 : stat(input.c_str(), &in) == 0;
    bool haveOut = output == StandardStream ? fstat(STDOUT_FILENO, &out) == 0 : stat(output.c_str(), &out) == 0;
    if (haveIn && haveOut && sameRegularFile(in, out))
        throw Failure("is the input file; nothing was written");
}

OutputFile::OutputFile(const std::string& name) : path(name)
{
    if (path == StandardStream) {
        way = Way::StandardOutput;
        out = stdout;
        return;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        int error = errno;
        struct stat link;
        if (error == ENOENT && lstat(path.c_str(), &link) == 0) {
            openThrough(true);  // a link to a file still to be made: made through the link
            return;
        }
        if (error != ENOENT || !openTemporary(nullptr))
            cannotWrite(error == ENOENT ? errno : error);  // a loop of links, say
        return;
    }
    if (S_ISDIR(st.st_mode))
        cannotWrite(EISDIR);
    if (!S_ISREG(st.st_mode)) {
        openThrough(false);
        return;
    }
    char real[PATH_MAX];
    if (realpath(name.c_str(), real))
        path = real;
    if (st.st_nlink > 1)
        openInPlace();
    else if (!openTemporary(&st)) {
        if (!refusesNewFiles(errno))
            cannotWrite(errno);
        openInPlace();
    }
}

bool OutputFile::openTemporary(const struct stat* old)
{
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    temporary = (folder.empty() ? std::filesystem::path(".") : folder) / ".mus-XXXXXX";
    int fd;
    {
        SignalsHeld held;
        fd = mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        watchTemporary(temporary);
    }
    auto give = [&](int error) {
        close(fd);
        SignalsHeld held;
        unlink(temporary.c_str());
        forgetTemporary();
        if (error)
            cannotWrite(error);
    };
    if (old) {
        // The owner first: changing it may clear the set-ID bits of the mode.
        if ((old->st_uid != geteuid() || old->st_gid != getegid()) && fchown(fd, old->st_uid, old->st_gid) != 0) {
            give(0);
            openInPlace();
            return true;
        }
        fchmod(fd, old->st_mode & 07777);
    } else {
        // mkstemp makes the file private; a new output gets the usual permissions.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    out = fdopen(fd, "wb");
    if (!out)
        give(errno);
    return true;
}

void OutputFile::openInPlace()
{
    way = Way::InPlace;
    // Not truncated: until the new contents are whole the old stay.
    target = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (target < 0)
        cannotWrite(errno);
    // On the file's own file system where its folder allows, so that a full
    // one fails here; elsewhere (a read-only folder) in the temporary folder.
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    int scratch = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    out = scratch >= 0 ? fdopen(scratch, "w+b") : std::tmpfile();
    if (!out) {
        int error = errno;
        if (scratch >= 0)
            close(scratch);
        close(target);
        target = -1;
        cannotWrite(error);
    }
}

void OutputFile::openThrough(bool create)
{
    way = Way::Through;
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd < 0)
        cannotWrite(errno);
    out = fdopen(fd, "wb");
    if (!out) {
        int error = errno;
        close(fd);
        cannotWrite(error);
    }
}

OutputFile::~OutputFile()
{
    if (target >= 0)
        close(target);
    if (!out || way == Way::StandardOutput)
        return;
    std::fclose(out);
    if (way == Way::Replace) {
        SignalsHeld held;
        unlink(temporary.c_str());
        forgetTemporary();
    }
}

// The scratch file over the old contents. Room is made first, so a full file
// system fails before anything is touched; a second writer waits at the lock.
void OutputFile::copyInPlace()
{
    int scratch = fileno(out);
    off_t size = lseek(scratch, 0, SEEK_END);
    if (size < 0)
        cannotWrite(errno);
    while (flock(target, LOCK_EX) != 0)
        if (errno != EINTR)
            cannotWrite(errno);
    struct stat old;
    if (fstat(target, &old) != 0)
        cannotWrite(errno);
    if (fallocate(target, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
        int error = errno;
        if (ftruncate(target, old.st_size) != 0) {
            // What was taken past the old end stays taken; the contents are the old ones still.
        }
        cannotWrite(error);
    }
    SignalsHeld held;
    std::string block(CopyBlock, '\0');
    for (off_t at = 0; at < size;) {
        ssize_t got = pread(scratch, block.data(), block.size(), at);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            cannotWrite(got < 0 ? errno : EIO);
        }
        for (ssize_t done = 0; done < got;) {
            ssize_t put = pwrite(target, block.data() + done, size_t(got - done), at + done);
            if (put < 0 && errno != EINTR)
                cannotWrite(errno);
            done += std::max<ssize_t>(put, 0);
        }
        at += got;
    }
    if (ftruncate(target, size) != 0)
        cannotWrite(errno);
}

void OutputFile::commit()
{
    bool failed = std::fflush(out) != 0 || std::ferror(out) != 0;
    int error = errno;
    if (way == Way::StandardOutput) {
        out = nullptr;
        if (failed)
            cannotWrite(error);
        return;
    }
    if (way == Way::InPlace) {
        if (failed)
            cannotWrite(error);
        copyInPlace();
        std::fclose(out);
        out = nullptr;
        if (close(target) != 0)
            failed = true, error = errno;
        target = -1;
    } else {
        if (std::fclose(out) != 0 && !failed)
            failed = true, error = errno;
        out = nullptr;
    }
    if (way == Way::Replace) {
        SignalsHeld held;
        if (!failed && std::rename(temporary.c_str(), path.c_str()) != 0)
            failed = true, error = errno;
        if (failed)
            unlink(temporary.c_str());
        forgetTemporary();
    }
    if (failed)
        cannotWrite(error);
}

void writeWhole(const std::string& path, const std::string& bytes)
{
    OutputFile file(path);
    std::fwrite(bytes.data(), 1, bytes.size(), file.stream());
    file.commit();
}

}  // namespace mus
