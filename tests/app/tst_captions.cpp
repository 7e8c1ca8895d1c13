// Every window and dialog of the program, opened as the user opens it and
// looked at as it first shows: no caption is cut by its control, and no
// control lies over a neighbour or runs past its parent's edge.
#include "testsupport.h"

#include "acquire/camera.h"
#include "acquire/scanner.h"
#include "acquire/winscanwindows.h"
#include "app/winimageviewer.h"
#include "barcode/barcodereader.h"
#include "canvas/customcanvas.h"
#include "document/winlinechart.h"
#include "document/winpdfview.h"
#include "ocr/windowocr.h"
#include "platform/formcontrols.h"
#include "translate/wndconversation.h"
#include "translate/wndfontsize.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

// A scanner with one device that never scans: the windows only show.
class IdleScanner : public Scanner {
public:
    // Nothing here touches SANE: each call returns at once, so the scan windows come up the same
    // on a machine without a scanner.
    std::optional<QString> start() override { return std::nullopt; }
    QList<ScanDevice> devices() override { return {{"test:0", "Noname frontend-tester virtual device"}}; }
    QImage acquire(const QString&, const Progress&) override { return QImage(); }
    void cancel() override {}
};

// A camera stream that has no picture: frame() gives a null QImage whether or not start() was
// called, so the capture window is looked at with no frame in it.
class DarkStream : public CameraStream {
public:
    void start() override {}
    void stop() override {}
    QImage frame() const override { return QImage(); }
};

// Lists one made-up camera and gives out a new DarkStream at each open(), owned by the caller
// through the unique_ptr. The test needs no camera on the machine.
class OneCamera : public CameraSystem {
public:
    QList<CameraDevice> devices() override { return {{"cam0", "USB camera"}}; }
    std::unique_ptr<CameraStream> open(const CameraDevice&) override { return std::make_unique<DarkStream>(); }
};

