// The least an Emscripten page of ours does to show a frame: one 720x400
// picture, the size of the viewer's title screen, put on its canvas. The peer
// of the browser build's first frame in bench/web_figures.py (built by the
// browser build only, hence not a .cpp among the native measures).
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>

constexpr int Width = 720, Height = 400;

int main()
{
    auto* pixels = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * Width * Height));
    for (int i = 0; i < Width * Height; ++i)
        pixels[i] = 0xFFAAAAAA;
    EM_ASM(
        {
            const canvas = document.getElementById('screen');
            canvas.width = $1;
            canvas.height = $2;
            const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, $0, $1 * $2 * 4), $1, $2);
            canvas.getContext('2d', {alpha : false}).putImageData(image, 0, 0);
            window.firstFrameMs = performance.now();
        },
        pixels, Width, Height);
    std::free(pixels);
    return 0;
}
