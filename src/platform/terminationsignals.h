#pragma once
#include <memory>

// SIGTERM, SIGINT and SIGHUP end the program through its event loop, as a
// quit does, so that everything removed at exit (the private temporary
// folder, the OCR engines) is removed. A signal the program was started with
// ignored (nohup, a background job) stays ignored.
namespace TerminationSignals {

// Call once, after the application object exists.
void install();

// Puts back the program's own handling of SIGTERM, SIGINT and SIGHUP (what
// install() set; what there was at the first call when it never ran) and of
// SIGPIPE (ignored: a write to a closed pipe fails instead of ending the
// program) where something else has changed it.
void reassert();

// Some libraries set signal dispositions for the whole process from threads
// of their own: SANE's readers put SIGTERM and SIGPIPE back to their
// defaults, after which a SIGTERM ends the program at once and leaves its
// temporary folder behind. Their calls run while a Kept lives: it reasserts
// the program's handling when it starts, every 20 ms meanwhile (a reader
// starts and ends while the caller waits) and when it ends.
class Kept {
public:
    Kept();
    ~Kept();
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace TerminationSignals
