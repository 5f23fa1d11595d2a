#pragma once
// A .gltf's long data URIs taken out of its text before the text is parsed:
// a JSON parser holds each string whole, and a copy or two of a buffer of
// hundreds of megabytes, on top of the file and the decoded bytes, is what
// kept the peak at six times the file's size. Each long base64 data URI is
// decoded into a buffer of its own, and its text is replaced in place by a
// name that no uri can have ("meshbuild:data-uri-N", with a ':'), under
// which the buffer is then served. Portable.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Data URIs shorter than this stay in the text, for the parser and the
// checks of the small files that most models are.
constexpr size_t kShortestTakenDataUri = 1 << 20;

// The names a served buffer goes by start with this.
constexpr char kServedPrefix[] = "meshbuild:";

// Takes every base64 data URI of at least `shortest` characters
// out of `text` (the JSON of a .gltf, changed in place and shortened), each
// decoded into `served` under the name that now stands in its place. A
// string with an escape in it, with a character that is not printable ASCII,
// or with digits that are not base64, is left as it is, for the checks
// that name what is wrong with it. Safe on
// any bytes; the text is valid JSON afterwards exactly when it was before.
void TakeOutDataUris(std::vector<uint8_t>& text,
                     std::map<std::string, std::vector<unsigned char>>& served,
                     size_t shortest = kShortestTakenDataUri);

// Standard base64 (padding optional) decoded; false, with `bytes` cleared,
// for a character that is not base64. `bytes` may be the text's own memory
// only through TakeOutDataUris.
bool DecodeBase64(const char* digits, size_t count, std::vector<unsigned char>& bytes);

// The standard base64 of the bytes, padded: what DecodeBase64 reads, for the
// tests and benchmarks that write data URIs.
std::string EncodeBase64(const uint8_t* bytes, size_t size);
