#include "mus/pages.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "mus/files.h"
#include "platform/graph/clear_watch.h"
#include "platform/video/composer.h"
#include "platform/video/video.h"
#include "staff/displaynotes.h"
#include "staff/notepic.h"

namespace mus {

namespace {

// Watching the clearings for as long as the pages are made, also when
// handing one over fails.
struct ClearWatch {
    explicit ClearWatch(std::function<void()> watcher) { graph::watchClears(std::move(watcher)); }
    ~ClearWatch() { graph::watchClears({}); }
    ClearWatch(const ClearWatch&) = delete;
    ClearWatch& operator=(const ClearWatch&) = delete;
};

std::string pageFile(const std::string& dir, int number)
{
    char name[24];
    std::snprintf(name, sizeof name, "page-%02d.png", number);
    return (std::filesystem::path(dir) / name).string();
}

}  // namespace

void staffPages(const std::vector<NOTEREC>& notes, const std::function<void(const image::Picture&)>& page)
{
    auto composer = std::make_unique<video::Composer>();
    auto handOver = [&] {
        composer->compose(video::memory, 0);
        page({composer->width(), composer->height(), composer->copy()});
    };
    setupnotepage();
    bool placed = false;  // a record stands on the page shown
    ClearWatch watch([&] {
        handOver();
        placed = false;
    });
    int16_t currentnotex = StaffStartX, currentnotey = FirstStaffY;
    for (const NOTEREC& note : notes) {
        placed = true;
        putnote(&currentnotex, &currentnotey, &note);
    }
    if (placed)
        handOver();
}

void writeStaffPages(const std::vector<NOTEREC>& notes, const std::string& dir, int scale)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error || !std::filesystem::is_directory(dir))
        throw PageFailure(dir, "cannot make the folder: " + (error ? error.message() : "not a folder"));
    int number = 0;
    staffPages(notes, [&](const image::Picture& page) {
        std::string path = pageFile(dir, ++number);
        try {
            OutputFile file(path);
            image::writePng(file.stream(), image::enlarged(page, scale));
            file.commit();
        } catch (const Failure& e) {
            throw PageFailure(path, e.what());
        } catch (const image::PngError& e) {
            throw PageFailure(path, std::string("cannot write: ") + e.what());
        }
    });
}

}  // namespace mus