// The caption as drawn: "&&" is an ampersand, a single "&" marks the mnemonic.
QString drawn(QString text)
{
    // The order matters. Doubled ampersands are first parked as the control character \x01,
    // because the next line removes each '&' still there. "Save && &Close" becomes "Save \x01
    // &Close", then "Save \x01 Close", and at last "Save & Close".
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Width in pixels of the longest line, each line measured by itself because horizontalAdvance()
// does not break at '\n'. An empty text splits into one empty line and gives 0.
int widestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Why the caption does not fit its control; empty when it fits.
QString captionProblem(QWidget* control)
{
    // Measured in the control's own font, so a caption set larger or bold than the rest of its
    // window is judged at its real size.
    const QFontMetrics metrics(control->font());
    QStyle* style = control->style();
    if (auto* label = qobject_cast<QLabel*>(control)) {
        // Rich text is left out, as its tags would be measured as if they were drawn. For AutoText
        // the decision is the one QLabel makes itself, with Qt::mightBeRichText().
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return {};
        // contentsRect() already leaves out the frame; the margin comes off each side as well. A
        // frameless label 100 px wide with a margin of 4 has 92 px for its text.
        const QRect area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
        // A wrapping label breaks only between words, so one word wider than the area is cut
        // however high the label is. That is why the words are checked first and the height after
        // them.
        if (label->wordWrap()) {
            for (const QString& word : label->text().split(QRegularExpression(QStringLiteral("\\s+"))))
                if (metrics.horizontalAdvance(word) > area.width())
                    return QStringLiteral("word \"%1\" needs %2 px of %3").arg(word).arg(metrics.horizontalAdvance(word)).arg(area.width());
            // heightForWidth() counts margin and frame in, so it gets the label's full width and
            // is compared with its full height, not with area.
            const int height = label->heightForWidth(label->width());
            if (height > label->height())
                return QStringLiteral("wrapped text needs %1 px high of %2").arg(height).arg(label->height());
            return {};
        }
        const int needed = widestLine(metrics, label->text());
        const int lines = int(label->text().split(QLatin1Char('\n')).size());
        if (needed > area.width())
            return QStringLiteral("\"%1\" needs %2 px of %3").arg(label->text()).arg(needed).arg(area.width());
        // Height is compared for a caption of one line only; a text with line breaks is judged by
        // its widest line.
        if (lines == 1 && metrics.height() > area.height())
            return QStringLiteral("\"%1\" needs %2 px high of %3").arg(label->text()).arg(metrics.height()).arg(area.height());
        return {};
    }
    // Whatever is neither a label nor a button, such as an edit field or a combo box, has no
    // caption to judge and counts as fitting.
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button || button->text().isEmpty())
        return {};
    const QString text = drawn(button->text());
    // Starts as the bare text's width; the branches below add what the style draws beside or
    // around it.
    int needed = metrics.horizontalAdvance(text);
    // The indicator and its gap take room from the caption. With an 80 px text, a 13 px indicator
    // and a 6 px gap the check box needs 99 px.
    if (qobject_cast<QCheckBox*>(button))
        needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button)
            + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
    else if (qobject_cast<QRadioButton*>(button))
        needed += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button)
            + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
    else {
        // The style's bevel and margins around the caption, as it lays the button out.
        QStyleOptionButton option;
        // initFrom() takes over the button's state, font metrics and rectangle but not its
        // caption, which is set by hand. The text's size goes into sizeFromContents() and the
        // whole button's size comes out. Buttons that are neither check box nor radio button are
        // all measured this way.
        option.initFrom(button);
        option.text = button->text();
        needed = style->sizeFromContents(QStyle::CT_PushButton, &option, QSize(needed, metrics.height()), button)
                     .width();
    }
    if (needed > button->width())
        return QStringLiteral("\"%1\" needs %2 px of %3").arg(text).arg(needed).arg(button->width());
    if (metrics.height() > button->height())
        return QStringLiteral("\"%1\" needs %2 px high of %3").arg(text).arg(metrics.height()).arg(button->height());
    return {};
}

// The window's own controls: named, shown, and not the inner parts of a Qt control.
QList<QWidget*> controlsOf(QWidget* window)
{
    // findChildren() goes down through all levels, so controls inside group boxes and tab pages
    // come along, each to be judged against its own parent.
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo() asks whether the control would show with the window, so deliberately
        // hidden controls and those on hidden pages are left out.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) || w->isWindow()
            || !w->isVisibleTo(window))
            continue;
        // Walks up from the control to the window. One ancestor with a "qt_" name, or one that is
        // a window itself, is enough to drop the control: whatever sits in a scroll area's
        // "qt_scrollarea_viewport" is not judged.
        bool inner = false;
        for (QWidget* up = w->parentWidget(); up && up != window && !inner; up = up->parentWidget())
            inner = up->objectName().startsWith(QLatin1String("qt_")) || up->isWindow();
        if (!inner)
            controls << w;
    }
    return controls;
}

// Object name and class, as in "okButton QPushButton", to find the control again from a failure
// message.
QString describe(const QWidget* w)
{
    return w->objectName() + QLatin1Char(' ') + QString::fromLatin1(w->metaObject()->className());
}

