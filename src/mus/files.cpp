#include "mus/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace mus {

std::string systemError() { return std::strerror(errno); }

std::string readWhole(const std::string& path)
{
    std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!in)
        throw Failure("cannot open: " + systemError());
    std::string bytes;
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
        bytes.append(buffer, got);
    if (std::ferror(in.get()))
        throw Failure("cannot read: " + systemError());
    return bytes;
}

OutputFile::OutputFile(const std::string& path) : path(path), temporary(path + ".XXXXXX")
{
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        throw Failure("cannot write: " + systemError());
    // mkstemp makes the file private; the output gets the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    out = fdopen(fd, "wb");
    if (!out) {
        int error = errno;
        close(fd);
        std::remove(temporary.c_str());
        errno = error;
        throw Failure("cannot write: " + systemError());
    }
}

OutputFile::~OutputFile()
{
    if (out) {
        std::fclose(out);
        std::remove(temporary.c_str());
    }
}

void OutputFile::commit()
{
    bool failed = std::ferror(out) != 0;
    int error = errno;
    if (std::fclose(out) != 0 && !failed)
        failed = true, error = errno;
    out = nullptr;
    if (!failed && std::rename(temporary.c_str(), path.c_str()) != 0)
        failed = true, error = errno;
    if (failed) {
        std::remove(temporary.c_str());
        errno = error;
        throw Failure("cannot write: " + systemError());
    }
}

void writeWhole(const std::string& path, const std::string& bytes)
{
    OutputFile file(path);
    std::fwrite(bytes.data(), 1, bytes.size(), file.stream());
    file.commit();
}

}  // namespace mus
