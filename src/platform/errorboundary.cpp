/*
 * Runs a command's body and turns whatever it throws into one line of text and a false result. On
 * failure the text is made first, then logged, then cleanup runs and last the user sees the
 * message.
 */
#include "platform/errorboundary.h"

#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui.h"

#include <exception>
#include <new>

namespace ErrorBoundary {

QString describeCurrentException(const QString& prefix)
{
    try {
        // Rethrows the exception in flight to sort it by type; with none in flight the program
        // would terminate. UserError must precede std::exception, its base.
        throw;
    } catch (const UserError& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return prefix + QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return prefix + QString::fromLocal8Bit(e.what());
    } catch (...) {
        return prefix + QStringLiteral("Unknown error");
    }
}

bool run(const std::function<void()>& body, const QString& prefix,
         const std::function<void()>& cleanup)
{
    QString message;
    try {
        body();
        return true;
    } catch (...) {
        message = describeCurrentException(prefix);
    }
    qCWarning(lcCommand).noquote() << "command failed:" << message;
    if (cleanup)
        cleanup();
    Ui::instance().message(message);
    return false;
}

} // namespace ErrorBoundary
