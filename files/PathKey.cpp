/*
 * Folds a path to one spelling as text alone, in one pass from left to right. The drive or root is
 * split off first, then each piece is dropped, pushed on a stack of names or made to pop the one
 * before it. The key is joined from what remains.
 */
#include "files/PathKey.h"

#include <vector>

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

}  // namespace

std::string FoldedPathKey(const std::string& path)
{
    // A drive ("C:") or a root ("/") is the first piece, which ".." never takes.
    std::string root;
    size_t at = 0;
    if (path.size() >= 2 && path[1] == ':') {
        root = path.substr(0, 2);
        at = 2;
    }
    // "C:a" gets no slash here, so its key "c:a" stays apart from the "c:/a" of "C:\a".
    if (at < path.size() && IsSeparator(path[at])) {
        root += '/';
        while (at < path.size() && IsSeparator(path[at]))
            ++at;
    }
    std::vector<std::string> names;
    while (at < path.size()) {
        size_t end = at;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const std::string name = path.substr(at, end - at);
        if (name == "..") {
            // Without a root, a ".." with no name to take is kept: "a/../../B" becomes "../b".
            if (!names.empty() && names.back() != "..")
                names.pop_back();
            else if (root.empty())
                names.push_back(name);
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        at = end + 1;
    }
    std::string key = root;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            key += '/';
        key += names[i];
    }
    if (key.empty())
        key = ".";
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}
