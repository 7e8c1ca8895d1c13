// A device's source, mode, resolution and scan area read from SANE option
// descriptors and set through the control call, on option lists of our own:
// devices the test backend cannot play (no mode, a list of resolutions, an
// option list that changes with the mode).
#include "acquire/saneoptions.h"
#include "errorof.h"
#include "platform/errors.h"

#include <QtTest>
#include <map>
#include <string>
#include <vector>

// Lets a ScanSetting travel inside a QVariant, which is how addColumn and QFETCH hand the rows of
// the _data slots to the tests. The macro specialises a template, so it stands at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(ScanSetting)

namespace {

// A fake device: descriptors and word or text values, option 0 the count.
class FakeDevice {
public:
    // One option with its current value: text holds it for string options, word for all others.
    // Copying an Option copies the pointers in d, not the name or constraint they point at, so
    // those must outlive every copy.
    struct Option {
        SANE_Option_Descriptor d{};
        SANE_Word word = 0;
        std::string text;
    };

    // Appends an option, whose number is then its place in the vector plus one. The name is kept
    // as a pointer, so callers pass literals. The zeroed descriptor means no constraint; callers
    // add one through last() straight afterwards.
    void add(const char* name, SANE_Value_Type type, SANE_Unit unit, SANE_Word word = 0, const char* text = "")
    {
        Option o;
        o.d.name = name;
        o.d.title = name;
        o.d.type = type;
        o.d.unit = unit;
        // For strings the size counts the terminator too, so a value here can have at most 31
        // characters.
        o.d.size = type == SANE_TYPE_STRING ? 32 : sizeof(SANE_Word);
        // Settable and readable by software, and active, until a caller adds SANE_CAP_INACTIVE.
        o.d.cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
        o.word = word;
        o.text = text;
        options.push_back(o);
    }
    // Needs at least one option. The reference holds only until the next add(), which may move the
    // vector's contents.
    Option& last() { return options.back(); }
    // The first option of that name, or nullptr. The pointer goes stale when the option list
    // changes, so tests look the option up again each time.
    Option* named(const char* name)
    {
        for (Option& o : options)
            if (o.d.name && std::strcmp(o.d.name, name) == 0)
                return &o;
        return nullptr;
    }

    // The two calls SaneOptions works through: one fetches a descriptor, the other reads or sets a
    // value. Both capture this, so the fake must stay in place and outlive the SaneOptions built
    // on it.
    SaneOptions::Device device()
    {
        return {[this](SANE_Int i) -> const SANE_Option_Descriptor* {
                    // Option n sits at index n - 1, because option 0 is not stored. The pointer
                    // leads into the vector, so a descriptor fetched before the list changed must
                    // not be used after it.
                    return i >= 1 && i <= SANE_Int(options.size()) ? &options[size_t(i) - 1].d : nullptr;
                },
                [this](SANE_Int i, SANE_Action action, void* value, SANE_Int* info) {
                    // Cleared on each call, so a reload flag can only come from the set that
                    // caused it. The caller may pass null.
                    if (info)
                        *info = 0;
                    // The count includes option 0 itself: the eight options of deviceWithoutMode
                    // give 9.
                    if (i == 0 && action == SANE_ACTION_GET_VALUE) {
                        *static_cast<SANE_Int*>(value) = SANE_Int(options.size()) + 1;
                        return SANE_STATUS_GOOD;
                    }
                    if (i < 1 || i > SANE_Int(options.size()))
                        return SANE_STATUS_INVAL;
                    Option& o = options[size_t(i) - 1];
                    if (action == SANE_ACTION_GET_VALUE) {
                        if (o.d.type == SANE_TYPE_STRING)
                            std::strcpy(static_cast<char*>(value), o.text.c_str());
                        else
                            *static_cast<SANE_Word*>(value) = o.word;
                        return SANE_STATUS_GOOD;
                    }
                    // Comes before anything is stored or recorded, so a refused set leaves both
                    // the value and sets as they were.
                    if (action != SANE_ACTION_SET_VALUE || refuse)
                        return SANE_STATUS_INVAL;
                    // The name is noted before onSet runs, since onSet may rebuild the vector and
                    // leave o dangling.
                    sets.push_back(o.d.name);
                    if (o.d.type == SANE_TYPE_STRING)
                        o.text = static_cast<const char*>(value);
                    else
                        o.word = *static_cast<const SANE_Word*>(value);
                    // The new value is already stored, because onSet decides by it. onSet runs
                    // even when info is null; then only the flag is lost. Nothing may touch o
                    // after this line.
                    if (onSet && onSet(o) && info)
                        *info = SANE_INFO_RELOAD_OPTIONS;
                    return SANE_STATUS_GOOD;
                }};
    }

