#include "platform/host/terminal/dropped_file.h"

#include <sys/stat.h>

namespace host::terminal {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// file:///a%20b, as kitty and some others paste it; a host other than this
// one's (file://name/...) is not a file here.
std::optional<std::string> fromAddress(std::string_view s)
{
    s.remove_prefix(7);
    if (s.starts_with("localhost/"))
        s.remove_prefix(9);
    if (!s.starts_with('/'))
        return std::nullopt;
    std::string path;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            path += char(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            path += s[i];
        }
    }
    return path;
}

// 'a b' or "a b" as GNOME's terminals paste it, a\ b as iTerm2 and others do.
std::string unquoted(std::string_view s)
{
    if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front())
        return std::string(s.substr(1, s.size() - 2));
    std::string path;
    for (size_t i = 0; i < s.size(); ++i)
        path += s[i] == '\\' && i + 1 < s.size() ? s[++i] : s[i];
    return path;
}

}  // namespace

std::optional<std::string> droppedFile(std::string_view pasted)
{
    while (!pasted.empty() && (pasted.back() == ' ' || pasted.back() == '\t'))
        pasted.remove_suffix(1);
    while (!pasted.empty() && (pasted.front() == ' ' || pasted.front() == '\t'))
        pasted.remove_prefix(1);
    if (pasted.empty())
        return std::nullopt;
    std::optional<std::string> path = pasted.starts_with("file://") ? fromAddress(pasted)
                                                                    : std::optional<std::string>(unquoted(pasted));
    struct stat st {};
    if (!path || path->empty() || path->find('\0') != std::string::npos || stat(path->c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return std::nullopt;
    return path;
}

}  // namespace host::terminal
