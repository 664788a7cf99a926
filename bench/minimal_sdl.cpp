// The peer the viewer is measured against: a minimal SDL2 program with what
// the viewer needs of SDL. A 1280x960 window drawn by SDL's software renderer
// (framebuffer acceleration off), one frame of the title's magenta, and a
// 48 kHz mono float audio device open and playing silence; then it waits for
// events until it is asked to quit.
#include <SDL.h>

#include <cstring>

namespace {

void SDLCALL silence(void*, Uint8* stream, int len) { std::memset(stream, 0, size_t(len)); }

}  // namespace

int main(int, char**)
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_AUDIO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 960, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer)
        return 1;
    SDL_SetRenderDrawColor(renderer, 0xAA, 0x00, 0xAA, 0xFF);
    auto draw = [&] {
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    };
    draw();

    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 480;
    want.callback = silence;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device != 0)
        SDL_PauseAudioDevice(device, 0);

    SDL_Event event;
    while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            draw();
    }
    SDL_Quit();
    return 0;
}
