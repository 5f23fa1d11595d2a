#include "tools/common/FileBytes.h"

#include "files/Utf8Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Reads into any contiguous byte container; `bytes` is emptied first.
template <typename Bytes>
std::string ReadInto(const std::string& path, Bytes& bytes,
                     uint64_t mostBytes = std::numeric_limits<uint64_t>::max())
{
    const std::string tooLong =
        path + " is longer than the " + std::to_string(mostBytes) + " bytes allowed";
    bytes.clear();
    const PathKind kind = KindOfPath(path);
    if (kind == PathKind::kFolder)
        return "cannot open " + path + ": it is a folder, not a file";
    if (kind == PathKind::kOther)
        return "cannot open " + path + ": it is a device or a pipe, not a file on disk";
    if (kind == PathKind::kBadName)
        return "cannot open " + path + ": the system takes no such name (no \", *, ?, <, > or |)";
    std::FILE* file = OpenUtf8(path, "rb");
    if (!file)
        return "cannot open " + path + ": " + std::strerror(errno);
    // One read of the whole file where it can be sized, then reads of what
    // is left for a file that cannot be (a pipe) or has grown meanwhile.
    size_t count = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0 && uint64_t(size) > mostBytes) {
            std::fclose(file);
            return tooLong;
        }
        if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            bytes.resize(size_t(size));
            count = std::fread(&bytes[0], 1, bytes.size(), file);
        } else {
            std::fseek(file, 0, SEEK_SET);
        }
    }
    // A file read whole at its size is looked at once more for bytes added
    // meanwhile, through a small buffer of its own: growing `bytes` for
    // that look would copy the whole file into twice its size.
    if (count > 0 && count == bytes.size()) {
        char probe[4096];
        const size_t more = std::fread(probe, 1, sizeof probe, file);
        if (more == 0) {
            const bool failed = std::ferror(file) != 0;
            std::fclose(file);
            return failed ? "cannot read " + path : std::string();
        }
        if (count + more > mostBytes) {
            std::fclose(file);
            bytes.clear();
            return tooLong;
        }
        bytes.insert(bytes.end(), probe, probe + more);
        count += more;
    }
    // The limit holds here too, for a file that has no size to ask for, or
    // one too large for ftell's long.
    for (;;) {
        if (count > mostBytes) {
            std::fclose(file);
            bytes.clear();
            return tooLong;
        }
        if (bytes.size() < count + 65536)
            bytes.resize(count + 65536);
        const size_t read = std::fread(&bytes[count], 1, bytes.size() - count, file);
        count += read;
        if (read == 0)
            break;
    }
    bytes.resize(count);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? "cannot read " + path : std::string();
}

}  // namespace

std::string ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    return ReadInto(path, bytes);
}

std::string ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, uint64_t mostBytes)
{
    return ReadInto(path, bytes, mostBytes);
}

std::string ReadWholeFile(const std::string& path, std::string& text)
{
    return ReadInto(path, text);
}

std::string RefuseOutputThatIsAnInput(const std::string& output,
                                      const std::vector<std::string>& inputs)
{
    FileIdentity written;
    if (!IdentifyFile(output, written))
        return std::string();
    for (const std::string& input : inputs) {
        FileIdentity read;
        if (IdentifyFile(input, read) && read == written)
            return output + " is the same file as " + input +
                   ", which this command reads; nothing is written";
    }
    return std::string();
}

std::string WriteWholeFile(const std::string& path, const void* bytes, size_t size)
{
    // Written under a name of its own beside the file, then renamed over it:
    // a write that fails half-way (a full disk) leaves the old file or none,
    // never the part, and a program reading the file never sees a part. A
    // device or a pipe (/dev/null, NUL) is written as it is.
    const bool inPlace = IsDeviceOrPipe(path);
    const std::string target = inPlace ? path : TemporaryNameBeside(path);
    std::FILE* file = OpenUtf8(target, "wb");
    if (!file)
        return "cannot create " + path + ": " + std::strerror(errno);
    errno = 0;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    int reason = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && !closed)
        reason = errno;
    if (!written || !closed) {
        if (!inPlace)
            RemoveUtf8(target);
        return "cannot write " + path + ": " +
               (reason ? std::strerror(reason) : "the write was cut short");
    }
    if (inPlace)
        return std::string();
    const std::string renameError = RenameUtf8(target, path);
    if (renameError.empty())
        return std::string();
    RemoveUtf8(target);
    return "cannot replace " + path + ": " + renameError;
}

std::string WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteWholeFile(path, bytes.data(), bytes.size());
}
