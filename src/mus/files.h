// Reading and writing whole files, so that a failed run never leaves a partial
// output behind.
#pragma once
#include <cstdio>
#include <string>

#include "mus/failure.h"

namespace mus {

// An output file written under a temporary name in the same folder and renamed
// into place by commit(), so a failed write never leaves a partial file behind.
class OutputFile {
public:
    explicit OutputFile(const std::string& path);  // throws Failure
    ~OutputFile();                                 // removes what was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* stream() { return out; }
    void commit();  // throws Failure

private:
    std::string path, temporary;
    std::FILE* out = nullptr;
};

// The whole of a file; throws Failure ("cannot open: ...", "cannot read: ...").
std::string readWhole(const std::string& path);

// Writes `bytes` as the whole of `path`, through an OutputFile.
void writeWhole(const std::string& path, const std::string& bytes);

// The text of the last system error (errno).
std::string systemError();

}  // namespace mus
