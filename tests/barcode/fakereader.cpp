// A stand-in for the reader program. Its picture holds one code of each
// format that ZELVIN_FAKE_CODES lists ("8192,32"; 8192 alone when unset),
// each answered when the request asks for its format, with a text that
// names the pass it ran ("pass 0"); the single-code pass answers the first.
// It dies in the passes that ZELVIN_FAKE_READER lists ("0,2"), on every
// request or, after an "@" ("01@32"), only on one that asks for that
// format; "cut" makes it answer half and end. Like the real reader it
// serves one request after another until its input ends.
#include "barcode/readerprotocol.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<uint32_t> formatsHeld()
{
    const std::string listed = env("ZELVIN_FAKE_CODES");
    std::vector<uint32_t> out;
    size_t at = 0;
    while (at < listed.size()) {
        const size_t comma = listed.find(',', at);
        out.push_back(uint32_t(std::stoul(listed.substr(at, comma - at))));
        at = comma == std::string::npos ? listed.size() : comma + 1;
    }
    if (out.empty())
        out.push_back(8192);
    return out;
}

bool asksFor(uint32_t requested, uint32_t format)
{
    return requested == 0 || (requested & format) != 0;
}

} // namespace

int main()
{
    const std::string mode = env("ZELVIN_FAKE_READER");
    const std::vector<uint32_t> held = formatsHeld();
    char header[ReaderProtocol::kHeaderSize];
    while (ReaderProtocol::readFully(STDIN_FILENO, header, sizeof header)) {
        const auto request = ReaderProtocol::decodeHeader(std::string_view(header, sizeof header));
        if (!request)
            return 2;
        const char pass = char('0' + int(request->pass));
        const size_t at = mode.find('@');
        const bool deadly
            = at == std::string::npos || asksFor(request->formats, uint32_t(std::stoul(mode.substr(at + 1))));
        // Dies before it has looked at the picture.
        if (mode.substr(0, at).find(pass) != std::string::npos && deadly)
            std::abort();
        struct stat shared = {};
        if (fstat(ReaderProtocol::kPictureFd, &shared) != 0
            || size_t(shared.st_size) < size_t(request->stride) * size_t(request->height))
            return 2;
        std::vector<ReaderProtocol::Code> codes;
        for (int32_t k = 0; k < int32_t(held.size()); ++k) {
            const uint32_t format = held[size_t(k)];
            if (!asksFor(request->formats, format))
                continue;
            ReaderProtocol::Code code;
            code.valid = true;
            code.format = int32_t(format);
            code.text = std::string("pass ") + pass;
            code.points = {{1 + 10 * k, 2}, {3 + 10 * k, 4}};
            codes.push_back(code);
            if (request->pass == ReaderProtocol::Pass::SingleCode)
                break;
        }
        std::string answer = ReaderProtocol::encodeAnswerFrame(codes);
        if (mode == "cut") {
            ReaderProtocol::writeFully(STDOUT_FILENO, answer.data(), answer.size() / 2);
            return 0;
        }
        if (!ReaderProtocol::writeFully(STDOUT_FILENO, answer.data(), answer.size()))
            return 3;
    }
    return 0;
}
