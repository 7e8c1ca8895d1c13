#pragma once

// SIGTERM, SIGINT and SIGHUP end the program through its event loop, as a
// quit does, so that everything removed at exit (the private temporary
// folder, the OCR engines) is removed. A signal the program was started with
// ignored (nohup, a background job) stays ignored.
namespace TerminationSignals {

// Call once, after the application object exists.
void install();

} // namespace TerminationSignals
