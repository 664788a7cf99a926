// An import as the viewer takes it: the whole input read, imported and found
// loadable, or the reason it is not. The one place the viewer's imports catch
// a refusal, so that the layers above need no exceptions (in the browser
// build only this layer is made with them).
#pragma once
#include <string>
#include <string_view>

#include "formats/open.h"

namespace formats {

struct Taken {
    Imported imported;
    std::string refusal;  // empty when it was taken
    bool placed = false;  // the refusal begins with its line and column in the input: "4:3: "
};

// The file at path, which a reader recognises; a FIFO or a device is refused
// unopened, as the note file loader refuses it, so that nothing waits on it.
Taken importFile(const char* path, const ImportOptions& options);

// The same for bytes already read, of a file of that name.
Taken importBytes(std::string_view bytes, std::string_view fileName, const ImportOptions& options);

}  // namespace formats
