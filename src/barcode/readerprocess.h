#pragma once
#include "barcode/readerprotocol.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The reader program kept running from pass to pass, and the memory it
// shares with this process. A new process for each pass would cost more
// than the library on a small picture. Not thread-safe: one user at a time.
//
//     uint8_t* room = process.pictureRoom(stride * height); // write the grey picture there
//     const auto codes = process.run(program, header);      // as many passes as needed
class ReaderProcess {
public:
    ReaderProcess() = default;
    // Ends the reader: it never outlives this process's own end.
    ~ReaderProcess();
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    // Room for a picture of exactly bytes in the shared memory, mapped here;
    // nullptr when none can be had. Valid until the next call or
    // releasePicture(). The room and its pages stay from read to read while
    // the size does, in both processes: on a virtual machine a page mapped
    // afresh costs tens of microseconds, more than the library's whole work
    // on a small picture.
    uint8_t* pictureRoom(size_t bytes);
    // Gives the room's memory back.
    void releasePicture();

    // One pass over the picture in the room (header: its size, the pass and
    // the formats). A reader is started when none runs, when the one that
    // ran has ended meanwhile (that is no failed pass), or when another
    // program is asked for. Nothing, logged, when the reader did not start,
    // died, or gave no whole answer; a new one starts at the next pass.
    std::optional<std::vector<ReaderProtocol::Code>> run(const QString& program,
                                                         const ReaderProtocol::RequestHeader& header);

    // Ends the reader now, if one runs.
    void end();
    // The reader's process id; 0 when none runs.
    pid_t processId() const { return m_pid > 0 ? m_pid : 0; }

private:
    bool start(const QString& program);
    bool hasEnded();
    // The reader's end after a pass it did not answer: its exit status, and
    // what it said on its error output, logged.
    void reportEnd(const ReaderProtocol::RequestHeader& header);
    // Takes what the reader has written on its error output so far.
    void drainErrors();
    void closeChannels();

    int m_memory = -1;
    uint8_t* m_room = nullptr;
    size_t m_mapped = 0;

    pid_t m_pid = -1;
    QString m_program;
    int m_channel = -1; // requests out, answers in
    int m_errors = -1;  // the reader's error output
    std::string m_errorText;
};
