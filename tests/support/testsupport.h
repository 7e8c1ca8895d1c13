#pragma once
#include "app/zelvinocr.h"
#include "platform/scriptedui.h"

#include <QImage>
#include <QString>
#include <QtTest>
#include <functional>
#include <memory>

class QMenuBar;

class winImageViewer;

namespace TestSupport {

// The scripted Ui installed for the whole test run.
ScriptedUi& ui();
// Clears what the scripted Ui recorded and queued.
void resetUi();

// A scripted Ui that also notes, at each message, what `check` says while
// the message is up.
class WatchingUi : public ScriptedUi {
public:
    explicit WatchingUi(std::function<bool()> check) : m_check(std::move(check)) {}
    void message(const QString& text, QWidget* parent) override
    {
        ScriptedUi::message(text, parent);
        seen.append(m_check());
    }
    QList<bool> seen;

private:
    std::function<bool()> m_check;
};

// For WatchingUi: whether the main window's busy label shows.
bool busyLabelShows();

// While one lives, each work that BackgroundWork::run hands to its worker is
// held there for a few turns of the GUI thread while the main window is
// watched: whether its busy label shows, whether its view repaints, and a
// click on "Set to 100%" is given (a command that drops input leaves the zoom).
class WorkWatch {
public:
    explicit WorkWatch(winImageViewer* window);
    ~WorkWatch();
    WorkWatch(const WorkWatch&) = delete;
    WorkWatch& operator=(const WorkWatch&) = delete;

    struct Seen {
        bool offGuiThread = false;
        bool busyLabel = false;
        int paints = 0;
    };
    // One per work held, in order.
    QList<Seen> works() const;
    // Whether every work ran off the GUI thread under the busy label while
    // the view painted.
    bool allRanInTheBackground() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Closes the main window if one is open, then opens a fresh one that reads
// arguments as its command line.
winImageViewer* freshMainWindow(const QStringList& arguments = {});

// A fresh main window whose document is this picture, as after opening a
// file: its size recorded and shown, the document commands enabled.
winImageViewer* windowWith(const QImage& picture);

// A picture of one colour.
QImage filled(int width, int height, QRgb color = qRgb(255, 255, 255));
// Each pixel tells where it is: red and green the column, blue the row.
QImage coordinatePicture(int width, int height);
// An opaque picture whose every pixel differs from its neighbours, as in a
// photo: effects and filters change nearly every pixel of it.
QImage pattern(int width, int height);

// The picture encoded in memory as a file of that format would hold it.
QByteArray encoded(const QImage& picture, const char* format, int quality = -1);

// Writes a picture file through Qt (png, jpg, bmp by suffix) and returns its path.
QString writePicture(const QString& path, const QImage& picture);

// A menu bar as "name caption [shortcut] [hidden]" lines, menus before their items.
QStringList menuOutline(QMenuBar* bar);

// Runs a test object under the real application object, started as the program
// starts, with the scripted Ui installed. A test that calls the image
// library's code directly first has the library set up, as its module's
// first load sets it up in the program.
int run(int argc, char** argv, QObject* test, bool callsImageLibrary = false);

// Tests linked with the library's code (zelvin_magick_code) call it directly.
#ifdef ZELVIN_CALLS_IMAGE_LIBRARY
inline constexpr bool kCallsImageLibrary = true;
#else
inline constexpr bool kCallsImageLibrary = false;
#endif

} // namespace TestSupport

#define ZELVIN_TEST_MAIN(TestClass)                                                  \
    int main(int argc, char** argv)                                                  \
    {                                                                                \
        TestClass test;                                                              \
        return TestSupport::run(argc, argv, &test, TestSupport::kCallsImageLibrary); \
    }
