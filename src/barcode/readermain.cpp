// The barcode reader program: grey pictures in, their codes out (see
// readerprotocol.h), one request after another until its input ends. The
// program keeps one running, so a library abort ends only this process and
// the next read starts a fresh one.
#include "barcode/readermemory.h"
#include "barcode/readerprotocol.h"
#include "barcode/zxingdecode.h"

#include <csignal>
#include <cstring>
#include <vector>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

// The library reads a picture many times over, down its columns too. Shared
// memory comes in small pages only, and on a large picture the misses of the
// address cache cost more than a copy into the heap, whose pages are huge.
constexpr size_t kCopiedFrom = 4u << 20;

int main()
{
    ReaderMemory::keepFreedBuffers();
    // Gone with the program even while it reads: its input ends only when
    // the read is over.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The shared memory stays mapped from request to request while its size
    // holds: on a virtual machine a page mapped afresh costs tens of
    // microseconds, more than the library's work on a small picture.
    void* map = nullptr;
    size_t mapped = 0;
    char header[ReaderProtocol::kHeaderSize];
    std::vector<uint8_t> own;
    while (ReaderProtocol::readFully(STDIN_FILENO, header, sizeof header)) {
        const auto request = ReaderProtocol::decodeHeader(std::string_view(header, sizeof header));
        if (!request)
            return 2;
        const size_t bytes = size_t(request->stride) * size_t(request->height);
        struct stat shared = {};
        if (fstat(ReaderProtocol::kPictureFd, &shared) != 0 || size_t(shared.st_size) < bytes)
            return 2;
        if (size_t(shared.st_size) != mapped) {
            if (map)
                munmap(map, mapped);
            mapped = size_t(shared.st_size);
            map = mmap(nullptr, mapped, PROT_READ, MAP_SHARED | MAP_POPULATE, ReaderProtocol::kPictureFd, 0);
            if (map == MAP_FAILED)
                return 2;
        }
        const uint8_t* grey = static_cast<const uint8_t*>(map);
        if (bytes >= kCopiedFrom) {
            if (own.size() < bytes)
                own.resize(bytes);
            std::memcpy(own.data(), grey, bytes);
            grey = own.data();
        }
        const std::string answer = ReaderProtocol::encodeAnswerFrame(
            ZXingDecode::read(grey, request->width, request->height, request->stride, request->pass, request->formats));
        if (!ReaderProtocol::writeFully(STDOUT_FILENO, answer.data(), answer.size()))
            return 3;
    }
    return 0;
}
