/*
 * Chooses which scanner layer to build and holds the rules for its settings: which values fit,
 * which resolutions to list and what to preset. A process-wide factory decides the layer, with the
 * loaded module as the fallback. The setting rules work on plain ScanSetting data and compare
 * numbers with a small tolerance, so rounding errors do not decide.
 */
#include "acquire/scanner.h"

#include "platform/ownmodule.h"

#include <algorithm>
#include <cmath>

namespace {

Scanner::Factory& factory()
{
    // Made on first use, so it is ready even for a call during static initialization. It has no
    // lock.
    static Scanner::Factory f;
    return f;
}

} // namespace

std::unique_ptr<Scanner> Scanner::create()
{
    return factory() ? factory()() : makeSaneScanner();
}

std::unique_ptr<Scanner> makeSaneScanner()
{
    return OwnModule::make<Scanner>("zelvin-scanner", "zelvinMakeSaneScanner");
}

Scanner::Factory Scanner::setFactory(Factory f)
{
    Factory previous = std::move(factory());
    factory() = std::move(f);
    return previous;
}

QList<ScanSetting> Scanner::settings(const QString&)
{
    return {};
}

QList<ScanSetting> Scanner::change(const QString& device, const QString&, const QVariant&)
{
    // Goes to the overriding settings() of a layer that has one.
    return settings(device);
}

namespace ScanSettings {

namespace {

bool same(double a, double b)
{
    // Relative to b, but at least 1e-6: at 300 a difference of up to 0.0003 counts as equal.
    return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b));
}

bool onGrid(const ScanSetting& s, double v)
{
    if (v < s.minimum - 1e-9 || v > s.maximum + 1e-9)
        return false;
    if (s.step <= 0)
        return true;
    // The grid starts at the minimum, not at 0: from 50 in steps of 25, 300 is 10 steps and fits,
    // while 310 is 10.4 and does not.
    const double steps = (v - s.minimum) / s.step;
    return same(steps, std::round(steps));
}

} // namespace

const QStringList& names()
{
    static const QStringList list = {QStringLiteral("source"), QStringLiteral("mode"), QStringLiteral("resolution"),
                                     QStringLiteral("tl-x"),   QStringLiteral("tl-y"), QStringLiteral("br-x"),
                                     QStringLiteral("br-y")};
    return list;
}

bool accepts(const ScanSetting& s, const QVariant& value)
{
    if (s.isText())
        return value.typeId() == QMetaType::QString && s.choices.contains(value.toString());
    bool ok = false;
    const double v = value.toDouble(&ok);
    // The text "300" would convert to a number, so strings are turned down by type.
    if (!ok || value.typeId() == QMetaType::QString)
        return false;
    if (!s.numbers.isEmpty())
        return std::any_of(s.numbers.begin(), s.numbers.end(), [v](double n) { return same(n, v); });
    return onGrid(s, v);
}

QList<double> resolutionRows(const ScanSetting& s)
{
    QList<double> rows = s.numbers;
    if (rows.isEmpty()) {
        static const double usual[] = {50, 75, 100, 150, 200, 300, 400, 600, 1200, 2400, 4800, 9600};
        for (const double v : usual)
            if (onGrid(s, v))
                rows.append(v);
        if (rows.isEmpty())
            rows = {s.minimum, s.maximum};
    }
    bool ok = false;
    const double current = s.value.toDouble(&ok);
    // The current value may lie between the usual ones, so it is added before sorting; unique()
    // then drops only neighbours and needs the sorted order.
    if (ok)
        rows.append(current);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end(), [](double a, double b) { return same(a, b); }), rows.end());
    return rows;
}

std::optional<QVariant> startChoice(const ScanSetting& s, const QHash<QString, QVariant>& remembered)
{
    QVariant wanted;
    if (remembered.contains(s.name))
        wanted = remembered.value(s.name);
    else if (s.name == QLatin1String("mode"))
        wanted = QStringLiteral("Color");
    else if (s.name == QLatin1String("resolution"))
        wanted = 300.0;
    else
        return std::nullopt;
    // A remembered value the device does not take leads to no preset at all; the defaults above
    // are not tried in its place.
    if (!accepts(s, wanted))
        return std::nullopt;
    if (s.isText() ? s.value.toString() == wanted.toString() : same(s.value.toDouble(), wanted.toDouble()))
        return std::nullopt;
    return wanted;
}

} // namespace ScanSettings