    std::vector<Option> options;
    // Runs after a value is set; true: the option list has changed.
    std::function<bool(Option&)> onSet;
    // While true, the device turns down each set, whatever the value.
    bool refuse = false;
    // Names of the options set successfully, in order, repeats included.
    std::vector<std::string> sets;
};

// SANE string lists end with a null pointer. Descriptors point straight at these arrays, hence
// their static lifetime.
const SANE_String_Const kSources[] = {"Flatbed", "ADF", nullptr};
const SANE_String_Const kModes[] = {"Lineart", "Gray", "Color", nullptr};
// The first word of a SANE word list is the number of values after it: four here, from 75 to 600.
const SANE_Word kResolutions[] = {4, 75, 150, 300, 600};
// Lacks 150, the resolution the device starts with, so a switch to line art must also change the
// value.
const SANE_Word kLineartResolutions[] = {2, 300, 1200};
// A quantization of 0 means no step: any value from 0 to 215.9 mm will do.
const SANE_Range kWidth = {0, SANE_FIX(215.9), 0};
// Heights go in steps of half a millimetre.
const SANE_Range kHeight = {0, SANE_FIX(297.0), SANE_FIX(0.5)};
const SANE_Range kDpiRange = {SANE_FIX(50), SANE_FIX(1200), SANE_FIX(25)};

// A flatbed without a mode option: resolutions from a list, an area, and a
// source option that is inactive.
void deviceWithoutMode(FakeDevice& f)
{
    // A group is a heading without a value, yet it takes up an option number: source is option 2
    // and resolution option 3. Code that skipped groups while counting would address the wrong
    // option.
    f.add("", SANE_TYPE_GROUP, SANE_UNIT_NONE);
    f.add("source", SANE_TYPE_STRING, SANE_UNIT_NONE, 0, "Flatbed");
    f.last().d.constraint_type = SANE_CONSTRAINT_STRING_LIST;
    f.last().d.constraint.string_list = kSources;
    // The option exists and has a value, but an inactive option can't be used. It must neither
    // appear in settings() nor be settable.
    f.last().d.cap |= SANE_CAP_INACTIVE;
    f.add("resolution", SANE_TYPE_INT, SANE_UNIT_DPI, 150);
    f.last().d.constraint_type = SANE_CONSTRAINT_WORD_LIST;
    f.last().d.constraint.word_list = kResolutions;
    // The device lists its edges as tl-x, br-x, tl-y, br-y, while the test expects tl-x, tl-y,
    // br-x, br-y, so the order of settings() can't simply be the device's.
    for (const char* edge : {"tl-x", "br-x"}) {
        // The area starts as the whole glass: the top left edges at 0, the bottom right ones at
        // their maximum.
        f.add(edge, SANE_TYPE_FIXED, SANE_UNIT_MM, std::strcmp(edge, "br-x") == 0 ? SANE_FIX(215.9) : 0);
        f.last().d.constraint_type = SANE_CONSTRAINT_RANGE;
        f.last().d.constraint.range = &kWidth;
    }
    for (const char* edge : {"tl-y", "br-y"}) {
        f.add(edge, SANE_TYPE_FIXED, SANE_UNIT_MM, std::strcmp(edge, "br-y") == 0 ? SANE_FIX(297.0) : 0);
        f.last().d.constraint_type = SANE_CONSTRAINT_RANGE;
        f.last().d.constraint.range = &kHeight;
    }
    // Hardware-only: not offered.
    f.add("preview", SANE_TYPE_BOOL, SANE_UNIT_NONE);
}

// A device whose option list changes with the mode: in line art a threshold
// option comes before the resolution, which then has a list of its own.
void deviceWithModes(FakeDevice& f)
{
    f.add("mode", SANE_TYPE_STRING, SANE_UNIT_NONE, 0, "Gray");
    f.last().d.constraint_type = SANE_CONSTRAINT_STRING_LIST;
    f.last().d.constraint.string_list = kModes;
    f.add("resolution", SANE_TYPE_INT, SANE_UNIT_DPI, 150);
    f.last().d.constraint_type = SANE_CONSTRAINT_WORD_LIST;
    f.last().d.constraint.word_list = kResolutions;
    // Captures the fake by reference, so f must not be copied or moved once this is set. Returns
    // true only when the list was rebuilt, which the control call passes on as
    // SANE_INFO_RELOAD_OPTIONS.
    f.onSet = [&f](FakeDevice::Option& o) {
        if (std::strcmp(o.d.name, "mode") != 0)
            return false;
        const bool lineart = o.text == "Lineart";
        // The threshold option exists exactly while the list is in its line art form. Going from
        // Gray to Color compares false with false, so nothing is rebuilt and no reload is asked
        // for.
        if (lineart == (f.named("threshold") != nullptr))
            return false;
        // A copy, since the resize below destroys the original.
        FakeDevice::Option resolution = *f.named("resolution");
        // Keeps only mode, at index 0. In line art, resolution then moves from option 2 to option
        // 3.
        f.options.resize(1);
        if (lineart) {
            f.add("threshold", SANE_TYPE_INT, SANE_UNIT_PERCENT, 50);
            f.last().d.constraint_type = SANE_CONSTRAINT_RANGE;
            f.last().d.constraint.range = &kWidth;
            resolution.d.constraint.word_list = kLineartResolutions;
            // 150 is not among the line art resolutions, so the device picks one that is.
            resolution.word = 300;
        } else {
            resolution.d.constraint.word_list = kResolutions;
        }
        f.options.push_back(resolution);
        return true;
    };
}

// Keeps the order, so comparing the names checks the order of the settings as well as which ones
// there are.
QStringList namesOf(const QList<ScanSetting>& settings)
{
    QStringList names;
    for (const ScanSetting& s : settings)
        names << s.name;
    return names;
}

// Points into the caller's list, so that list must be a variable that outlives the pointer, not a
// temporary. Returns nullptr when the name is missing.
const ScanSetting* named(const QList<ScanSetting>& settings, const QString& name)
{
    for (const ScanSetting& s : settings)
        if (s.name == name)
            return &s;
    return nullptr;
}

// A setting limited by a range; numbers and choices stay empty. A step of 0 means any value
// between the limits.
ScanSetting range(const QString& name, double min, double max, double step, QVariant value)
{
    ScanSetting s;
    s.name = name;
    s.minimum = min;
    s.maximum = max;
    s.step = step;
    s.value = value;
    return s;
}

ScanSetting list(const QString& name, QList<double> numbers, QVariant value)
{
    ScanSetting s;
    s.name = name;
    s.numbers = numbers;
    s.value = value;
    return s;
}

ScanSetting texts(const QString& name, QStringList choices, QString value)
{
    ScanSetting s;
    s.name = name;
    s.choices = choices;
    s.value = value;
    return s;
}

} // namespace

