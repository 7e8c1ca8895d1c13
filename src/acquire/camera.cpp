/*
 * Holds the one camera system in use and makes Qt's from its module when instance() first finds
 * none. install() swaps in another and hands the earlier one, with its ownership, to the caller.
 */
#include "acquire/camera.h"

#include "platform/ownmodule.h"

namespace {

std::unique_ptr<CameraSystem>& installed()
{
    static std::unique_ptr<CameraSystem> system;
    return system;
}

} // namespace

std::unique_ptr<CameraSystem> makeQtCameraSystem()
{
    return OwnModule::make<CameraSystem>("zelvin-camera", "zelvinMakeQtCameraSystem");
}

CameraSystem& CameraSystem::instance()
{
    // After install() with null, the next call comes through here and makes Qt's system again.
    if (!installed())
        installed() = makeQtCameraSystem();
    return *installed();
}

std::unique_ptr<CameraSystem> CameraSystem::install(std::unique_ptr<CameraSystem> system)
{
    std::unique_ptr<CameraSystem> previous = std::move(installed());
    installed() = std::move(system);
    return previous;
}
