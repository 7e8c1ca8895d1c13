#include "platform/ownmodule.h"

#include "platform/errors.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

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
    QMutexLocker lock(&g_mutex);
    static QHash<QString, QLibrary*> loaded;
    const QString module = QString::fromLatin1(name);
    QLibrary*& library = loaded[module];
    if (!library) {
        const QString file = QDir(programFolder()).filePath(QStringLiteral("lib%1.so").arg(module));
        auto* candidate = new QLibrary(file);
        candidate->setLoadHints(QLibrary::PreventUnloadHint);
        if (!candidate->load()) {
            const QString why = candidate->errorString();
            delete candidate;
            loaded.remove(module);
            throw UserError(QStringLiteral("The program's module %1 could not be loaded: %2").arg(module, why));
        }
        qCDebug(lcApp) << "loaded module" << file;
        library = candidate;
    }
    const QFunctionPointer found = library->resolve(symbol);
    if (!found)
        throw UserError(QStringLiteral("The program's module %1 has no entry %2.")
                            .arg(module, QString::fromLatin1(symbol)));
    return found;
}

} // namespace OwnModule
