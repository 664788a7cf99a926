// What scaling a whole picture onto the window takes: the viewer's sharp
// bilinear scaler against SDL's own way to the same picture (nearest
// neighbour by the whole factor into a surface, then SDL_SoftStretchLinear
// onto the window), at the window sizes the viewer opens with, at 4x and in
// fullscreen on a 1366x768 display, for pictures of noise (nothing repeats)
// and for the title screen (rows repeat, as text's do). Medians of many
// frames each.
//   scale_speed
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/video/composer.h"
#include "platform/video/picture_scaler.h"

namespace {

constexpr int Frames = 41;

struct Case {
    const char* label;
    int width, height, placedWidth, placedHeight;
    bool title;  // the title screen, or noise
};

const Case cases[] = {
    {"text 720x400 to 1280x960", 720, 400, 1280, 960, false},
    {"title screen 720x400 to 1280x960", 720, 400, 1280, 960, true},
    {"graphics 640x480 to 1280x960", 640, 480, 1280, 960, false},
    {"text 720x400 to 2560x1920 (4x)", 720, 400, 2560, 1920, false},
    {"text 720x400 to 1024x768 (fullscreen)", 720, 400, 1024, 768, false},
};

// Light shade all over and a framed window of text, as the viewer starts.
std::vector<uint32_t> titleScreen()
{
    static video::Memory memory;
    for (auto& row : memory.cells)
        for (video::Cell& cell : row)
            cell = {176, 0x07};
    for (int row = 2; row <= 6; ++row)
        for (int column = 25; column <= 55; ++column)
            memory.cells[row][column] = {' ', 0x5C};
    const char* line = "Klangoscope for Clavator";
    for (int i = 0; line[i]; ++i)
        memory.cells[3][28 + i] = {uint8_t(line[i]), 0x5D};
    video::Composer composer;
    composer.compose(memory, 0);
    return composer.copy();
}

double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

template <typename Draw>
double medianMs(Draw draw)
{
    std::vector<double> times;
    for (int i = 0; i < Frames; ++i) {
        double start = nowMs();
        draw();
        times.push_back(nowMs() - start);
    }
    std::nth_element(times.begin(), times.begin() + Frames / 2, times.end());
    return times[Frames / 2];
}

}  // namespace

int main()
{
    std::mt19937 random(1);
    std::printf("whole picture, median of %d          viewer      SDL    ratio\n", Frames);
    for (const Case& c : cases) {
        std::vector<uint32_t> image(size_t(c.width) * c.height);
        if (c.title)
            image = titleScreen();
        else
            for (uint32_t& pixel : image)
                pixel = 0xFF000000 | (random() & 0xFFFFFF);
        SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, c.placedWidth, c.placedHeight, 32,
                                                             SDL_PIXELFORMAT_RGB888);
        int kx = std::max(1, c.placedWidth / c.width), ky = std::max(1, c.placedHeight / c.height);
        SDL_Surface* enlarged = SDL_CreateRGBSurfaceWithFormat(0, c.width * kx, c.height * ky, 32,
                                                               SDL_PIXELFORMAT_RGB888);
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(image.data(), c.width, c.height, 32, c.width * 4,
                                                                 SDL_PIXELFORMAT_ARGB8888);
        if (!window || !enlarged || !source) {
            std::fprintf(stderr, "scale_speed: %s\n", SDL_GetError());
            return 1;
        }
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);

        video::PictureScaler scaler;
        double viewer = medianMs([&] {
            scaler.draw(image.data(), c.width, c.height, {0, 0, c.width, c.height},
                        static_cast<uint32_t*>(window->pixels), window->pitch / 4,
                        {0, 0, c.placedWidth, c.placedHeight});
        });
        double sdl = medianMs([&] {
            SDL_BlitScaled(source, nullptr, enlarged, nullptr);
            SDL_SoftStretchLinear(enlarged, nullptr, window, nullptr);
        });
        std::printf("%-38s %6.2f ms %6.2f ms  %5.2fx\n", c.label, viewer, sdl, viewer / sdl);
        SDL_FreeSurface(source);
        SDL_FreeSurface(enlarged);
        SDL_FreeSurface(window);
    }
    return 0;
}
