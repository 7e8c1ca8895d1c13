#pragma once

class ZelvinOCR;

// The start-up sequence, shared by the program and the tests.
namespace Startup {

// Everything before the first window: file types, version data, the style,
// the image library's safe set-up.
void _EarlyStartup(ZelvinOCR& app, const char* argv0);
void _InitFileTypes();
void _NewAppInstance(ZelvinOCR& app);

// Creates and opens the main window (which loads the command-line file).
void _MakeDefaultView();

// The whole run: start-up, then the event loop; returns the exit code.
int _Main(ZelvinOCR& app, const char* argv0);

} // namespace Startup
