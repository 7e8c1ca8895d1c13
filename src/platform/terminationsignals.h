#pragma once

// SIGTERM, SIGINT and SIGHUP end the program through its event loop, as a
// quit does, so that everything removed at exit (the private temporary
// folder, the OCR engines) is removed. A signal the program was started with
// ignored (nohup, a background job) stays ignored.
namespace TerminationSignals {

// Call once, after the application object exists.
void install();

// True once such a signal has reached the event loop; a signal that arrives
// while start-up still runs must keep the event loop from starting.
bool received();

} // namespace TerminationSignals