// Position and size in the form "(10,20 80x25)".
QString rectText(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Two passes: first each control by itself, for its caption and its place in the parent, then the
// controls in pairs for overlaps. Problems are collected instead of stopping at the first, so one
// run shows the whole list for a window.
QStringList problemsOf(QWidget* window)
{
    QStringList problems;
    const QList<QWidget*> controls = controlsOf(window);
    for (QWidget* control : controls) {
        const QString caption = captionProblem(control);
        if (!caption.isEmpty())
            problems << describe(control) + QStringLiteral(": ") + caption;
        QWidget* parent = control->parentWidget();
        // roomIn() and geometry() are both in the parent's coordinates, so they can be compared
        // without mapping.
        const QRect room = FormControls::roomIn(parent);
        if (!room.contains(control->geometry()))
            problems << describe(control) + QStringLiteral(" at ") + rectText(control->geometry())
                    + QStringLiteral(" leaves its parent's room ") + rectText(room);
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        // Starting after i takes each pair once and never a control with itself: four controls
        // make six pairs.
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            // Only siblings are compared, since geometry() is relative to the parent and
            // rectangles from different parents do not relate. Controls that merely touch pass:
            // one 80 px wide at x 0 ends at pixel 79 and does not intersect a neighbour starting
            // at 80.
            if (a->parentWidget() != b->parentWidget() || !a->geometry().intersects(b->geometry()))
                continue;
            // A control that lies wholly inside a box's frame is in the box, as a child would be.
            const auto inBox = [](QWidget* box, QWidget* control) {
                // The box's room is in the box's own coordinates and is moved by its position into
                // those the sibling uses. A box at (10,20) with the room (5,15 100x60) covers
                // (15,35 100x60) there.
                return qobject_cast<QGroupBox*>(box)
                    && FormControls::roomIn(box).translated(box->pos()).contains(control->geometry());
            };
            // Asked both ways, because the order in which findChildren() lists the two says
            // nothing about which is the box.
            if (!inBox(a, b) && !inBox(b, a))
                problems << describe(a) + QLatin1Char(' ') + rectText(a->geometry()) + QStringLiteral(" overlaps ")
                        + describe(b) + QLatin1Char(' ') + rectText(b->geometry());
        }
    }
    return problems;
}

// True for a visible window that was not up before the row began. Menus and tool tips are windows
// to Qt as well and are ruled out by their type.
bool isNewWindow(QWidget* w, const QList<QPointer<QWidget>>& before)
{
    if (!w->isWindow() || !w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
        return false;
    // The old windows are held as QPointer, which turns null when its window is destroyed. With
    // plain pointers a new window at a freed address could pass for an old one.
    for (const QPointer<QWidget>& old : before)
        if (old == w)
            return false;
    return true;
}

} // namespace

// Each data row opens one window through look(), which judges and closes it. The main window is
// made once in initTestCase() and shared by the rows, so a window left open by one row would still
// be there for the next.
class CaptionsTest : public QObject {
    Q_OBJECT

private:
    // Holds the test picture and lasts as long as the test object, so the file stays in place
    // while the main window has it open.
    QTemporaryDir m_folder;
    winImageViewer* main = nullptr;

    // One window to look at. The name doubles as the data tag by which the test finds its row
    // again, so it must be unique. An empty open stands for the main window, which is up already.
    struct Row {
        const char* name;
        const char* className; // the window looked at
        std::function<void(winImageViewer*)> open;
        // Run on a window of another class that opens on the way to it.
        std::function<void(QWidget*)> onTheWay;
    };

    // Gives an opener that triggers a menu item found by name or, with an index of 0 or more, by
    // name and index. The item is kept as a bare pointer, so pass a string literal.
    static std::function<void(winImageViewer*)> menu(const char* item, qint64 index = -1)
    {
        return [item, index](winImageViewer* w) {
            QAction* action = index < 0 ? w->menuItem(QString::fromLatin1(item)) : w->menuItem(QString::fromLatin1(item), index);
            // On failure this returns from the lambda only; look() still goes on to its wait.
            QVERIFY2(action, item);
            action->trigger();
        };
    }

    // Opens the chart without a mouse drag over the picture: the tool is chosen and a flat line of
    // the value 128, one entry for each pixel of the picture's width, is put in ScanLine before
    // the chart is shown.
    static std::function<void(winImageViewer*)> lineChart(int tool)
    {
        return [tool](winImageViewer* w) {
            w->popMouseAction->setCurrentIndex(tool);
            w->ScanLine = QVector<double>(w->mypict.width(), 128.0);
            winLineChart* chart = winLineChart::instance();
            chart->show();
        };
    }

