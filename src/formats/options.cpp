/*
 * Refuses several tracks or channels unless the skyline, which takes several parts, is asked for.
 */
#include "formats/options.h"

namespace formats {

std::string conflict(const ImportOptions& options)
{
    if (!options.skyline && (options.tracks.size() > 1 || options.channels.size() > 1))
        return "--track and --channel once each; --skyline takes several parts";
    return "";
}

}  // namespace formats
