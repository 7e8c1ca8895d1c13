#pragma once
#include "platform/magicksetup.h"

#include <QString>

// GraphicsMagick is set up once so that reading a picture can never fetch a
// URL, start a program, or open any file but the one being read, and so that a
// decompression bomb fails with an error instead of eating memory or disk.
namespace MagickSetup {

// Thread-safe; the first call does the work, with the program's name that
// prepare() kept (none when it did not run).
void initialise();

// While a permit lives, the library may read (or write) exactly that file.
class ReadPermit {
public:
    explicit ReadPermit(const QString& path);
    ~ReadPermit();
    ReadPermit(const ReadPermit&) = delete;
    ReadPermit& operator=(const ReadPermit&) = delete;

private:
    QString m_path;
};

class WritePermit {
public:
    explicit WritePermit(const QString& path);
    ~WritePermit();
    WritePermit(const WritePermit&) = delete;
    WritePermit& operator=(const WritePermit&) = delete;

private:
    QString m_path;
};

// While one lives, the library reads picture headers only, for the size they
// declare: its side and pixel limits are lifted, so that an oversize picture
// still tells its size, while no picture's worth of memory can be taken and a
// reader that starts on the pixels is stopped. The limits are process-wide:
// another library call meanwhile can fail, never take more memory. The limits
// in force before are put back at the end.
class HeaderOnly {
public:
    HeaderOnly();
    ~HeaderOnly();
    HeaderOnly(const HeaderOnly&) = delete;
    HeaderOnly& operator=(const HeaderOnly&) = delete;

private:
    static constexpr int kChanged = 5;
    long long m_previous[kChanged] = {};
};

} // namespace MagickSetup
