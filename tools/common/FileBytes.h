#pragma once
// Whole files read and written in one call, for the content tools, with
// names in UTF-8 on every system (files/Utf8Files.h). Each returns an
// empty string, or the error with the file named in it as it was given:
// "cannot open PATH: REASON", "cannot read PATH", "cannot create PATH: REASON",
// "cannot write PATH: REASON" or "cannot replace PATH: REASON". A read opens
// only a plain disk file: a folder is "cannot open PATH: it is a folder, not
// a file", and a device or a pipe (which could keep the read waiting for
// ever) "cannot open PATH: it is a device or a pipe, not a file on disk".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::string ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
std::string ReadWholeFile(const std::string& path, std::string& text);

// The same for a file that may be too large to hold: one longer than
// `mostBytes` is refused, "PATH is longer than the N bytes allowed", by its
// size before it is read, or, when it has none to ask for, once a read has
// gone past the limit.
std::string ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, uint64_t mostBytes);

// What keeps `output` from being written when it is the same file as one of
// `inputs`, under whatever name (the two the same, "./", "..", a link):
// "OUT is the same file as IN, which this command reads; nothing is
// written". An empty string when it is none of them (or is not there yet).
std::string RefuseOutputThatIsAnInput(const std::string& output,
                                      const std::vector<std::string>& inputs);

// Replaces the file, or creates it, in one step: until the whole file is
// written the old one (or none) is in its place, and a write that fails
// leaves nothing of itself, so that no partial file passes for a tool's
// output.
std::string WriteWholeFile(const std::string& path, const void* bytes, size_t size);

// The same for every output of one command, all or none: each is written
// whole beside its place before any takes it, and when one cannot be
// written or put in place, every old file is as it was and nothing new is
// left. The first error is returned.
struct OutputFile {
    std::string path;
    const void* bytes;
    size_t size;
};
std::string WriteAllFiles(const std::vector<OutputFile>& outputs);
std::string WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
