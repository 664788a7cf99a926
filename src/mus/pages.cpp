#include "mus/pages.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "mus/files.h"
#include "platform/graph/clear_watch.h"
#include "platform/graph/graphics.h"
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

// The number of a page's file name ("page-07.png": 7), or 0 for any other name.
int pageNumber(const std::string& name)
{
    int number = 0, length = 0;
    if (std::sscanf(name.c_str(), "page-%d.png%n", &number, &length) != 1 || size_t(length) != name.size() ||
        number < 1 || name != std::filesystem::path(pageFile("", number)).filename().string())
        return 0;
    return number;
}

// The page files in dir (regular files named as pages are), by number; none
// when dir is not there.
std::vector<std::pair<int, std::string>> pagesIn(const std::string& dir)
{
    std::vector<std::pair<int, std::string>> pages;
    std::error_code error, unknown;  // a file whose kind cannot be told is no page
    for (std::filesystem::directory_iterator i(dir, error), end; !error && i != end; i.increment(error))
        if (int number = pageNumber(i->path().filename().string()); number && i->is_regular_file(unknown))
            pages.emplace_back(number, i->path().string());
    return pages;
}

}  // namespace

// One composer for all the pages, which composes again just what changed,
// and one picture, so that no page's memory is given back and taken anew.
void staffPages(const std::vector<NOTEREC>& notes, const std::function<void(const image::Picture&)>& page)
{
    auto composer = std::make_unique<video::Composer>();  // large: kept off the stack
    image::Picture picture;
    auto handOver = [&] {
        composer->compose(video::memory, 0);
        picture.width = composer->width();
        picture.height = composer->height();
        picture.pixels.assign(composer->image(), composer->image() + size_t(picture.width) * size_t(picture.height));
        page(picture);
    };
    setgraphmode(getgraphmode());
    staff::setupNotePage();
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

void refusePagesOverInput(const std::string& input, const std::string& dir)
{
    for (const auto& page : pagesIn(dir))
        refuseOutputOverInput(input, page.second);
}

void writeStaffPages(const std::vector<NOTEREC>& notes, const std::string& dir, int scale)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error || !std::filesystem::is_directory(dir))
        throw PageFailure(dir, "cannot make the folder: " + (error ? error.message() : "not a folder"));
    // An earlier piece's pages past the last one written would look like
    // this one's: they go, also when writing stops at a failure.
    int written = 0;
    auto removeOlderPages = [&] {
        std::optional<PageFailure> failed;
        for (const auto& page : pagesIn(dir))
            if (page.first > written && std::remove(page.second.c_str()) != 0 && !failed)
                failed.emplace(page.second, "cannot remove the page of an earlier piece: " + systemError());
        if (failed)
            throw *failed;
    };
    try {
        staffPages(notes, [&](const image::Picture& page) {
            std::string path = pageFile(dir, written + 1);
            try {
                OutputFile file(path);
                if (scale == 1)  // as it is: a copy would cost a fifth of the page's time
                    image::writePng(file.stream(), page);
                else
                    image::writePng(file.stream(), image::enlarged(page, scale));
                file.commit();
            } catch (const Failure& e) {
                throw PageFailure(path, e.what());
            } catch (const image::PngError& e) {
                throw PageFailure(path, std::string("cannot write: ") + e.what());
            }
            ++written;
        });
    } catch (const PageFailure&) {
        try {
            removeOlderPages();
        } catch (const PageFailure&) {
            // The first failure is the one to tell.
        }
        throw;
    }
    removeOlderPages();
}

}  // namespace mus
