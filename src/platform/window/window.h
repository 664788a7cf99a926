// The desktop window the machine's screen is shown in.
#pragma once

namespace window {
// The title names the music file loaded ("NAME.MUS — " and the program's
// title, as the application named it), or, for null, only the program; a
// file imported says what was taken of it: "song.mid (track 3 "Flute") — ".
void setTitle(const char* musicFile, const char* taken = nullptr);

// Whether the window fills the screen; F11 and Alt+Enter switch it as well.
void setFullscreen(bool on);
}  // namespace window
