#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

// Reads one HTTP/1.x response from the bytes of a connection as they come,
// free of sockets, and refuses to hold more than its limits: the status line
// and headers together, and the body once decoded. A server that never ends
// a line or a header block is stopped at the header limit, not by memory.
class HttpResponse {
public:
    struct Limits {
        qint64 headerBytes = 64 * 1024; // status line, headers and trailers, line ends included
        qint64 bodyBytes = 8 * 1024 * 1024;
    };
    enum class State { Reading, Done, Failed };
    enum class Fault {
        None,
        Malformed,        // not HTTP/1.x, or a length or chunk that cannot be read
        HeadersTooLarge,  // past Limits::headerBytes before the blank line
        BodyTooLarge,     // past Limits::bodyBytes, announced or received
        Truncated,        // the connection ended before the response did
    };

    // headRequest: the answer to HEAD has no body, whatever its headers say.
    explicit HttpResponse(Limits limits, bool headRequest = false);

    // Takes the next bytes of the connection; the state after them. Bytes
    // after a finished response are ignored.
    State feed(QByteArrayView bytes);
    // The connection has ended: a body read up to the close is whole now.
    State end();

    State state() const { return m_state; }
    Fault fault() const { return m_fault; }
    // Valid once the headers are in: "HTTP/1.1 200 OK" gives 200. Interim
    // 1xx answers are skipped.
    int status() const { return m_status; }
    // In the order received; names as sent.
    const QList<QPair<QByteArray, QByteArray>>& headers() const { return m_headers; }
    // The value of the first header of that name, any letter case; empty when absent.
    QByteArray header(QByteArrayView name) const;
    // The body with any chunked framing removed.
    const QByteArray& body() const { return m_body; }

private:
    enum class Phase { StatusLine, Headers, LengthBody, ClosingBody, ChunkSize, ChunkData, ChunkEnd, Trailers };

    bool takeLine(QByteArray& line, qint64 limit, Fault overLimit);
    bool headersComplete();
    bool startBody();
    bool takeBody(qint64 count);
    State fail(Fault fault);
    State finish();

    Limits m_limits;
    bool m_head = false;
    State m_state = State::Reading;
    Fault m_fault = Fault::None;
    Phase m_phase = Phase::StatusLine;
    QByteArray m_pending;     // bytes not yet taken, at most one line's worth past a limit
    qint64 m_headerBytes = 0; // header-block bytes taken so far
    qint64 m_left = 0;        // bytes left in the body or the current chunk
    int m_status = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
};
