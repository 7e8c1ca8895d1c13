/*
 * Runs an operation on a picture through throughMagick while a scoped guard holds the library to
 * kThreads, with a test hook called just before the operation.
 */
#include "platform/magick/magickpreview.h"

#include "platform/magick/magickroute.h"

#include <Magick++.h>

namespace MagickPreview {

namespace {

std::function<void()>& failure()
{
    static std::function<void()> f;
    return f;
}

// The library's thread limit for as long as it lives.
class ThreadLimit {
public:
    // The old limit is read in the initialiser, before the body overwrites it.
    explicit ThreadLimit(int threads)
        : m_previous(MagickLib::GetMagickResourceLimit(MagickLib::ThreadsResource))
    {
        MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, threads);
    }
    ~ThreadLimit() { MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, m_previous); }
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;

private:
    MagickLib::magick_int64_t m_previous;
};

} // namespace

QImage run(const QImage& picture, const std::function<void(Magick::Image&)>& operations)
{
    // A named object, so the limit holds until the result is converted back.
    const ThreadLimit limit(kThreads);
    return throughMagick(picture, [&](Magick::Image& image) {
        // Called inside the lambda, so a throw unwinds with the picture already in the library.
        if (failure())
            failure()();
        operations(image);
    });
}

void setFailureForTest(std::function<void()> f)
{
    failure() = std::move(f);
}

} // namespace MagickPreview