    // Built anew at each call, once for the data table and again in each test run. The openers
    // take the main window as an argument and so do not depend on when the list was made.
    QList<Row> rows()
    {
        return {
            {"main window", "winImageViewer", {}, {}},
            {"free rotation", "winFreeRotation", menu("RotateFreeRotation"), {}},
            {"auto white balance", "winAWB", menu("ColorAWB"), {}},
            {"bitone", "winBitoneThreshold", menu("ImageBitone", 1), {}},
            {"posterize", "winPosterize", menu("ColorPosterize"), {}},
            {"add border", "winBorderSettings", menu("ImageAddBorder"), {}},
            {"resize", "winResize", menu("ImageResize"), {}},
            {"bias and gain", "winGainBias", menu("ImageBiasGain"), {}},
            {"brightness and contrast", "winBrightContrast", menu("ImageBrightnessandContrast"), {}},
            {"levels", "winHistogram", menu("ImageHistogram"), {}},
            {"blur", "winBlur", menu("ImageBlur"), {}},
            {"convolution filter", "winConvolutionFilter", menu("ImageConvolutionFilter"), {}},
            {"matrix filter", "winMatrix", menu("ImageMatrixFilter"), {}},
            {"sharpen", "winSharpen", menu("ImageSharpen"), {}},
            {"oil painting", "winOilPaint", menu("ImageOilPainting"), {}},
            {"colour pencil sketch", "winColorPencil", menu("PencilSketchColor"), {}},
            {"sepia", "winSepia", menu("ImageSepia"), {}},
            {"page segmentation mode", "winPageSegentationMode", menu("OCRSetSegmentationMode"), {}},
            {"OCR result", "WindowOCR", menu("DoOcrEnglish", 1), {}},
            {"translation", "wndConversation", [](winImageViewer*) { wndConversation::instance(); }, {}},
            {"translation font size", "wndFontSize",
             [](winImageViewer*) { wndFontSize::instance()->show(); }, {}},
            {"hide a message", "winEncryptSteganography", menu("EncryptAMessage"), {}},
            {"reveal a message", "winDecryptSteganography", menu("DecryptAMessage"), {}},
            {"barcode reader", "winBarcode", menu("ImageInfoReadBarcodes"), {}},
            {"barcode generator", "winBarcodeGenerator", menu("ImageInfoGenerateBarcode"), {}},
            {"barcode symbologies", "winHelpBarInfo", menu("HelpBarSymbologies"), {}},
            {"EXIF", "winEXIF", menu("ImageInfoViewEXIF"), {}},
            {"PDF view", "winPDFView", [](winImageViewer*) { winPDFView::instance()->show(); }, {}},
            {"camera capture", "winCameraCapture", menu("FileCameraCapture"), {}},
            {"scan image", "winScanWindows", menu("FileScanImageWindows"), {}},
            {"scanner", "winScanAcquire", menu("FileScanImageWindows"),
             [](QWidget* on) {
                 // The scanner window is reached through the scan window's button. The click is
                 // queued because this runs inside the poll's slot in look(); a dialog with its
                 // own event loop opened right there would keep that slot from returning.
                 if (auto* scan = qobject_cast<winScanWindows*>(on))
                     QTimer::singleShot(0, scan->btnScan, &QAbstractButton::click);
             }},
            {"row chart", "winLineChart", lineChart(CustomCanvas::GetPixelRow), {}},
            {"column chart", "winLineChart", lineChart(CustomCanvas::GetPixelColumn), {}},
            {"about", "winAbout", menu("HelpAbout", 1), {}},
            {"license agreement", "winLicense", menu("HelpLicenseAgreement"), {}},
        };
    }

