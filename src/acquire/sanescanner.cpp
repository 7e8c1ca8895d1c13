// The one crossing between the program and libsane. Every call into it runs
// while a TerminationSignals::Kept lives: the backends' reader threads reset
// signal dispositions for the whole process.
#include "acquire/saneoptions.h"
#include "acquire/scanframes.h"
#include "acquire/scanner.h"

#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/terminationsignals.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The status text comes in the locale's encoding, so it is decoded as local 8-bit.
[[noreturn]] void failed(SANE_Status status)
{
    throw UserError(QStringLiteral("Scanning failed: ") + QString::fromLocal8Bit(sane_strstatus(status)));
}

// A frame format outside these five becomes Unknown, which ScanFrames::check() turns down before
// any of the frame is read. A line count of -1 passes through unchanged and means the length is
// not known.
ScanFrames::Params paramsOf(const SANE_Parameters& p)
{
    ScanFrames::Params params;
    switch (p.format) {
    case SANE_FRAME_GRAY: params.format = ScanFrames::Format::Gray; break;
    case SANE_FRAME_RGB: params.format = ScanFrames::Format::Rgb; break;
    case SANE_FRAME_RED: params.format = ScanFrames::Format::Red; break;
    case SANE_FRAME_GREEN: params.format = ScanFrames::Format::Green; break;
    case SANE_FRAME_BLUE: params.format = ScanFrames::Format::Blue; break;
    default: params.format = ScanFrames::Format::Unknown; break;
    }
    params.lastFrame = p.last_frame == SANE_TRUE;
    params.bytesPerLine = p.bytes_per_line;
    params.pixelsPerLine = p.pixels_per_line;
    params.lines = p.lines;
    params.depth = p.depth;
    return params;
}

// Holds the device handle twice. m_open stays set between calls, so a device keeps its settings;
// m_handle is set only during acquire() and is the one cancel() uses. m_mutex guards just m_handle
// and m_cancelled, so calls other than cancel() must not overlap.
class SaneScanner : public Scanner {
public:
    ~SaneScanner() override
    {
        // After a failed or missing start() there is nothing to shut down. Otherwise the device is
        // closed first, as its handle is no longer valid after sane_exit().
        if (m_started) {
            const TerminationSignals::Kept kept;
            closeDevice();
            sane_exit();
        }
    }

    std::optional<QString> start() override
    {
        // Backends hand data over through pipes of their own reader threads;
        // a cancelled or failed scan closes the reading end while the reader
        // may still write. That must fail the write (SIGPIPE ignored, as Kept
        // keeps it), not end the program.
        const TerminationSignals::Kept kept;
        SANE_Int version = 0;
        // With no authorization callback, a backend has no way to ask for a user name or password.
        const SANE_Status status = sane_init(&version, nullptr);
        if (status != SANE_STATUS_GOOD) {
            qCWarning(lcAcquire) << "the scanner layer did not start:" << sane_strstatus(status);
            return QString::fromLocal8Bit(sane_strstatus(status));
        }
        m_started = true;
        return std::nullopt;
    }

    QList<ScanDevice> devices() override
    {
        const TerminationSignals::Kept kept;
        const SANE_Device** list = nullptr;
        // SANE_FALSE asks for network devices as well as local ones. The list belongs to libsane
        // and lasts only until the next such call or sane_exit(), so its strings are copied below.
        const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
        if (status != SANE_STATUS_GOOD)
            failed(status);
        QList<ScanDevice> devices;
        for (int i = 0; list && list[i]; ++i) {
            const SANE_Device* d = list[i];
            QStringList words;
            // Empty parts are skipped so that no double space appears: "Noname", "frontend-tester"
            // and "virtual device" give "Noname frontend-tester virtual device".
            for (const char* part : {d->vendor, d->model, d->type})
                if (part && *part)
                    words << QString::fromLocal8Bit(part);
            devices.append({QString::fromLocal8Bit(d->name), words.join(u' ')});
        }
        return devices;
    }

    QList<ScanSetting> settings(const QString& device) override
    {
        const TerminationSignals::Kept kept;
        open(device);
        // m_options has a value here, since open() either fills it along with the handle or
        // throws.
        return m_options->settings();
    }

    QList<ScanSetting> change(const QString& device, const QString& name, const QVariant& value) override
    {
        const TerminationSignals::Kept kept;
        open(device);
        m_options->set(name, value);
        return m_options->settings();
    }

