/*
 * Recognises files of another kind by their first bytes, so that a mistaken argument can be
 * refused by name. A path is read into a head, the head is matched against known signatures, and
 * only then judged as text or binary by what the caller expected. An empty string means no
 * objection throughout, also when the file could not be read.
 */
#include "music/format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

struct Signature {
    std::string_view bytes;
    const char* format;
};

// clang-format off
constexpr Signature Signatures[] = {
    {"MThd", "a MIDI file (mus import converts it)"},
    {"\x89PNG\r\n\x1a\n", "a PNG picture"},
    {"\x1f\x8b", "a gzip file"},
    {"PK\x03\x04", "a ZIP file"},
    {"PK\x05\x06", "a ZIP file"},
    {"\x7f" "ELF", "an ELF program"},
    {"%PDF-", "a PDF document"},
};
// clang-format on

bool isTextByte(unsigned char c) { return c >= 0x20 ? c != 0x7F : c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string otherFormat(std::string_view head, Expected expected)
{
    head = head.substr(0, FormatHeadBytes);
    if (head.starts_with("RIFF"))
        return head.substr(8, 4) == "WAVE" ? "a WAV file" : "a RIFF file";
    for (const Signature& s : Signatures)
        if (head.starts_with(s.bytes))
            return s.format;
    // Signatures come first, so a PDF is named as such even where text is expected.
    if (expected == Expected::Text)
        return head.find('\0') == std::string_view::npos ? "" : "binary data";
    // Shorter than a record, the loader's own refusal says more.
    constexpr size_t Record = 5;
    if (head.size() < Record || !std::all_of(head.begin(), head.end(), [](char c) { return isTextByte(c); }))
        return "";
    // Blank text has no first character to judge and counts as notation.
    size_t first = head.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && (head[first] == '{' || head[first] == '['))
        return "JSON (mus build converts a dump)";
    return "text (mus build converts the notation)";
}

std::string noteFileFormatRefusal(std::string_view head)
{
    std::string format = otherFormat(head, Expected::NoteFile);
    return format.empty() ? "" : "not a note file: " + format;
}

std::string fileHead(const char* path)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before fstat could rule it out.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "";
    struct stat st;
    std::string head;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        head.resize(FormatHeadBytes);
        ssize_t got = read(fd, head.data(), head.size());
        // A failed read gives -1, which becomes an empty head.
        head.resize(size_t(std::max<ssize_t>(got, 0)));
    }
    close(fd);
    return head;
}

std::string noteFileFormatRefusal(const char* path) { return noteFileFormatRefusal(fileHead(path)); }
