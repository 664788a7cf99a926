/*
 * Pulls the score out of a zip archive held in memory. The archive opens over the caller's bytes,
 * its container entry is inflated and parsed for the score's path, and that path names the second
 * entry to inflate. Both reads draw on one budget, so they go through the same Archive.
 */
#include "formats/mxl.h"

#include <zip.h>

#include <cstring>
#include <memory>
#include <pugixml.hpp>

#include "formats/failure.h"
#include "formats/input.h"

namespace formats {

namespace {

constexpr std::string_view ZipSignature = "PK\x03\x04";
constexpr const char* ContainerPath = "META-INF/container.xml";
constexpr const char* ScoreMediaType = "application/vnd.recordare.musicxml+xml";
constexpr size_t ReadChunk = 1 << 16;

[[noreturn]] void refuse(const std::string& why) { throw Failure("not a readable .mxl file: " + why); }

struct Archive {
    zip_t* zip = nullptr;
    size_t budget = MaxInputBytes;  // what the entries read so far leave of the cap

    explicit Archive(std::string_view bytes)
    {
        zip_error_t error;
        zip_error_init(&error);
        // The 0 leaves the buffer with the caller and libzip makes no copy, so the bytes must
        // outlive the Archive.
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source)
            zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!zip) {
            // The message is copied out before the error that owns it is released. A failed open
            // leaves the source to be freed here, while a successful one hands it to the archive.
            std::string why = zip_error_strerror(&error);
            if (source)
                zip_source_free(source);
            zip_error_fini(&error);
            refuse(why);
        }
        zip_error_fini(&error);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    ~Archive() { zip_discard(zip); }

    // An entry's bytes, within what is left of the cap: its declared size
    // first, then what inflating gives, which a damaged or hostile archive
    // may make larger than it declared.
    std::string read(const std::string& name)
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(zip, name.c_str(), 0, &stat) != 0)
            refuse("no " + name + " in the archive");
        auto tooLarge = [&] { refuse(name + " unpacks to more than " + MaxInputText + ", the most that is read"); };
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > budget)
            tooLarge();
        // Closes the entry on each way out, the throws below included.
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(zip, stat.index, 0), zip_fclose);
        if (!file)
            refuse(name + ": " + zip_strerror(zip));
        std::string bytes;
        for (;;) {
            // The string grows by a whole chunk and is cut back to what arrived. With full reads,
            // 100000 bytes come as 65536, then 34464, then 0, which ends the loop.
            size_t at = bytes.size();
            bytes.resize(at + ReadChunk);
            zip_int64_t got = zip_fread(file.get(), bytes.data() + at, ReadChunk);
            if (got < 0)
                refuse(name + ": " + zip_file_strerror(file.get()));
            bytes.resize(at + size_t(got));
            if (bytes.size() > budget)
                tooLarge();
            if (got == 0)
                break;
        }
        // Cannot wrap below zero, since the loop refuses a size above the budget.
        budget -= bytes.size();
        return bytes;
    }
};

// The score's path in the archive: the first root file of MusicXML's type
// (one without a type is taken as that).
std::string scorePath(const std::string& container)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(container.data(), container.size()))
        refuse(std::string(ContainerPath) + " is not well-formed XML");
    // pugixml gives an empty node for a missing element, so a container without root files falls
    // through to the refusal.
    for (pugi::xml_node file : doc.child("container").child("rootfiles").children("rootfile")) {
        pugi::xml_attribute type = file.attribute("media-type");
        std::string path = file.attribute("full-path").value();
        // A leading slash is dropped: /a/b.xml is looked up as a/b.xml.
        if ((!type || std::strcmp(type.value(), ScoreMediaType) == 0) && !path.empty())
            return path[0] == '/' ? path.substr(1) : path;
    }
    refuse(std::string(ContainerPath) + " names no MusicXML score");
}

}  // namespace

bool isZip(std::string_view bytes) { return bytes.substr(0, ZipSignature.size()) == ZipSignature; }

std::string unpackMxl(std::string_view zip)
{
    Archive archive(zip);
    std::string path = scorePath(archive.read(ContainerPath));
    return archive.read(path);
}

}  // namespace formats
