#pragma once
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// The pure part of a command (pixel work, a decode, a recognition, a codec)
// runs on one worker thread while the GUI thread goes on painting; the call
// returns only when the work has ended, with its result or its exception, so
// the command around it keeps its order. Meanwhile the user's input is
// dropped (a dialog's too), no other command can start (see busy()), a window closed is closed
// once the work has ended and an exit asked for is made then: a document is
// never left half changed. The work must not touch widgets. Called off the
// GUI thread, or with no application, the work runs in place.
namespace BackgroundWork {

// True while the GUI thread waits for a work to end.
bool busy();

void runErased(const std::function<void()>& work);

// Tests watch and hold the works here: watcher runs on the worker before
// each work handed to it (not before one run in place). Empty: none.
void setWatcher(std::function<void()> watcher);

// For a work that must tell the user something: runs step on the GUI thread
// and waits for it. In place when called there. step must not throw.
void onGuiThread(const std::function<void()>& step);

template <typename Work>
auto run(Work&& work) -> std::invoke_result_t<Work&>
{
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
        runErased([&] { work(); });
    } else {
        std::optional<Result> result;
        runErased([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

} // namespace BackgroundWork
