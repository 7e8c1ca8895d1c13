#include "platform/programexit.h"

#include "platform/backgroundwork.h"

#include <QCoreApplication>
#include <utility>

namespace {
std::optional<int> g_request;
bool g_held = false;
} // namespace

namespace ProgramExit {

void request(int code)
{
    if (!g_request)
        g_request = code;
    // Ending the loops now would leave a command's work running under a
    // program that is going away; the work's end makes the request again.
    g_held = BackgroundWork::busy();
    if (!g_held)
        QCoreApplication::exit(*g_request);
}

void renew()
{
    if (g_held && g_request)
        request(*g_request);
}

std::optional<int> takeRequest()
{
    g_held = false;
    return std::exchange(g_request, std::nullopt);
}

} // namespace ProgramExit