// Qt Test runs each private slot as a test. Where a slot has a partner ending in _data, it runs
// once per row of that table. Each run builds its own FakeDevice, so no value set in one test
// reaches another.
class SaneOptionsTest : public QObject {
    Q_OBJECT

private slots:
    // Only what the device has, active and settable, is offered.
    void deviceWithoutModeOffersWhatItHas()
    {
        FakeDevice f;
        deviceWithoutMode(f);
        SaneOptions options(f.device());
        const QList<ScanSetting> settings = options.settings();
        // Also guards the lookups below: QCOMPARE leaves the test on a mismatch, so named() finds
        // its settings after this.
        QCOMPARE(namesOf(settings), (QStringList{"resolution", "tl-x", "tl-y", "br-x", "br-y"}));
        const ScanSetting* resolution = named(settings, "resolution");
        QCOMPARE(resolution->numbers, (QList<double>{75, 150, 300, 600}));
        QCOMPARE(resolution->value.toDouble(), 150.0);
        QCOMPARE(resolution->unit, QStringLiteral("dpi"));
        const ScanSetting* width = named(settings, "br-x");
        QCOMPARE(width->unit, QStringLiteral("mm"));
        // SANE fixed-point numbers have 16 fraction bits, so 215.9 is stored as 14149222 / 65536,
        // about 0.000006 too small. An exact comparison would fail.
        QVERIFY(std::abs(width->maximum - 215.9) < 1e-4);
        QVERIFY(std::abs(width->value.toDouble() - 215.9) < 1e-4);

        // What the dialog does when the device is chosen: 300 dpi, and no mode to set.
        for (const ScanSetting& s : settings)
            if (std::optional<QVariant> v = ScanSettings::startChoice(s, {}))
                options.set(s.name, *v);
        // With nothing remembered, the edges get no start choice and keep the device's values, so
        // resolution is the only option written.
        QCOMPARE(f.sets, (std::vector<std::string>{"resolution"}));
        QCOMPARE(f.named("resolution")->word, 300);
        // An option the device lacks and one that is there but inactive give the same error.
        QCOMPARE(errorOf([&] { options.set("mode", QStringLiteral("Color")); }),
                 QStringLiteral("Scanning failed: Operation not supported"));
        QCOMPARE(errorOf([&] { options.set("source", QStringLiteral("ADF")); }),
                 QStringLiteral("Scanning failed: Operation not supported"));
    }

