// What the web host asks of the page, implemented in JavaScript (browser.js):
// the clock, yielding to the browser, the key and file queues, the canvas and
// the audio context.
#pragma once
#include <cstdint>

extern "C" {

// performance.now(): milliseconds since the page's navigation began.
double web_now_ms();

// Yields to the browser until `ms` have passed (for ever when negative) or a
// key, a pointer event or a file arrives, whichever comes first.
void web_wait(double ms);

// A key, a pointer event or a file is waiting to be taken.
int web_input_waiting();

// Takes the oldest key event: its KeyboardEvent.code and .key as UTF-8 and its
// modifiers (WebModifier bits); -1 when there is none.
int web_take_key(char* code, int codeSize, char* key, int keySize);

// Takes the oldest pointer event on the canvas: its kind (0 press, 1 release,
// 2 wheel), button (0 primary, 1 secondary, 2 middle), wheel steps, and the
// point in CSS pixels from the canvas's corner with the canvas's CSS size;
// -1 when there is none.
int web_take_pointer(int* button, int* wheel, double* x, double* y, double* width, double* height);

// Takes the path of the oldest file added to the file system from outside;
// its length, or -1 when there is none (or it does not fit).
int web_take_file(char* path, int size);

// Tells the page that the program left a file it was given alone.
void web_file_not_taken(const char* path);

// Shows the rows top to bottom - 1 and columns left to right - 1 of a
// width x height picture of RGBA bytes on the canvas, sized to the picture.
void web_show(const uint8_t* rgba, int width, int height, int left, int top, int right, int bottom);

// The view's size in device pixels as the page lays it out; 0x0 while it
// is not shown.
void web_view_size(int* width, int* height);

// As web_show, on the view.
void web_show_view(const uint8_t* rgba, int width, int height, int left, int top, int right, int bottom);

// What the screen says now, for those who cannot see it.
void web_say(const char* words);

// A presentation starts (graphics mode comes in) or ends: told before its
// first frame, and before the text screen's frame that follows it, is shown.
void web_presenting(int on);

// The page's title, and whether the screen fills the display (which the
// browser may refuse outside a key or click of the user's).
void web_set_title(const char* title);
void web_set_fullscreen(int on);

// Makes the page's audio context, at the synth's rate, if it has none yet.
void web_audio_open(int rateHz);

// The audio context's clock in seconds, or -1 while it is not running (before
// the first key or click, or without Web Audio).
double web_audio_time();

// The page's clock less the audio context's, in seconds, as the context pairs
// them; NaN while it cannot tell.
double web_audio_clock_offset();

// Plays `count` mono samples at `rateHz`, the first at context time `atSeconds`.
void web_audio_play(const float* samples, int count, int rateHz, double atSeconds);

// Stops every sound handed to web_audio_play that has not been heard yet.
void web_audio_cancel();

// Tells the page that the speaker changed at machine time atUs, and at what
// context time the change is heard.
void web_speaker_changed(double atUs, int divisor, double heardAtSeconds);
}

namespace host::web {

// The page's clock, performance.now(), in microseconds: the machine's clock.
inline int64_t pageClockUs() { return int64_t(web_now_ms() * 1000.0); }

// The modifier bits of web_take_key.
enum WebModifier { Shift = 1, Ctrl = 2, Alt = 4, NumLock = 8 };

}  // namespace host::web
