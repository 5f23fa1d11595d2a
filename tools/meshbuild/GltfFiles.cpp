/*
 * Decides which files a glTF model may bring in and reads them for tinygltf. tinygltf calls
 * FileExists with a joined path, which is turned back into the uri and checked, and then ReadFile,
 * which hands over a served buffer or reads from disk. Both find their ModelFileAccess behind the
 * `user` pointer and share its byte budget and its first error. A picture's file takes the same
 * read through ReadUri, after the caller has checked the uri.
 */
#include "tools/meshbuild/GltfFiles.h"

#include "tools/common/FileBytes.h"

#include <cctype>
#include <vector>

namespace {

// Windows opens these names as devices in any folder and with any extension.
bool IsDeviceName(std::string name)
{
    // Cut at the first '.', then trimmed, then upper-cased: "nul .txt" becomes "nul ", "nul" and
    // at last "NUL". The parameter is a copy, so the caller's message still quotes the name as
    // written.
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" ||
        name == "CONOUT$")
        return true;
    // The length is tested first, so name[3] exists; "COM1" matches and "COM10" does not.
    return name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) &&
           std::isdigit(static_cast<unsigned char>(name[3]));
}

// tinygltf joins the model's folder and a uri with a "/"; the uri, or false
// for a path outside the folder.
bool UriInFolder(const std::string& path, const std::string& folder, std::string& uri)
{
    // The "/" is added so that a folder "models" takes "models/a.bin" as "a.bin" but refuses
    // "models2/a.bin". An empty folder leaves an empty prefix, and the path is then the uri
    // itself.
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    if (path.compare(0, prefix.size(), prefix) != 0)
        return false;
    uri = path.substr(prefix.size());
    return true;
}

bool FileExists(const std::string& path, void* user)
{
    ModelFileAccess& access = *static_cast<ModelFileAccess*>(user);
    // tinygltf tries the model's folder and then the working folder; only
    // the first is the model's.
    std::string uri;
    if (!UriInFolder(path, access.folder, uri))
        return false;
    if (access.served.count(uri))
        return true;
    std::string problem = CheckModelUri(uri);
    if (problem.empty() && !access.readsFiles)
        problem = "names a file, and no files are read here";
    if (!problem.empty() && access.error.empty())
        access.error = "the uri '" + Printable(uri) + "' " + problem;
    return problem.empty();
}

std::string ExpandFilePath(const std::string& path, void*)
{
    // Unchanged, so that a '$' or '~' in a folder's name stays a plain character.
    return path;
}

bool ReadFile(std::vector<unsigned char>* out, std::string* err, const std::string& joined,
              void* user)
{
    ModelFileAccess& access = *static_cast<ModelFileAccess*>(user);
    std::string uri;
    const bool inFolder = UriInFolder(joined, access.folder, uri);
    if (const auto found = access.served.find(uri); inFolder && found != access.served.end()) {
        // Counted already, as a part of the model's file.
        out->swap(found->second);
        return true;
    }
    const std::string path = inFolder ? ModelFilePath(access.folder, uri) : joined;
    // Compared with the read's own error below, letter for letter, so this wording must stay the
    // same as ReadWholeFile's for a file over its limit.
    const std::string tooLong =
        path + " is longer than the " + std::to_string(access.bytesLeft) + " bytes allowed";
    std::string error = ReadWholeFile(path, *out, access.bytesLeft);
    access.files.push_back(path);
    if (error.empty()) {
        access.Take(out->size(), path);  // within what is left: the read saw to it
    } else if (error == tooLong) {
        // Said as the model's limit, which it is, rather than the file's.
        access.Take(access.bytesLeft + 1, path);
        error = path + " takes the model past the " + std::to_string(kMostModelBytes) +
                " bytes that meshbuild reads for one model";
    }
    if (!error.empty() && access.error.empty())
        access.error = error;
    if (err)
        *err = error;
    return error.empty();
}

bool WriteFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*)
{
    if (err)
        *err = "meshbuild writes no glTF files";
    return false;
}

}  // namespace

std::string CheckModelUri(const std::string& uri)
{
    // Tested before the ':' rule, which a data URI would also break, so that it gets its own
    // message.
    if (uri.compare(0, 5, "data:") == 0)
        return "is a data URI that is not base64 of the buffer's length";
    if (uri.empty())
        return "is empty";
    if (uri.find(':') != std::string::npos)
        return "names a location (it has a ':'), not a file in the model's folder";
    if (uri[0] == '/')
        return "is an absolute path, not a file in the model's folder";
    if (uri.find('\\') != std::string::npos)
        return "has a backslash (a uri separates folders with '/')";
    size_t start = 0;
    // With `<=` rather than `<`, "a/" has a second turn that starts at 2, the length, and finds
    // the empty name after the last "/". Past the last name `start` becomes size + 1 and ends the
    // loop.
    while (start <= uri.size()) {
        size_t end = uri.find('/', start);
        if (end == std::string::npos)
            end = uri.size();
        const std::string name = uri.substr(start, end - start);
        if (name.empty())
            return "has an empty name between its '/'s";
        if (name == "..")
            return "climbs out of the model's folder with '..'";
        for (char c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return "has a control character";
        if (IsDeviceName(name))
            return "names the Windows device " + name.substr(0, name.find('.'));
        start = end + 1;
    }
    return std::string();
}

std::string Printable(const std::string& uri)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (char c : uri) {
        const unsigned byte = static_cast<unsigned char>(c);
        // A newline (0x0A) becomes \x0A from its two halves, 0 and 10. Bytes from 0x80 up pass
        // unchanged, which keeps UTF-8 names readable.
        if (byte < 0x20 || byte == 0x7F)
            text += std::string("\\x") + kDigits[byte >> 4] + kDigits[byte & 15];
        else
            text += c;
    }
    return text;
}

bool ModelFileAccess::Take(uint64_t bytes, const std::string& what)
{
    // Compared before subtracting, so the unsigned budget cannot wrap; a refusal leaves it as it
    // was.
    if (bytes <= bytesLeft) {
        bytesLeft -= bytes;
        return true;
    }
    if (error.empty())
        error = what + " takes the model past the " + std::to_string(kMostModelBytes) +
                " bytes that meshbuild reads for one model";
    return false;
}

tinygltf::FsCallbacks ModelFileAccess::Callbacks()
{
    return {&FileExists, &ExpandFilePath, &ReadFile, &WriteFile, this};
}

std::string ModelFileAccess::ReadUri(const std::string& uri, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    std::vector<unsigned char> read;
    std::string problem;
    if (!ReadFile(&read, &problem, ModelFilePath(folder, uri), this) && problem.empty())
        problem = error;
    bytes.assign(read.begin(), read.end());
    return problem;
}
