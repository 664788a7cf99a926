#include "mus/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "mus/failure.h"
#include "mus/files.h"

namespace mus {

namespace {

// The module where this program is: installed, in its package's library
// folder; in the build, beside it. Found from the program's own file, never
// from the environment, so that nothing outside chooses the code it runs.
void* openModule(const std::string& kind, const char* file)
{
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        throw Failure("no " + kind + " module (cannot find this program: " + systemError() + ")");
    std::filesystem::path folder = std::filesystem::path(std::string(self, size_t(length))).parent_path();
    for (const std::filesystem::path& path : {folder / MUS_MODULE_FOLDER / file, folder / file}) {
        if (!std::filesystem::exists(path))
            continue;
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
        const char* why = dlerror();
        throw Failure("no " + kind + " module (" + std::string(why ? why : path.string()) + ")");
    }
    throw Failure("no " + kind + " module (" + std::string(file) + " is not installed with mus)");
}

}  // namespace

void* moduleEntry(const std::string& kind, const char* file, const char* entry)
{
    void* module = openModule(kind, file);
    void* found = dlsym(module, entry);
    if (!found)
        throw Failure("no " + kind + " module (" + std::string(file) + " has no " + entry + ")");
    return found;
}

}  // namespace mus
