#include "platform/ownmodule.h"

#include "platform/errors.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>

#include <dlfcn.h>
#include <map>
#include <memory>

namespace OwnModule {
namespace {

QMutex g_mutex;

QString programFolder()
{
    // Tests and benchmarks without an application object still have a program file.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

QFunctionPointer entry(const char* name, const char* symbol)
{
    // A test or benchmark that links a module's code in itself is served from
    // there: loading the module too would give its classes a second copy.
    if (const auto own = reinterpret_cast<QFunctionPointer>(dlsym(RTLD_DEFAULT, symbol)))
        return own;
    QMutexLocker lock(&g_mutex);
    // Destroyed at exit, which leaves the modules loaded (PreventUnloadHint).
    static std::map<QString, std::unique_ptr<QLibrary>> loaded;
    const QString module = QString::fromLatin1(name);
    std::unique_ptr<QLibrary>& library = loaded[module];
    if (!library) {
        const QString file = QDir(programFolder()).filePath(QStringLiteral("lib%1.so").arg(module));
        auto candidate = std::make_unique<QLibrary>(file);
        candidate->setLoadHints(QLibrary::PreventUnloadHint);
        if (!candidate->load()) {
            const QString why = candidate->errorString();
            loaded.erase(module);
            throw UserError(QStringLiteral("The program's module %1 could not be loaded: %2").arg(module, why));
        }
        qCDebug(lcApp) << "loaded module" << file;
        library = std::move(candidate);
    }
    const QFunctionPointer found = library->resolve(symbol);
    if (!found)
        throw UserError(QStringLiteral("The program's module %1 has no entry %2.")
                            .arg(module, QString::fromLatin1(symbol)));
    return found;
}

} // namespace OwnModule
