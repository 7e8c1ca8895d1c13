/*
 * Offers a SANE scanner's options as ScanSetting values and writes chosen values back to the
 * device. The constructor maps the names the program knows to the device's option numbers.
 * settings() and set() both go through that map and settingOf(), so set() accepts only what would
 * be listed at that moment. The device is reached through two functions, which of() ties to an
 * open handle; that handle must stay open as long as they are used.
 */
#include "acquire/saneoptions.h"

#include "platform/errors.h"
#include "platform/logging.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void refused(SANE_Status status)
{
    throw UserError(QStringLiteral("Scanning failed: ") + QString::fromLocal8Bit(sane_strstatus(status)));
}

bool isNumber(const SANE_Option_Descriptor& d)
{
    // Sizes are in bytes. Only a single word passes, because the callers read and write one
    // SANE_Word; an option holding an array would overrun it.
    return (d.type == SANE_TYPE_INT || d.type == SANE_TYPE_FIXED) && d.size == sizeof(SANE_Word);
}

double toDouble(const SANE_Option_Descriptor& d, SANE_Word w)
{
    // SANE's fixed type has 16 bits after the point: 1.5 is held as 98304.
    return d.type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

SANE_Word toWord(const SANE_Option_Descriptor& d, double v)
{
    // Whole-number options are rounded, not cut off: 299.6 becomes 300.
    return d.type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lround(v));
}

QString unitOf(SANE_Unit unit)
{
    switch (unit) {
    case SANE_UNIT_DPI: return QStringLiteral("dpi");
    case SANE_UNIT_MM: return QStringLiteral("mm");
    case SANE_UNIT_PIXEL: return QStringLiteral("px");
    default: return QString();
    }
}

} // namespace

SaneOptions::Device SaneOptions::of(SANE_Handle handle)
{
    // Both functions keep a copy of the handle and neither opens nor closes it.
    return {[handle](SANE_Int option) { return sane_get_option_descriptor(handle, option); },
            [handle](SANE_Int option, SANE_Action action, void* value, SANE_Int* info) {
                return sane_control_option(handle, option, action, value, info);
            }};
}

SaneOptions::SaneOptions(Device device)
    : m_device(std::move(device))
{
    readOptionList();
}

void SaneOptions::readOptionList()
{
    // The numbers may have moved since the last reading, so no old entry is kept.
    m_options.clear();
    // Option 0 holds the number of options; a device that cannot say is
    // read up to its first missing descriptor.
    SANE_Int count = 0;
    if (m_device.control(0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD || count <= 0)
        count = 1 << 16;
    // Option 0 is the count itself and is counted too: a count of 5 means options 1 to 4 remain.
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = m_device.descriptor(i);
        if (!d)
            break;
        // Groups are mere headings without a value, and an option without a name could not be
        // looked up.
        if (d->name && *d->name && d->type != SANE_TYPE_GROUP) {
            const QString name = QString::fromLatin1(d->name);
            // If a name occurs twice, the option with the lower number is kept.
            if (ScanSettings::names().contains(name) && !m_options.contains(name))
                m_options.insert(name, i);
        }
    }
}