    QImage acquire(const QString& device, const Progress& progress) override
    {
        // Outlives the Ender below: the reader threads have ended when it ends.
        const TerminationSignals::Kept kept;
        {
            // Cleared before the device is opened, so a cancel() during a slow open is remembered
            // and ends the scan at the first test after sane_start().
            const std::lock_guard lock(m_mutex);
            m_cancelled = false;
        }
        SANE_Handle h = open(device);
        {
            // From here on cancel() can reach the device itself; until now it could only set the
            // flag.
            const std::lock_guard lock(m_mutex);
            m_handle = h;
        }
        // Every scan ends with sane_cancel; the device stays open with its settings.
        struct Ender {
            SaneScanner* self;
            SANE_Handle h;
            ~Ender()
            {
                {
                    const std::lock_guard lock(self->m_mutex);
                    self->m_handle = nullptr;
                }
                sane_cancel(h);
            }
        } ender{this, h};

        SANE_Status status;
        ScanFrames::Assembler assembler;
        // One frame, or three for a three-pass scanner.
        for (int frame = 0; frame < 3; ++frame) {
            status = sane_start(h);
            // Repeated after calls in which reader threads may have reset the dispositions since
            // Kept was made.
            TerminationSignals::reassert();
            // The flag is tested besides the status, as a backend may answer a cancel with some
            // other error; the user then gets a null picture and no message.
            if (status == SANE_STATUS_CANCELLED || cancelled())
                return QImage();
            if (status != SANE_STATUS_GOOD)
                failed(status);
            // SANE guarantees exact parameters only after sane_start(), and the format differs
            // from pass to pass, so they are read for each frame.
            SANE_Parameters p;
            status = sane_get_parameters(h, &p);
            if (status != SANE_STATUS_GOOD)
                failed(status);
            const ScanFrames::Params params = paramsOf(p);
            // Must come before readFrame(), which sizes its limit from these numbers and divides
            // by bytesPerLine.
            if (const std::optional<QString> reason = ScanFrames::check(params))
                throw UserError(ScanFrames::unusableMessage(*reason));
            std::optional<QByteArray> data = readFrame(h, params, progress);
            if (!data)
                return QImage();
            assembler.addFrame(params, *data);
            // A frame marked as last ends the loop even if colours are missing; result() then
            // throws.
            if (assembler.complete() || params.lastFrame)
                break;
        }
        return assembler.result();
    }

    void cancel() override
    {
        // Held during sane_cancel() too, so that acquire() cannot end the scan and go on to
        // release the handle meanwhile.
        const std::lock_guard lock(m_mutex);
        m_cancelled = true;
        if (m_handle) {
            sane_cancel(m_handle);
            TerminationSignals::reassert();
        }
    }

private:
    // The device's handle, opened on first use and kept for the next calls;
    // another device closes it first.
    SANE_Handle open(const QString& device)
    {
        if (m_open && m_openName == device)
            return m_open;
        // The old device goes before the new one is tried. If sane_open() then fails, no device is
        // open and the next call starts afresh.
        closeDevice();
        SANE_Handle h = nullptr;
        const QByteArray name = device.toLocal8Bit();
        const SANE_Status status = sane_open(name.constData(), &h);
        if (status != SANE_STATUS_GOOD)
            failed(status);
        m_open = h;
        m_openName = device;
        // Bound to this handle, so it is made anew with each open.
        m_options.emplace(SaneOptions::of(h));
        return h;
    }

    void closeDevice()
    {
        if (!m_open)
            return;
        // The options make their calls on the handle, so they go before it is closed.
        m_options.reset();
        sane_close(m_open);
        m_open = nullptr;
        m_openName.clear();
    }

    bool cancelled()
    {
        const std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

    // The frame's bytes up to its end; nothing when the scan was cancelled.
    std::optional<QByteArray> readFrame(SANE_Handle h, const ScanFrames::Params& params, const Progress& progress)
    {
        // The limit holds in both cases, while the total for the progress is known only with a
        // line count: 200 lines of 1000 bytes give 200000 for both, an unknown length gives a
        // total of -1.
        const qint64 limit = ScanFrames::byteLimit(params);
        const qint64 total = params.lines > 0 ? limit : -1;
        QByteArray data;
        std::vector<SANE_Byte> buffer(256 * 1024);
        for (;;) {
            SANE_Int length = 0;
            const SANE_Status status = sane_read(h, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
            TerminationSignals::reassert();
            // Tested before the cancel flag, so a frame that has fully arrived is kept even when a
            // cancel comes during the last read.
            if (status == SANE_STATUS_EOF)
                return data;
            if (status == SANE_STATUS_CANCELLED || cancelled())
                return std::nullopt;
            if (status != SANE_STATUS_GOOD)
                failed(status);
            // Tested before appending, so data stays within the limit. With a limit of 1000 and
            // 900 bytes held, a block of 300 adds its first 100 when the line count is known, and
            // is an error when it is not.
            if (data.size() + length > limit) {
                if (params.lines > 0) {
                    // All announced rows are in; what follows belongs to no row.
                    data.append(reinterpret_cast<const char*>(buffer.data()), limit - data.size());
                    return data;
                }
                throw UserError(ScanFrames::unusableMessage(
                    QStringLiteral("the scan goes on past the largest picture the program accepts (%1 rows of %2 pixels).")
                        .arg(limit / params.bytesPerLine)
                        .arg(params.pixelsPerLine)));
            }
            data.append(reinterpret_cast<const char*>(buffer.data()), length);
            if (progress)
                progress(data.size(), total);
        }
    }

    bool m_started = false;
    SANE_Handle m_open = nullptr;
    QString m_openName;
    std::optional<SaneOptions> m_options;
    std::mutex m_mutex;
    SANE_Handle m_handle = nullptr;
    bool m_cancelled = false;
};

} // namespace

// C linkage keeps the name unmangled, as makeSaneScanner() looks it up by that text. The caller
// owns the object.
extern "C" Q_DECL_EXPORT Scanner* zelvinMakeSaneScanner()
{
    return new SaneScanner;
}
