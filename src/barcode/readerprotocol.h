#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the reader program and the program say to each other. The reader
// lives on from request to request until its standard input ends; the
// picture of each request lies in memory that both share, which the reader
// holds as descriptor kPictureFd. Plain C++ so the reader starts fast.
//
// Request, on the reader's standard input: "ZBR1", pass, width, height, row
// stride, format set (each 32 bits, this machine's byte order); the picture
// is height rows of stride bytes, one grey byte a pixel, at the start of the
// shared memory. Answer, on its standard output: its length (32 bits), then
// "ZBR1", the number of codes, each code (valid byte, format, text, error
// text, point count, points), then "END!". Every string is length-prefixed,
// so a text comes back exact whatever bytes it holds; an answer cut short
// tells a reader that died while writing.
namespace ReaderProtocol {

enum class Pass : uint32_t {
    AllCodes = 0,    // every code, with the library's defaults
    NoDownscale = 1, // every code, without the downscaled search
    SingleCode = 2,  // the library's single-code read
};

// The library's format bits (1 Aztec ... 65536 Micro QR Code).
constexpr uint32_t kEveryFormat = 0x1FFFF;

struct RequestHeader {
    Pass pass = Pass::AllCodes;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    // The formats to look for; 0 for every one.
    uint32_t formats = 0;
};

struct Code {
    bool valid = false;
    int32_t format = 0;
    std::string text; // UTF-8
    std::string error;
    std::vector<std::pair<int32_t, int32_t>> points;
};

// The reader's descriptor of the shared picture memory.
constexpr int kPictureFd = 3;

constexpr std::string_view kMagic = "ZBR1";
constexpr std::string_view kEnd = "END!";
constexpr size_t kHeaderSize = 4 + 5 * 4;

std::string encodeHeader(const RequestHeader& header);
// Nothing for a header that is not one (wrong mark, unknown pass, unknown
// format, sizes that do not fit together).
std::optional<RequestHeader> decodeHeader(std::string_view bytes);

std::string encodeAnswer(const std::vector<Code>& codes);
// The answer as the reader sends it: its length first.
std::string encodeAnswerFrame(const std::vector<Code>& codes);
// No answer is longer: a length above it is not one.
constexpr uint32_t kMaxAnswerSize = 256u << 20;
// Nothing unless bytes are one whole answer, end mark included.
std::optional<std::vector<Code>> decodeAnswer(std::string_view bytes);

// Whole reads and writes on a descriptor, through interruptions; readFully
// is false at the end of the input too.
bool readFully(int fd, void* into, size_t size);
bool writeFully(int fd, const void* from, size_t size);

} // namespace ReaderProtocol
