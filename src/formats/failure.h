// How the companion tool reports what goes wrong.
#pragma once
#include <stdexcept>

namespace formats {

// Something the user must hear about; the text says what, the caller adds
// which file (or where in it) the text is about.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace formats
