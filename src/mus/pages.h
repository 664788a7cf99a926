// The note presentation's pages as pictures: every record placed on the
// staves by the viewer's own putnote on the graphics plane, and each page
// taken as the composer shows it, complete.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "image/png.h"
#include "mus/failure.h"
#include "music/musiclib.h"

namespace mus {

// Pictures enlarged up to this many times (a page of 5120x3840 pixels).
inline constexpr int MaxPageScale = 8;

// Hands over each page in turn: a full one at the moment before the clearing
// that ends it, so it holds its last note (which the window never shows), and
// the last one when the records run out, if a record was placed on it. The
// staff places notes by the step table in use (notesteps).
void staffPages(const std::vector<NOTEREC>& notes, const std::function<void(const image::Picture&)>& page);

// A file that could not be written, and why.
struct PageFailure : Failure {
    PageFailure(std::string file, const std::string& what) : Failure(what), file(std::move(file)) {}
    std::string file;
};

// Throws Failure when a page file already in DIR is the input, before
// anything is read or written.
void refusePagesOverInput(const std::string& input, const std::string& dir);

// DIR/page-01.png and on, each page enlarged `scale` times; DIR is made when
// it is not there. The pages in DIR past the new last one, of a longer piece
// written there before, are removed. Throws PageFailure.
void writeStaffPages(const std::vector<NOTEREC>& notes, const std::string& dir, int scale);

}  // namespace mus
