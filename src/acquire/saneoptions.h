#pragma once
#include "acquire/scanner.h"

#include <QHash>
#include <functional>
#include <sane/sane.h>

// The options of an open SANE device that the scan dialog offers (see
// ScanSetting), read from the device's option descriptors and set through
// its control call. No widgets, and the two calls can be a test's own, so
// the handling is tried on option lists no test backend has.
class SaneOptions {
public:
    struct Device {
        std::function<const SANE_Option_Descriptor*(SANE_Int option)> descriptor;
        std::function<SANE_Status(SANE_Int option, SANE_Action action, void* value, SANE_Int* info)> control;
    };
    // libsane's calls for an open handle.
    static Device of(SANE_Handle handle);

    explicit SaneOptions(Device device);

    // The offered settings as they stand, in the order of ScanSettings::names();
    // an option that is missing, inactive, not settable by software or of a
    // kind the dialog cannot show is left out.
    QList<ScanSetting> settings() const;

    // Sets an offered setting: a text to one of the device's values, a
    // number to the nearest value the device takes. Reads the option list
    // again when the device says it changed. Throws UserError ("Scanning
    // failed: ...") when the device refuses, or when the setting is not
    // offered or the text is none of its values.
    void set(const QString& name, const QVariant& value);

private:
    void readOptionList();
    std::optional<ScanSetting> settingOf(SANE_Int option, const SANE_Option_Descriptor& d) const;

    Device m_device;
    QHash<QString, SANE_Int> m_options; // option number by name
};
