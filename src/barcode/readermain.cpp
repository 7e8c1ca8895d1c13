// The barcode reader program: one grey picture on standard input, its codes
// on standard output (see readerprotocol.h). The program starts it for each
// read, so a library abort ends only this process.
#include "barcode/readerprotocol.h"
#include "barcode/zxingdecode.h"

#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

bool readAll(void* into, size_t size)
{
    return std::fread(into, 1, size, stdin) == size;
}

} // namespace

int main()
{
    // The library allocates and frees picture-sized buffers many times over;
    // kept in the heap, each one after the first is reused instead of being
    // mapped and faulted in afresh.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    char header[ReaderProtocol::kHeaderSize];
    if (!readAll(header, sizeof header))
        return 2;
    const auto request = ReaderProtocol::decodeHeader(std::string_view(header, sizeof header));
    if (!request)
        return 2;
    std::vector<uint8_t> grey(size_t(request->stride) * size_t(request->height));
    if (!readAll(grey.data(), grey.size()))
        return 2;
    const std::string answer = ReaderProtocol::encodeAnswer(
        ZXingDecode::read(grey.data(), request->width, request->height, request->stride, request->pass,
                          request->formats));
    if (std::fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() || std::fflush(stdout) != 0)
        return 3;
    return 0;
}
