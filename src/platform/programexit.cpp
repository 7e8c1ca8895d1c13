#include "platform/programexit.h"

#include <QCoreApplication>
#include <utility>

namespace {
std::optional<int> g_request;
} // namespace

namespace ProgramExit {

void request(int code)
{
    if (!g_request)
        g_request = code;
    QCoreApplication::exit(*g_request);
}

std::optional<int> takeRequest()
{
    return std::exchange(g_request, std::nullopt);
}

} // namespace ProgramExit
