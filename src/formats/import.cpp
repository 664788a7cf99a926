/*
 * Both entry points wrap their work in a lambda and hand it to one function, which runs it, checks
 * the piece and turns a thrown refusal into text.
 */
#include "formats/import.h"

#include <sys/stat.h>

#include <functional>

#include "formats/input.h"
#include "formats/source_error.h"
#include "music/format.h"

namespace formats {

namespace {

Taken taking(const std::function<Imported()>& import)
{
    Taken taken;
    try {
        taken.imported = import();
        // Runs after the assignment, so a piece refused here stays in imported: test refusal
        // before using it.
        checkLoadable(taken.imported.piece);
    } catch (const SourceError& fault) {
        taken.refusal = fault.what();
        taken.placed = true;
    } catch (const Failure& failure) {
        // Exceptions of other types, such as std::bad_alloc, still reach the caller.
        taken.refusal = failure.what();
    }
    return taken;
}

}  // namespace

Taken importFile(const char* path, const ImportOptions& options)
{
    return taking([&] {
        struct stat st;
        // A failed stat or a directory goes on to InputFile.
        if (stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            throw Failure(refusal_text({LoadRefusal::NotRegular, 0, 0}));
        InputFile file(path);
        Input music = readMusic(file.fd(), path);
        return music.reader->import(music.bytes, options);
    });
}

Taken importBytes(std::string_view bytes, std::string_view fileName, const ImportOptions& options)
{
    return taking([&] {
        // substr clamps the count, so input shorter than FormatHeadBytes, even empty, is passed
        // whole.
        const Reader& reader = readerFor(bytes.substr(0, FormatHeadBytes), fileName);
        checkInputSize(bytes.size());
        return reader.import(bytes, options);
    });
}

}  // namespace formats
