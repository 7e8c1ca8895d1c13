/*
 * Turns requests and answers into bytes and back, and moves whole blocks of bytes over a
 * descriptor. Each encoder appends its fields in a fixed order and the matching decoder takes them
 * in that same order, so a field added or moved on one side must change on the other too. Decoding
 * goes through a Cursor that refuses to step past the end, and the first refusal makes the whole
 * result nothing. The codecs keep no state between calls.
 */
#include "barcode/readerprotocol.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace ReaderProtocol {
namespace {

void put32(std::string& out, uint32_t v)
{
    char b[4];
    std::memcpy(b, &v, 4);
    out.append(b, 4);
}

void putString(std::string& out, const std::string& s)
{
    put32(out, uint32_t(s.size()));
    out.append(s);
}

// Walks over the bytes without copying them, so they must outlive it. m_at never passes
// m_bytes.size(): the subtractions cannot wrap and substr cannot throw. A failed takeString may
// already have consumed its length, so callers give up at the first failure.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : m_bytes(bytes) { }
    bool take32(uint32_t& v)
    {
        if (m_bytes.size() - m_at < 4)
            return false;
        std::memcpy(&v, m_bytes.data() + m_at, 4);
        m_at += 4;
        return true;
    }
    bool takeByte(uint8_t& v)
    {
        if (m_at >= m_bytes.size())
            return false;
        v = uint8_t(m_bytes[m_at++]);
        return true;
    }
    bool takeString(std::string& s)
    {
        uint32_t n = 0;
        // Compares n with what is left instead of adding it to m_at, so no length, however large,
        // can wrap the sum.
        if (!take32(n) || m_bytes.size() - m_at < n)
            return false;
        s.assign(m_bytes.data() + m_at, n);
        m_at += n;
        return true;
    }
    bool takeMark(std::string_view mark)
    {
        if (m_bytes.substr(m_at, mark.size()) != mark)
            return false;
        m_at += mark.size();
        return true;
    }
    bool atEnd() const { return m_at == m_bytes.size(); }
    size_t left() const { return m_bytes.size() - m_at; }

private:
    std::string_view m_bytes;
    size_t m_at = 0;
};

} // namespace

std::string encodeHeader(const RequestHeader& header)
{
    std::string out(kMagic);
    put32(out, uint32_t(header.pass));
    put32(out, uint32_t(header.width));
    put32(out, uint32_t(header.height));
    put32(out, uint32_t(header.stride));
    put32(out, header.formats);
    return out;
}

std::optional<RequestHeader> decodeHeader(std::string_view bytes)
{
    Cursor in(bytes);
    uint32_t pass = 0, width = 0, height = 0, stride = 0, formats = 0;
    if (!in.takeMark(kMagic) || !in.take32(pass) || !in.take32(width) || !in.take32(height) || !in.take32(stride)
        || !in.take32(formats))
        return std::nullopt;
    if (pass > uint32_t(Pass::SingleCode) || (formats & ~kEveryFormat) != 0)
        return std::nullopt;
    // The values are still unsigned here: a width of -1 arrives as 4294967295 and fails the upper
    // limit. The largest size let through is 32767 rows of 131068 bytes, 4294705156 in all, too
    // much for a signed 32-bit product.
    if (width < 1 || height < 1 || width > 32767 || height > 32767 || stride < width || stride > 4 * 32767u)
        return std::nullopt;
    return RequestHeader{Pass(pass), int32_t(width), int32_t(height), int32_t(stride), formats};
}

std::string encodeAnswer(const std::vector<Code>& codes)
{
    std::string out(kMagic);
    put32(out, uint32_t(codes.size()));
    for (const Code& code : codes) {
        out.push_back(code.valid ? 1 : 0);
        put32(out, uint32_t(code.format));
        putString(out, code.text);
        putString(out, code.error);
        put32(out, uint32_t(code.points.size()));
        for (const auto& [x, y] : code.points) {
            put32(out, uint32_t(x));
            put32(out, uint32_t(y));
        }
    }
    out.append(kEnd);
    return out;
}

std::string encodeAnswerFrame(const std::vector<Code>& codes)
{
    // Encoded first because its length goes in front. With no codes the answer is 12 bytes (mark,
    // count, end mark) and the frame 16.
    const std::string answer = encodeAnswer(codes);
    std::string out;
    out.reserve(4 + answer.size());
    put32(out, uint32_t(answer.size()));
    out.append(answer);
    return out;
}

std::optional<std::vector<Code>> decodeAnswer(std::string_view bytes)
{
    Cursor in(bytes);
    uint32_t count = 0;
    if (!in.takeMark(kMagic) || !in.take32(count))
        return std::nullopt;
    std::vector<Code> codes;
    // The count needs no limit of its own: a code takes at least 17 bytes, so a count that is too
    // large runs out of input and fails.
    for (uint32_t i = 0; i < count; ++i) {
        Code code;
        uint8_t valid = 0;
        if (!in.takeByte(valid) || valid > 1)
            return std::nullopt;
        code.valid = valid == 1;
        uint32_t format = 0, points = 0;
        if (!in.take32(format) || !in.takeString(code.text) || !in.takeString(code.error) || !in.take32(points))
            return std::nullopt;
        code.format = int32_t(format);
        // A point takes 8 bytes: with 20 left, 2 points pass and 3 are refused. This is why the
        // loop below need not check take32.
        if (points > in.left() / 8)
            return std::nullopt;
        for (uint32_t p = 0; p < points; ++p) {
            uint32_t x = 0, y = 0;
            in.take32(x);
            in.take32(y);
            code.points.emplace_back(int32_t(x), int32_t(y));
        }
        codes.push_back(std::move(code));
    }
    if (!in.takeMark(kEnd) || !in.atEnd())
        return std::nullopt;
    return codes;
}

namespace {

// Both ways go on after a signal or a short transfer, and fail at the
// stream's end.
template <typename Byte, typename Transfer>
bool wholly(int fd, Byte* at, size_t size, Transfer transfer)
{
    while (size > 0) {
        const ssize_t n = transfer(fd, at, size);
        // Nothing was moved, so the same call is made again with at and size unchanged. errno
        // counts only when n is negative.
        if (n < 0 && errno == EINTR)
            continue;
        // Part of the block may already have been moved by now. A descriptor must be blocking,
        // since EAGAIN ends here as a failure.
        if (n <= 0)
            return false;
        at += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

bool readFully(int fd, void* into, size_t size)
{
    return wholly(fd, static_cast<char*>(into), size, ::read);
}

bool writeFully(int fd, const void* from, size_t size)
{
    return wholly(fd, static_cast<const char*>(from), size, ::write);
}

} // namespace ReaderProtocol
