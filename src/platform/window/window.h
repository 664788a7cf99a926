// The desktop window the machine's screen is shown in.
#pragma once

// The title names the music file loaded ("NAME.MUS — " and the program's
// title, as the application named it), or, for null, only the program.
void titlewindow(const char* musicFile);

// Whether the window fills the screen; F11 and Alt+Enter switch it as well.
void fullscreenwindow(bool on);
