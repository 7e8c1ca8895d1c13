#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the reader program and the program say to each other through the
// reader's standard input and output. Plain C++ so the reader starts fast.
//
// Request: "ZBR1", pass, width, height, row stride, format set (each 32
// bits, this machine's byte order), then height rows of stride bytes, one
// grey byte a pixel. Answer: "ZBR1", the number of codes, each code (valid byte, format,
// text, error text, point count, points), then "END!". Every string is
// length-prefixed, so a text comes back exact whatever bytes it holds; a
// missing end mark tells a reader that died while writing.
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

constexpr std::string_view kMagic = "ZBR1";
constexpr std::string_view kEnd = "END!";
constexpr size_t kHeaderSize = 4 + 5 * 4;
// Where the pass and the format set stand in a request.
constexpr size_t kPassOffset = 4;
constexpr size_t kFormatsOffset = 4 + 4 * 4;

std::string encodeHeader(const RequestHeader& header);
// Nothing for a header that is not one (wrong mark, unknown pass, unknown
// format, sizes that do not fit together).
std::optional<RequestHeader> decodeHeader(std::string_view bytes);

std::string encodeAnswer(const std::vector<Code>& codes);
// Nothing unless bytes are one whole answer, end mark included.
std::optional<std::vector<Code>> decodeAnswer(std::string_view bytes);

} // namespace ReaderProtocol