    // Opens the row's window and returns what is wrong in it as it first
    // shows; the window is closed again. Sets `found` when it opened.
    void look(const Row& row, bool& found, QStringList& problems)
    {
        found = false;
        if (!row.open) {
            found = true;
            problems = problemsOf(main);
            return;
        }
        // Only visible windows are noted, so one that was made earlier, hidden and now shown again
        // still counts as new.
        QList<QPointer<QWidget>> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before << w;
        // Windows of another class met so far. Remembering them keeps onTheWay from running again
        // at each tick of the poll.
        QList<QPointer<QWidget>> passed;
        QTimer poll;
        poll.setInterval(0);
        // The slot uses this function's locals by reference. That holds because the timer is a
        // local too, and its connection ends with it.
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!isNewWindow(w, before) || passed.contains(w))
                    continue;
                // Compares the exact class name, so a window of a derived class would not match
                // its base's row.
                if (QLatin1String(w->metaObject()->className()) != QLatin1String(row.className)) {
                    passed << w;
                    if (row.onTheWay)
                        row.onTheWay(w);
                    continue;
                }
                poll.stop();
                found = true;
                // Judged before close(), after which the window may be hidden or deleted.
                problems = problemsOf(w);
                // Closing a modal window ends its event loop and so the opening.
                w->close();
                // Queued, so that the inner window's event loop can end before the windows beneath
                // it are closed. The window is also the timer's context, so nothing is called if
                // it is destroyed first.
                for (const QPointer<QWidget>& other : passed)
                    if (other && other->isVisible())
                        QTimer::singleShot(0, other, &QWidget::close);
                return;
            }
        });
        // The poll has to run before the opening: a modal dialog keeps open() from returning until
        // it is closed, and only the poll, ticking in the dialog's own loop, closes it.
        poll.start();
        row.open(main);
        // For a window that is merely shown, open() returns at once and the poll ticks during this
        // wait. On a timeout the macro leaves look() here with found still false, which the caller
        // then reports.
        QTRY_VERIFY_WITH_TIMEOUT(found, 60000);
        poll.stop();
        for (const QPointer<QWidget>& other : passed)
            if (other && other->isVisible())
                other->close();
    }

private slots:
    void initTestCase()
    {
        // The program's own reader; a camera and a scanner that only list themselves.
        BarcodeReader::setReaderProgram(QStringLiteral(ZELVIN_BARCODE_READER));
        CameraSystem::install(std::make_unique<OneCamera>());
        Scanner::setFactory([] { return std::make_unique<IdleScanner>(); });
        const QString file = TestSupport::writePicture(m_folder.filePath(QStringLiteral("page.jpg")),
                                                        TestSupport::filled(640, 480));
        main = TestSupport::freshMainWindow({file});
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // The picture may come in after the window shows. It has to be there before the rows run;
        // lineChart() takes its width, for one.
        QTRY_VERIFY(!main->mypict.isNull());
    }

    void init() { TestSupport::resetUi(); }

    // Only the class name travels as data, for the failure message; the openers are fetched again
    // from rows() by tag.
    void captionsFitAndControlsKeepApart_data()
    {
        QTest::addColumn<QString>("className");
        for (const Row& row : rows())
            QTest::newRow(row.name) << QString::fromLatin1(row.className);
    }
    void captionsFitAndControlsKeepApart()
    {
        QFETCH(QString, className);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        for (const Row& row : rows()) {
            if (tag != QLatin1String(row.name))
                continue;
            bool found = false;
            QStringList problems;
            look(row, found, problems);
            // A failed check inside look() only returns from look(), so the outcome is checked
            // again here.
            QVERIFY2(found, qPrintable(className + QStringLiteral(" did not open")));
            QVERIFY2(problems.isEmpty(), qPrintable(QLatin1Char('\n') + problems.join(QLatin1Char('\n'))));
        }
    }
};

ZELVIN_TEST_MAIN(CaptionsTest)
#include "tst_captions.moc"
