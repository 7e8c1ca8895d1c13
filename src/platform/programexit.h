#pragma once
#include <optional>

// Ending the program: File > Exit, closing the main window, a termination
// signal. The event loop ends with the code. The loop forgets a request made
// before it starts (while start-up still loads a picture, say), so start-up
// collects it and makes it again once the loop runs.
namespace ProgramExit {

void request(int code = 0);

// Makes again a request held back while a command's work ran.
void renew();

// The code of a request made since the last call; nothing when none was made.
std::optional<int> takeRequest();

} // namespace ProgramExit