// Gives nullopt for an option that cannot be offered now: inactive, not settable by software, of a
// kind not handled here, or with a value the device will not tell.
std::optional<ScanSetting> SaneOptions::settingOf(SANE_Int option, const SANE_Option_Descriptor& d) const
{
    if (!SANE_OPTION_IS_ACTIVE(d.cap) || !SANE_OPTION_IS_SETTABLE(d.cap))
        return std::nullopt;
    ScanSetting s;
    s.name = QString::fromLatin1(d.name);
    s.title = QString::fromLocal8Bit(d.title ? d.title : d.name);
    s.unit = unitOf(d.unit);
    if (d.type == SANE_TYPE_STRING) {
        // Text is offered only as a choice from a list, not for free typing.
        if (d.constraint_type != SANE_CONSTRAINT_STRING_LIST || d.size <= 0)
            return std::nullopt;
        // The list ends with a null pointer, not with a count.
        for (const SANE_String_Const* v = d.constraint.string_list; *v; ++v)
            s.choices << QString::fromLocal8Bit(*v);
        // One byte more than the option's size, so the text is terminated even if the device fills
        // all of it.
        std::vector<char> value(static_cast<size_t>(d.size) + 1, '\0');
        if (s.choices.isEmpty() || m_device.control(option, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
            return std::nullopt;
        s.value = QString::fromLocal8Bit(value.data());
        return s;
    }
    if (!isNumber(d))
        return std::nullopt;
    if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        // Element 0 is the number of values that follow: {3, 150, 300, 600} gives 150, 300 and
        // 600.
        for (SANE_Int i = 1; i <= d.constraint.word_list[0]; ++i)
            s.numbers << toDouble(d, d.constraint.word_list[i]);
        if (s.numbers.isEmpty())
            return std::nullopt;
    } else if (d.constraint_type == SANE_CONSTRAINT_RANGE) {
        s.minimum = toDouble(d, d.constraint.range->min);
        s.maximum = toDouble(d, d.constraint.range->max);
        // 0 means the range has no step; set() then only keeps the value within the limits.
        s.step = toDouble(d, d.constraint.range->quant);
        if (s.maximum < s.minimum)
            return std::nullopt;
    } else {
        // A number without a list or a range has no limits to offer, so it is left out.
        return std::nullopt;
    }
    SANE_Word value = 0;
    if (m_device.control(option, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    s.value = toDouble(d, value);
    return s;
}

QList<ScanSetting> SaneOptions::settings() const
{
    QList<ScanSetting> list;
    // The settings come in the order of ScanSettings::names(), whatever order the device has.
    for (const QString& name : ScanSettings::names()) {
        // 0 can stand for "not found", because readOptionList() starts at 1.
        const SANE_Int option = m_options.value(name, 0);
        const SANE_Option_Descriptor* d = option > 0 ? m_device.descriptor(option) : nullptr;
        if (!d)
            continue;
        if (std::optional<ScanSetting> s = settingOf(option, *d))
            list.append(std::move(*s));
    }
    return list;
}

void SaneOptions::set(const QString& name, const QVariant& value)
{
    const SANE_Int option = m_options.value(name, 0);
    const SANE_Option_Descriptor* d = option > 0 ? m_device.descriptor(option) : nullptr;
    // Asked again at each call, since setting one option can make another inactive or change its
    // limits.
    const std::optional<ScanSetting> setting = d ? settingOf(option, *d) : std::nullopt;
    if (!setting)
        refused(SANE_STATUS_UNSUPPORTED);
    SANE_Int info = 0;
    SANE_Status status;
    if (setting->isText()) {
        const QByteArray text = value.toString().toLocal8Bit();
        // The option's size includes the closing zero: "Gray" has 4 bytes and needs a size of at
        // least 5.
        if (!setting->choices.contains(value.toString()) || text.size() >= d->size)
            refused(SANE_STATUS_INVAL);
        // The whole size is passed, filled with zeros, as the device may use all of it; the zeros
        // also end the text.
        std::vector<char> buffer(static_cast<size_t>(d->size), '\0');
        std::memcpy(buffer.data(), text.constData(), static_cast<size_t>(text.size()));
        status = m_device.control(option, SANE_ACTION_SET_VALUE, buffer.data(), &info);
    } else {
        double v = value.toDouble();
        if (!setting->numbers.isEmpty()) {
            double best = setting->numbers.first();
            // Takes the nearest listed value. With 150, 300 and 600, a wish for 400 gives 300; at
            // 450 the two are equally near and the earlier one, 300, stays.
            for (const double n : setting->numbers)
                if (std::abs(n - v) < std::abs(best - v))
                    best = n;
            v = best;
        } else {
            v = std::clamp(v, setting->minimum, setting->maximum);
            // Steps count from the minimum, not from 0. In a range of 50 to 1220 by 100, 1190
            // becomes 1150; 1220 would round to 1250, so the outer min() holds it at 1220.
            if (setting->step > 0)
                v = std::min(setting->maximum,
                             setting->minimum + std::round((v - setting->minimum) / setting->step) * setting->step);
        }
        SANE_Word word = toWord(*d, v);
        status = m_device.control(option, SANE_ACTION_SET_VALUE, &word, &info);
    }
    // The exception leaves before the option list is read again, so after a refusal the map stays
    // as it was.
    if (status != SANE_STATUS_GOOD) {
        qCWarning(lcAcquire) << "the device refused" << name << "=" << value << ":" << sane_strstatus(status);
        refused(status);
    }
    // Other options may have come, gone or moved.
    if (info & SANE_INFO_RELOAD_OPTIONS)
        readOptionList();
}
