#include "platform/imagelibrary.h"

#include "platform/errorboundary.h"
#include "platform/logging.h"
#include "platform/ownmodule.h"

#include <QMutex>

#include <atomic>
#include <memory>
#include <thread>

ImageLibraryError::ImageLibraryError(Kind kind, const std::string& what)
    : std::runtime_error(what)
    , m_kind(kind)
{
}

// Out of line: the class's one home is the program, which the module
// resolves it from.
ImageLibraryError::~ImageLibraryError() = default;

namespace {

struct Loader {
    QMutex mutex; // held for the whole load: whoever comes meanwhile waits for it
    std::unique_ptr<ImageLibrary> library;
    std::atomic<bool> ready = false; // library is set
    QMutex preloadMutex;
    std::thread preload;
};

// Never destroyed: a preload may still run while statics are destroyed.
Loader& loader()
{
    static Loader* state = new Loader;
    return *state;
}

} // namespace

ImageLibrary& ImageLibrary::instance()
{
    Loader& state = loader();
    QMutexLocker lock(&state.mutex);
    if (!state.library) {
        state.library = OwnModule::make<ImageLibrary>(kImageLibraryModule, kMakeImageLibrary);
        state.ready = true;
    }
    return *state.library;
}

void ImageLibrary::preload()
{
    Loader& state = loader();
    QMutexLocker lock(&state.preloadMutex);
    if (state.ready || state.preload.joinable())
        return;
    state.preload = std::thread([] {
        try {
            instance();
        } catch (...) {
            // The first command that needs the library tries again and says why.
            qCWarning(lcApp).noquote() << "the image library could not be loaded ahead:"
                                       << ErrorBoundary::describeCurrentException(QString());
        }
    });
}

void ImageLibrary::awaitPreload()
{
    Loader& state = loader();
    QMutexLocker lock(&state.preloadMutex);
    if (state.preload.joinable())
        state.preload.join();
}