    // Numbers go to the nearest value the device takes.
    void numbersTakeTheNearestAcceptedValue_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("asked");
        QTest::addColumn<SANE_Word>("word");
        // 250 is 100 away from 150 but only 50 from 300.
        QTest::newRow("list, between") << "resolution" << 250.0 << SANE_Word(300);
        QTest::newRow("list, above") << "resolution" << 5000.0 << SANE_Word(600);
        QTest::newRow("range, in") << "br-x" << 100.25 << SANE_FIX(100.25);
        // Outside a range the nearest accepted value is the limit: 400 becomes 215.9, and -3 in
        // the next row becomes 0.
        QTest::newRow("range, above") << "br-x" << 400.0 << SANE_FIX(215.9);
        QTest::newRow("range, below") << "tl-x" << -3.0 << SANE_Word(0);
        // 100.3 is 200.6 steps of 0.5; the nearest whole step is 201, which is 100.5.
        QTest::newRow("range with a step") << "br-y" << 100.3 << SANE_FIX(100.5);
    }
    void numbersTakeTheNearestAcceptedValue()
    {
        QFETCH(QString, name);
        QFETCH(double, asked);
        QFETCH(SANE_Word, word);
        FakeDevice f;
        deviceWithoutMode(f);
        SaneOptions options(f.device());
        options.set(name, asked);
        // Compares the raw word the device received, so the conversion to fixed point is checked
        // along with the rounding.
        QCOMPARE(f.named(name.toLatin1().constData())->word, word);
    }

    // A mode that changes the option list: the options are read again and
    // the resolution is found where it now is, with its new list.
    void optionListReadAgainWhenTheDeviceSaysSo()
    {
        FakeDevice f;
        deviceWithModes(f);
        SaneOptions options(f.device());
        QCOMPARE(namesOf(options.settings()), (QStringList{"mode", "resolution"}));
        options.set("mode", QStringLiteral("Lineart"));
        QList<ScanSetting> settings = options.settings();
        // The device now has three options, but threshold is not among the settings offered.
        QCOMPARE(namesOf(settings), (QStringList{"mode", "resolution"}));
        QCOMPARE(named(settings, "mode")->value.toString(), QStringLiteral("Lineart"));
        QCOMPARE(named(settings, "resolution")->numbers, (QList<double>{300, 1200}));
        QCOMPARE(named(settings, "resolution")->value.toDouble(), 300.0);
        // Resolution is now option 3. If the old number 2 were still in use, 1200 would land in
        // threshold, which is why that must still read 50.
        options.set("resolution", 1200.0);
        QCOMPARE(f.named("resolution")->word, 1200);
        QCOMPARE(f.named("threshold")->word, 50);

        // Leaving line art removes threshold and moves resolution back to option 2, so the list
        // has to be read again in this direction too.
        options.set("mode", QStringLiteral("Color"));
        settings = options.settings();
        QCOMPARE(named(settings, "resolution")->numbers, (QList<double>{75, 150, 300, 600}));
    }

    void refusalsAreReported()
    {
        FakeDevice f;
        deviceWithModes(f);
        SaneOptions options(f.device());
        // The fake stores any string it is given and refuse is still false, so this error has to
        // come from SaneOptions checking the mode against the list.
        QCOMPARE(errorOf([&] { options.set("mode", QStringLiteral("Halftone")); }),
                 QStringLiteral("Scanning failed: Invalid argument"));
        // Now the device itself says no. 300 is in the list, so the request passes a check of the
        // value and fails in the control call.
        f.refuse = true;
        QCOMPARE(errorOf([&] { options.set("resolution", 300.0); }),
                 QStringLiteral("Scanning failed: Invalid argument"));
        QCOMPARE(f.named("resolution")->word, 150);
    }

    void resolutionRows_data()
    {
        QTest::addColumn<ScanSetting>("setting");
        QTest::addColumn<QList<double>>("rows");
        // A device with a list gets exactly its own values, sorted; no usual value is added.
        QTest::newRow("the device's list") << list("resolution", {600, 75, 150}, 150.0) << QList<double>{75, 150, 600};
        // The current 50 joins the usual values that fit the range. The minimum of 1 does not get
        // a row.
        QTest::newRow("wide range") << range("resolution", 1, 1200, 1, 50.0)
                                    << QList<double>{50, 75, 100, 150, 200, 300, 400, 600, 1200};
        // 250 is there only because it is the current value; 75 falls below the minimum.
        QTest::newRow("range, odd current value") << range("resolution", 100, 600, 50, 250.0)
                                                  << QList<double>{100, 150, 200, 250, 300, 400, 600};
        // The range holds 70, 100 and 130. 75 lies inside the limits but off the step, and the
        // limits get no rows because a usual value fits.
        QTest::newRow("range with a step off the usual values") << range("resolution", 70, 130, 30, 100.0)
                                                                << QList<double>{100};
        // With no usual value to offer, the limits and the current value make up the rows.
        QTest::newRow("range holding no usual value") << range("resolution", 101, 110, 0, 105.0)
                                                      << QList<double>{101, 105, 110};
        QTest::newRow("fixed-point range") << range("resolution", 50, 200, 25, 50.0)
                                           << QList<double>{50, 75, 100, 150, 200};
    }
    void resolutionRows()
    {
        QFETCH(ScanSetting, setting);
        QFETCH(QList<double>, rows);
        QCOMPARE(ScanSettings::resolutionRows(setting), rows);
    }

    void startChoice_data()
    {
        QTest::addColumn<ScanSetting>("setting");
        QTest::addColumn<QVariantHash>("remembered");
        QTest::addColumn<QVariant>("choice"); // invalid: none
        const QStringList modes = {"Lineart", "Gray", "Color"};
        QTest::newRow("colour where there is colour") << texts("mode", modes, "Gray") << QVariantHash() << QVariant("Color");
        QTest::newRow("colour already") << texts("mode", modes, "Color") << QVariantHash() << QVariant();
        QTest::newRow("no colour") << texts("mode", {"Lineart", "Gray"}, "Gray") << QVariantHash() << QVariant();
        // An earlier choice wins over the preference for colour.
        QTest::newRow("grey chosen earlier") << texts("mode", modes, "Color") << QVariantHash{{"mode", "Gray"}}
                                             << QVariant("Gray");
        // A remembered value that is gone gives no choice at all: the device stays at Gray and is
        // not moved to Color, though Color is offered.
        QTest::newRow("chosen earlier, no longer offered")
            << texts("mode", {"Gray", "Color"}, "Gray") << QVariantHash{{"mode", "Lineart"}} << QVariant();
        QTest::newRow("300 dpi in a range") << range("resolution", 1, 1200, 1, 50.0) << QVariantHash()
                                            << QVariant(300.0);
        // Steps of 250 from 100 give 100, 350 and so on, so 300 can't be set and the device keeps
        // its value.
        QTest::newRow("300 dpi off the range's step") << range("resolution", 100, 1200, 250, 100.0)
                                                      << QVariantHash() << QVariant();
        QTest::newRow("no 300 dpi in the list") << list("resolution", {75, 150, 600}, 150.0) << QVariantHash()
                                                << QVariant();
        QTest::newRow("resolution chosen earlier") << list("resolution", {75, 150, 600}, 150.0)
                                                   << QVariantHash{{"resolution", 600.0}} << QVariant(600.0);
        QTest::newRow("source left as the device has it")
            << texts("source", {"Flatbed", "ADF"}, "Flatbed") << QVariantHash() << QVariant();
        QTest::newRow("source chosen earlier") << texts("source", {"Flatbed", "ADF"}, "Flatbed")
                                               << QVariantHash{{"source", "ADF"}} << QVariant("ADF");
        QTest::newRow("area chosen earlier") << range("br-x", 0, 215.9, 0, 215.9) << QVariantHash{{"br-x", 100.0}}
                                             << QVariant(100.0);
    }
    void startChoice()
    {
        QFETCH(ScanSetting, setting);
        QFETCH(QVariantHash, remembered);
        QFETCH(QVariant, choice);
        const std::optional<QVariant> got = ScanSettings::startChoice(setting, remembered);
        // An invalid QVariant in the table stands for an empty optional. This must hold before the
        // values are compared.
        QCOMPARE(got.has_value(), choice.isValid());
        if (got)
            QCOMPARE(*got, choice);
    }
};

// Runs the tests without an application object; the fake answers directly, so no event loop is
// needed.
QTEST_APPLESS_MAIN(SaneOptionsTest)
#include "tst_saneoptions.moc"
