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
    if (kind == PathKind::kFolder || kind == PathKind::kOther || kind == PathKind::kBadName)
        return "cannot open " + path + ": " + PathKindRefusal(kind);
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

namespace {

// Writes the bytes to `target`, a temporary name or a device, under the
// output's name in the message.
std::string WriteTo(const std::string& target, const OutputFile& output, bool temporary)
{
    std::FILE* file = OpenUtf8(target, "wb");
    if (!file)
        return "cannot create " + output.path + ": " + std::strerror(errno);
    errno = 0;
    const bool written = std::fwrite(output.bytes, 1, output.size, file) == output.size;
    int reason = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && !closed)
        reason = errno;
    if (written && closed)
        return std::string();
    if (temporary)
        RemoveUtf8(target);
    return "cannot write " + output.path + ": " +
           (reason ? std::strerror(reason) : "the write was cut short");
}

}  // namespace

std::string WriteAllFiles(const std::vector<OutputFile>& outputs)
{
    // Each is written whole under a name of its own beside it first: a write
    // that fails (a full disk, a folder that cannot be written) leaves every
    // old file, and no part of a new one. A device or a pipe (/dev/null,
    // NUL) is written as it is, once every file is complete.
    std::vector<std::string> temporary(outputs.size());
    const auto removeTemporary = [&] {
        for (const std::string& name : temporary)
            if (!name.empty())
                RemoveUtf8(name);
    };
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (IsDeviceOrPipe(outputs[i].path))
            continue;
        const std::string name = TemporaryNameBeside(outputs[i].path);
        const std::string problem = WriteTo(name, outputs[i], true);
        if (!problem.empty()) {
            removeTemporary();
            return problem;
        }
        temporary[i] = name;
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (!temporary[i].empty())
            continue;
        const std::string problem = WriteTo(outputs[i].path, outputs[i], false);
        if (!problem.empty()) {
            removeTemporary();
            return problem;
        }
    }
    // Then each takes its place. With more than one, an old file gets a
    // second name first (or, where the file system has no links, is moved
    // aside), so that a rename that fails can put every old file back.
    const bool several = outputs.size() > 1;
    std::vector<std::string> aside(outputs.size());
    std::string problem;
    size_t placed = 0;
    for (; placed < outputs.size() && problem.empty(); ++placed) {
        if (temporary[placed].empty())
            continue;
        const std::string& path = outputs[placed].path;
        if (several && KindOfPath(path) == PathKind::kFile) {
            const std::string name = TemporaryNameBeside(path) + ".old";
            const std::string asideError =
                LinkUtf8(path, name) ? std::string() : RenameUtf8(path, name);
            if (!asideError.empty()) {
                problem = "cannot replace " + path + ": " + asideError;
                break;
            }
            aside[placed] = name;
        }
        const std::string renameError = RenameUtf8(temporary[placed], path);
        if (!renameError.empty())
            problem = "cannot replace " + path + ": " + renameError;
        else
            temporary[placed].clear();
    }
    if (problem.empty()) {
        for (const std::string& name : aside)
            if (!name.empty())
                RemoveUtf8(name);
        return problem;
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (!aside[i].empty())
            RenameUtf8(aside[i], outputs[i].path);
        else if (i < placed && temporary[i].empty() && !IsDeviceOrPipe(outputs[i].path))
            RemoveUtf8(outputs[i].path);  // new, where there was none
    }
    removeTemporary();
    return problem;
}

std::string WriteWholeFile(const std::string& path, const void* bytes, size_t size)
{
    return WriteAllFiles({{path, bytes, size}});
}

std::string WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteWholeFile(path, bytes.data(), bytes.size());
}
