/*
 * Parses an HTTP/1.x response piece by piece as bytes arrive, without doing any network work
 * itself. feed() collects bytes in a pending buffer and runs a phase machine over it: status line,
 * headers, then a body framed by length, by chunks or by the connection's close. A phase that
 * lacks bytes returns and resumes at the next call, so the input may be split anywhere. The caller
 * reports the connection's close through end(). Once the state is Done or Failed, further input
 * changes nothing.
 */
#include "translate/httpresponse.h"

#include <algorithm>

namespace {

// A chunk-size line or the line end after a chunk: a few hex digits and
// perhaps an extension, never anywhere near this.
constexpr qint64 kChunkLineBytes = 1024;

// Stricter than the number conversions, which accept a sign: "+5" and an empty text are refused.
bool digitsOnly(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

HttpResponse::HttpResponse(Limits limits, bool headRequest)
    : m_limits(limits)
    , m_head(headRequest)
{
}

// The first match wins. A missing header and one with an empty value both come back empty.
QByteArray HttpResponse::header(QByteArrayView name) const
{
    for (const auto& header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

// Drops the partial body, so a failed response cannot pass for a short one. Status and headers
// stay.
HttpResponse::State HttpResponse::fail(Fault fault)
{
    m_state = State::Failed;
    m_fault = fault;
    m_pending = QByteArray();
    m_body = QByteArray();
    return m_state;
}

HttpResponse::State HttpResponse::finish()
{
    m_state = State::Done;
    // Bytes after the response's end are discarded, not kept for a next response.
    m_pending = QByteArray();
    return m_state;
}

// False means either that the line is not complete yet or that it broke the limit; callers return
// m_state, which tells the two apart. The limit includes the line end: with 10, eight characters
// and "\r\n" just fit. A bare "\n" also ends a line.
bool HttpResponse::takeLine(QByteArray& line, qint64 limit, Fault overLimit)
{
    const qsizetype newline = m_pending.indexOf('\n');
    if (newline < 0) {
        // Checked before more arrives: an endless line stops here.
        if (m_pending.size() > limit)
            fail(overLimit);
        return false;
    }
    if (newline + 1 > limit) {
        fail(overLimit);
        return false;
    }
    line = m_pending.left(newline);
    if (line.endsWith('\r'))
        line.chop(1);
    m_pending.remove(0, newline + 1);
    return true;
}

bool HttpResponse::takeBody(qint64 count)
{
    const qint64 n = std::min<qint64>(count, m_pending.size());
    m_body.append(m_pending.constData(), n);
    m_pending.remove(0, n);
    m_left -= n;
    return n > 0;
}

// True lets feed() go on with the next phase; false means that the response has ended, well or
// badly.
bool HttpResponse::headersComplete()
{
    if (m_status >= 100 && m_status < 200) {
        if (m_status == 101) {
            fail(Fault::Malformed); // no upgrade was asked for
            return false;
        }
        // An interim answer: the real one follows, within the same header budget.
        m_phase = Phase::StatusLine;
        // Otherwise the interim answer's headers would be searched along with the final ones.
        m_headers.clear();
        return true;
    }
    return startBody();
}

// Picks how the body's end is found. The order matters: answers without a body first, then
// Transfer-Encoding, which overrides a Content-Length, then the length, and last the connection's
// close.
bool HttpResponse::startBody()
{
    if (m_head || m_status == 204 || m_status == 304) {
        finish();
        return false;
    }
    const QByteArray coding = header("Transfer-Encoding");
    if (!coding.isEmpty()) {
        const QList<QByteArray> codings = coding.split(',');
        // The last coding decides the framing: "gzip, chunked" is read as chunks.
        if (codings.last().trimmed().compare("chunked", Qt::CaseInsensitive) == 0)
            m_phase = Phase::ChunkSize;
        else
            m_phase = Phase::ClosingBody;
        return true;
    }
    QByteArray length;
    for (const auto& header : std::as_const(m_headers)) {
        if (header.first.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        // Repeated lengths must agree, or the body's end is anyone's guess.
        if (!digitsOnly(header.second) || (!length.isNull() && header.second != length)) {
            fail(Fault::Malformed);
            return false;
        }
        length = header.second;
    }
    if (length.isNull()) {
        m_phase = Phase::ClosingBody;
        return true;
    }
    // Eighteen digits fit in 64 bits, so the conversion cannot overflow; longer texts are refused
    // before their value matters.
    if (length.size() > 18 || length.toLongLong() > m_limits.bodyBytes) {
        fail(Fault::BodyTooLarge);
        return false;
    }
    m_left = length.toLongLong();
    if (m_left == 0) {
        finish();
        return false;
    }
    m_phase = Phase::LengthBody;
    return true;
}

HttpResponse::State HttpResponse::feed(QByteArrayView bytes)
{
    if (m_state != State::Reading)
        return m_state;
    m_pending.append(bytes);
    QByteArray line;
    while (m_state == State::Reading) {
        switch (m_phase) {
        case Phase::StatusLine:
        case Phase::Headers:
        case Phase::Trailers: {
            const qsizetype before = m_pending.size();
            if (!takeLine(line, m_limits.headerBytes - m_headerBytes, Fault::HeadersTooLarge))
                return m_state;
            // Counts the line with its end, 17 bytes for "HTTP/1.1 200 OK\r\n". Status lines,
            // headers, skipped blank lines and trailers share this one budget.
            m_headerBytes += before - m_pending.size();
            if (m_phase == Phase::StatusLine) {
                if (line.isEmpty())
                    continue; // blank lines before a status line are tolerated
                const QList<QByteArray> parts = line.split(' ');
                // The reason phrase may be missing, but two spaces before the code give an empty
                // second part and fail.
                if (!line.startsWith("HTTP/1.") || parts.size() < 2 || parts.at(1).size() != 3 ||
                    !digitsOnly(parts.at(1)))
                    return fail(Fault::Malformed);
                m_status = parts.at(1).toInt();
                m_phase = Phase::Headers;
            } else if (m_phase == Phase::Trailers) {
                if (line.isEmpty())
                    return finish(); // trailers themselves are not kept
            } else if (line.isEmpty()) {
                if (!headersComplete())
                    return m_state;
            } else {
                // Splits at the first colon, so a value may hold more of them. A line without a
                // name before a colon is skipped, not treated as a fault.
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    m_headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            break;
        }
        case Phase::LengthBody:
            takeBody(m_left);
            if (m_left == 0)
                return finish();
            return m_state;
        case Phase::ClosingBody:
            // Tested before the append, so the body does not grow past its limit. Nothing in the
            // bytes marks the end here; end() does.
            if (m_body.size() + m_pending.size() > m_limits.bodyBytes)
                return fail(Fault::BodyTooLarge);
            m_body.append(m_pending);
            m_pending.clear();
            return m_state;
        // "5\r\nhello\r\n0\r\n\r\n" runs through size 5, the data, the empty line after it, size 0
        // and an empty trailer line to Done.
        case Phase::ChunkSize: {
            if (!takeLine(line, kChunkLineBytes, Fault::Malformed))
                return m_state;
            const qsizetype extension = line.indexOf(';');
            const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
            bool ok = false;
            // Fifteen hex digits are 60 bits and fit. A longer text leaves -1, reported below as
            // too large, while a failed conversion gives 0 with ok false and is malformed.
            const qint64 size = digits.size() <= 15 ? digits.toLongLong(&ok, 16) : -1;
            if (digits.isEmpty() || (!ok && size != -1) || digits.startsWith('-') || digits.startsWith('+'))
                return fail(Fault::Malformed);
            if (size < 0 || m_body.size() + size > m_limits.bodyBytes)
                return fail(Fault::BodyTooLarge);
            m_left = size;
            m_phase = size == 0 ? Phase::Trailers : Phase::ChunkData;
            break;
        }
        case Phase::ChunkData:
            takeBody(m_left);
            if (m_left > 0)
                return m_state;
            m_phase = Phase::ChunkEnd;
            break;
        case Phase::ChunkEnd:
            if (!takeLine(line, kChunkLineBytes, Fault::Malformed))
                return m_state;
            // Data longer than the announced size shows up here as a line that is not empty.
            if (!line.isEmpty())
                return fail(Fault::Malformed);
            m_phase = Phase::ChunkSize;
            break;
        }
    }
    return m_state;
}

// A close is a proper end only for a body without announced length. In the other phases it is a
// truncation, even between two chunks.
HttpResponse::State HttpResponse::end()
{
    if (m_state != State::Reading)
        return m_state;
    if (m_phase == Phase::ClosingBody)
        return finish();
    return fail(Fault::Truncated);
}
