// A stand-in for the reader program: it dies in the passes that
// ZELVIN_FAKE_READER lists ("0,2"), or answers half ("cut"); otherwise it
// answers one code that names the pass it ran.
#include "barcode/readerprotocol.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main()
{
    const char* env = std::getenv("ZELVIN_FAKE_READER");
    const std::string mode = env ? env : "";
    char header[ReaderProtocol::kHeaderSize];
    if (std::fread(header, 1, sizeof header, stdin) != sizeof header)
        return 2;
    const auto request = ReaderProtocol::decodeHeader(std::string_view(header, sizeof header));
    if (!request)
        return 2;
    const char pass = char('0' + int(request->pass));
    // Dies before it has read the picture.
    if (mode.find(pass) != std::string::npos)
        std::abort();
    std::vector<char> grey(size_t(request->stride) * size_t(request->height));
    if (std::fread(grey.data(), 1, grey.size(), stdin) != grey.size())
        return 2;
    ReaderProtocol::Code code;
    code.valid = true;
    code.format = 8192;
    code.text = std::string("pass ") + pass;
    code.points = {{1, 2}, {3, 4}};
    std::string answer = ReaderProtocol::encodeAnswer({code});
    if (mode == "cut")
        answer.resize(answer.size() - 2);
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    return 0;
}
