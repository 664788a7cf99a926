// What the text screen says to someone who cannot see it, read from its cells
// alone: the message of an error pop-up, else the entry under a bar (of the
// menu, of the pick list), and when a stay in graphics mode (a presentation)
// starts and ends.
#pragma once
#include <string>

#include "platform/video/video.h"

namespace host::web {

// The words of the screen as it stands: "Error: " and the pop-up's message,
// or the text under the bar; empty when there is neither, or in graphics mode.
std::string screenWords(const video::Memory& memory);

// What to say of each new state of the screen: its words when they changed;
// "X started" when graphics mode comes in with X under the menu's bar (the
// text cells keep it), and "X ended" with the words of the screen when it goes.
class ScreenReader {
public:
    // Empty when there is nothing new to say.
    std::string next(const video::Memory& memory);

private:
    std::string said;       // the words last said
    std::string presented;  // the bar's words as graphics mode came in
    bool graphics = false;
};

}  // namespace host::web
