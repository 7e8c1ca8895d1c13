#include "testsupport.h"

#include "app/filetypes.h"
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "driverstart.h"

#include <QMessageBox>
#include <QProxyStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <stdexcept>

namespace {

// The private folders a program started with TMPDIR=tmp has made there.
QStringList privateFolders(const QString& tmp)
{
    return QDir(tmp).entryList({QStringLiteral("zelvin-ocr-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// A file named like a picture that holds none.
QString notAPicture(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("notes.png"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("no picture here\n") < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

struct Launch {
    QStringList arguments = {};
    QString loggingRules = {}; // QT_LOGGING_RULES; none when empty
    int ignoredSignal = 0;     // started ignoring this one, as under nohup
    QString executable = QStringLiteral("ZelvinOCR"); // beside the test
};

// Starts the real program headless, its temporary files under tmp, with the
// termination signals at their defaults as a terminal gives them.
void startProgram(QProcess& program, const QString& tmp, const Launch& launch = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!launch.loggingRules.isEmpty())
        env.insert(QStringLiteral("QT_LOGGING_RULES"), launch.loggingRules);
    program.setProcessEnvironment(env);
    program.setChildProcessModifier([ignored = launch.ignoredSignal] {
        for (const int number : {SIGTERM, SIGINT, SIGHUP})
            ::signal(number, number == ignored ? SIG_IGN : SIG_DFL);
    });
    program.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + launch.executable, launch.arguments);
}

// Records the title of each main window as it is shown.
class ShowWatch : public QObject {
public:
    QStringList titles;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* window = qobject_cast<winImageViewer*>(object))
                titles << window->windowTitle();
        }
        return false;
    }
};

// A Ui whose first message fails, as a start-up step can fail.
class FailingUi : public ScriptedUi {
public:
    bool failed = false;
    void message(const QString& text, QWidget* parent) override
    {
        if (!failed) {
            failed = true;
            throw std::runtime_error("the display went away");
        }
        ScriptedUi::message(text, parent);
    }
};

// A Ui whose user chooses File > Exit while start-up still tells them something.
class QuittingUi : public ScriptedUi {
public:
    void message(const QString& text, QWidget* parent) override
    {
        ScriptedUi::message(text, parent);
        if (winImageViewer* main = SharedInstance<winImageViewer>::existing())
            main->FileQuit()->trigger();
    }
};

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void applicationCarriesItsVersion()
    {
        ZelvinOCR* app = App();
        QVERIFY(app);
        QCOMPARE(app->MajorVersion, 3);
        QCOMPARE(app->MinorVersion, 5);
        QCOMPARE(app->BugVersion, 0);
        QCOMPARE(app->NonReleaseVersion, 0);
        QCOMPARE(app->StageCode, 3);
        QCOMPARE(app->ShortVersion, QStringLiteral("3.5.0.0"));
        QCOMPARE(app->LongVersion, QStringLiteral("Zelvin Software"));
        QCOMPARE(app->PackageInfo, QStringLiteral("Zelvin OCR"));
        QVERIFY(QFileInfo(app->ExecutableFile()).isExecutable());
    }

    void ocrResultsStartEmpty()
    {
        QCOMPARE(App()->LanguageChosen, QString());
        QCOMPARE(App()->RecognisedString, QString());
    }

    void applicationHandlesNoEventOfItsOwn()
    {
        for (const char* name : {"Opening", "UnhandledException", "Anything"})
            QVERIFY(!ZelvinOCR::IsEventImplemented(QString::fromLatin1(name)));
    }

    void fileTypesExistBeforeTheMainWindow()
    {
        QVERIFY(!SharedInstance<winImageViewer>::existing());
        QVERIFY(FileTypes1::LoadAll());
        QVERIFY(FileTypeGroup1::Text());
    }

    // Qt appends a display name to every window title on X11
    // ("Zelvin OCR — Zelvin OCR"): none is set, so the name follows the
    // application name and titles stay as the program gives them.
    void noDisplayNameIsAppendedToTitles()
    {
        const QString name = QCoreApplication::applicationName();
        QCOMPARE(name, QStringLiteral("Zelvin OCR"));
        QCoreApplication::setApplicationName(QStringLiteral("probe"));
        const QString displayName = QGuiApplication::applicationDisplayName();
        QCoreApplication::setApplicationName(name);
        QCOMPARE(displayName, QStringLiteral("probe"));
    }

    // Opening, with the command-line picture, has run when the window first shows.
    void openingRunsBeforeTheWindowShows()
    {
        QTemporaryDir dir;
        const QString file = TestSupport::writePicture(dir.filePath("first.png"), TestSupport::filled(40, 30));
        ShowWatch watch;
        qApp->installEventFilter(&watch);
        winImageViewer* w = TestSupport::freshMainWindow({file});
        qApp->removeEventFilter(&watch);
        QVERIFY(w->isVisible());
        QCOMPARE(watch.titles, QStringList{QStringLiteral("Zelvin OCR - Image Name = first.png")});
        TestSupport::freshMainWindow();
    }

    // A start-up step that fails is told through the Ui, and no window stays.
    void failedStartUpLeavesNoWindow()
    {
        QTemporaryDir dir;
        delete SharedInstance<winImageViewer>::existing();
        App()->documentArguments = {notAPicture(dir.path())};
        std::unique_ptr<Ui> scripted = Ui::install(std::make_unique<FailingUi>());
        // A box shown past the Ui would wait for a click: answer it and say so.
        QString shownPastUi;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shownPastUi = box->text();
                box->reject();
            }
        });
        const int rc = Startup::_Main(*App(), "ZelvinOCR");
        std::unique_ptr<Ui> failing = Ui::install(std::move(scripted));
        App()->documentArguments.clear();

        QCOMPARE(rc, 1);
        QCOMPARE(shownPastUi, QString());
        QCOMPARE(static_cast<FailingUi&>(*failing).messages,
                 QStringList{QStringLiteral("Zelvin OCR could not start: the display went away")});
        QVERIFY(!SharedInstance<winImageViewer>::existing());
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<winImageViewer*>(widget));
    }

    // Exit chosen before the event loop runs is not forgotten when it starts:
    // the program ends with 0 instead of waiting in the loop for ever.
    void exitDuringStartUpEndsTheProgram()
    {
        QTemporaryDir dir;
        delete SharedInstance<winImageViewer>::existing();
        App()->documentArguments = {notAPicture(dir.path())};
        std::unique_ptr<Ui> scripted = Ui::install(std::make_unique<QuittingUi>());
        // A forgotten request would leave the loop running: end it with 7 so
        // the failure shows instead of a hang.
        QTimer guard;
        guard.setSingleShot(true);
        guard.setInterval(20000);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start();
        const int rc = Startup::_Main(*App(), "ZelvinOCR");
        guard.stop();
        std::unique_ptr<Ui> quitting = Ui::install(std::move(scripted));
        App()->documentArguments.clear();

        QCOMPARE(static_cast<QuittingUi&>(*quitting).messages, QStringList{QStringLiteral("Failed to load image.")});
        QCOMPARE(rc, 0);
        TestSupport::freshMainWindow();
    }

    // Ended by a signal, the program goes out through its event loop: a
    // clean exit, and its private temporary folder is gone.
    void signalEndsTheProgramCleanly_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("startUpMessage");
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << false;
        // Start-up still waits in "Failed to load image." when the signal comes.
        QTest::newRow("SIGTERM during start-up") << int(SIGTERM) << true;
    }

    void signalEndsTheProgramCleanly()
    {
        QFETCH(int, number);
        QFETCH(bool, startUpMessage);
        QTemporaryDir tmp;
        const QStringList arguments = startUpMessage ? QStringList{notAPicture(tmp.path())} : QStringList();
        QProcess program;
        startProgram(program, tmp.path(), {.arguments = arguments});
        QVERIFY(program.waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(privateFolders(tmp.path()).size(), 1, 30000);

        QCOMPARE(::kill(pid_t(program.processId()), number), 0);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(privateFolders(tmp.path()), QStringList());
    }

    // The window closed through the window system while a command's work
    // runs: the program ends once the command has, with a clean exit and
    // its private temporary folder gone.
    void closingDuringACommandEndsCleanly()
    {
        QTemporaryDir tmp;
        QImage picture(1600, 1200, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = qRgb((x * 7 + y * 13) & 255, (x * y) & 255, (x ^ y) & 255);
        }
        const QString path = QDir(tmp.path()).filePath(QStringLiteral("photo.png"));
        QVERIFY(picture.save(path));
        QProcess program;
        startProgram(program, tmp.path(),
                     {.arguments = {path}, .executable = QStringLiteral("close_during_work_driver")});
        QVERIFY(program.waitForStarted(10000));
        QVERIFY(program.waitForFinished(120000));
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()).trimmed(),
                 QStringLiteral("closed during the work: yes"));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(privateFolders(tmp.path()), QStringList());
    }

    // After a kit command, whose work ran on the kit's helper threads, the
    // program still ends at once when its window is closed: the helpers,
    // idle, keep nothing waiting.
    void endsCleanlyAfterAKitCommand()
    {
        QTemporaryDir tmp;
        QImage picture(1600, 1200, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = qRgb(40 + (x * 7 + y * 13) % 120, 60 + (x * y) % 100, 50 + (x ^ y) % 90);
        }
        const QString path = QDir(tmp.path()).filePath(QStringLiteral("photo.png"));
        QVERIFY(picture.save(path));
        QProcess program;
        startProgram(program, tmp.path(),
                     {.arguments = {path}, .executable = QStringLiteral("kit_command_exit_driver")});
        QVERIFY(program.waitForStarted(10000));
        QVERIFY(program.waitForFinished(120000));
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()).trimmed(), QStringLiteral("stretched: yes"));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(privateFolders(tmp.path()), QStringList());
    }

    // Started with hang-ups ignored (nohup), the program keeps ignoring them.
    void ignoredHangupStaysIgnored()
    {
        QTemporaryDir tmp;
        QProcess program;
        startProgram(program, tmp.path(), {.ignoredSignal = SIGHUP});
        QVERIFY(program.waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(privateFolders(tmp.path()).size(), 1, 30000);

        QCOMPARE(::kill(pid_t(program.processId()), SIGHUP), 0);
        QVERIFY(!program.waitForFinished(1500));
        program.terminate();
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(privateFolders(tmp.path()), QStringList());
    }

    // The program's debug lines (here the image library's set-up) reach
    // stderr only when QT_LOGGING_RULES asks for them.
    void debugLinesOnlyWhenAskedFor_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no rules") << QString() << false;
        QTest::newRow("zelvin debug") << QStringLiteral("zelvin.*.debug=true") << true;
    }

    void debugLinesOnlyWhenAskedFor()
    {
        QFETCH(QString, rules);
        QTemporaryDir tmp;
        QProcess program;
        startProgram(program, tmp.path(), {.loggingRules = rules});
        QVERIFY(program.waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(privateFolders(tmp.path()).size(), 1, 30000);
        program.terminate(); // handled after start-up, so its lines are all out
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        QTEST(errors.contains(QStringLiteral("GraphicsMagick ready")), "shown");
    }

    void heavyLibrariesWaitForTheirCommand()
    {
        // The OCR engine, the scanner layer and the cameras load with the
        // first command that needs them, Qt's image format plugins with the
        // first picture Qt reads: none is there when the window shows.
        QTemporaryDir tmp;
        QProcess program;
        startProgram(program, tmp.path(), {.loggingRules = QStringLiteral("zelvin.app.debug=true")});
        QVERIFY(program.waitForStarted(10000));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardError()).contains("main window first painted"), 30000);
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        program.terminate();
        QVERIFY(program.waitForFinished(30000));
        QVERIFY(mapped.contains("/libQt6Widgets.so")); // the list is the program's
        for (const char* library :
             {"/libtesseract.so", "/liblept.so", "/libsane.so", "/libQt6Multimedia.so", "/plugins/imageformats/"})
            QVERIFY2(!mapped.contains(library), library);
    }

    // The program's file names none of the libraries its modules load on
    // first use, so the dynamic loader never loads them at start-up.
    void programNeedsNoHeavyLibrary_data()
    {
        QTest::addColumn<QString>("library");
        for (const char* name : {"libGraphicsMagick", "libtesseract", "liblept", "libsane", "libQt6Multimedia",
                                 "libQt6Pdf", "libQt6PrintSupport"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void programNeedsNoHeavyLibrary()
    {
        QFETCH(QString, library);
        QProcess readelf;
        readelf.start(QStringLiteral(ZELVIN_READELF),
                      {QStringLiteral("-d"), QCoreApplication::applicationDirPath() + QStringLiteral("/ZelvinOCR")});
        QVERIFY(readelf.waitForFinished(30000));
        QCOMPARE(readelf.exitCode(), 0);
        const QStringList needed =
            QString::fromLocal8Bit(readelf.readAllStandardOutput()).split(u'\n').filter(QStringLiteral("(NEEDED)"));
        QVERIFY(!needed.filter(QStringLiteral("[libQt6Widgets.so")).isEmpty()); // the list is the program's
        QVERIFY2(needed.filter(library).isEmpty(), qPrintable(needed.join(u'\n')));
    }

    // Once the window has painted, the image library loads on a thread of
    // its own, though no command has asked for it yet.
    void imageLibraryLoadsOnceTheWindowShows()
    {
        QTemporaryDir tmp;
        QProcess program;
        startProgram(program, tmp.path(), {.loggingRules = QStringLiteral("zelvin.*.debug=true")});
        QVERIFY(program.waitForStarted(10000));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardError()).contains("GraphicsMagick ready"), 30000);
        program.terminate();
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const qsizetype painted = said.indexOf("main window first painted");
        const qsizetype loaded = said.indexOf("/libzelvin-magick.so");
        QVERIFY2(painted >= 0 && loaded > painted, said.constData());
    }

    // A picture named on the command line is read through the image
    // library's module, loaded for it, and becomes the document, shown at
    // its actual size under its name.
    void aPictureNamedOnTheCommandLineOpens()
    {
        QTemporaryDir tmp;
        QImage picture = TestSupport::coordinatePicture(9, 7);
        picture.setPixel(4, 3, qRgba(200, 100, 50, 128));
        const QString path = TestSupport::writePicture(tmp.filePath(QStringLiteral("named.png")), picture);
        QProcess program;
        startProgram(program, tmp.path(),
                     {.arguments = {path}, .executable = QStringLiteral("open_picture_driver")});
        QVERIFY(program.waitForStarted(10000));
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()).trimmed().split(u'\n'),
                 QStringList({QStringLiteral("document 9x7 ") + pixelDigest(picture),
                              QStringLiteral("title Zelvin OCR - Image Name = named.png"), QStringLiteral("zoom 1"),
                              QStringLiteral("module loaded")}));
        QCOMPARE(privateFolders(tmp.path()), QStringList());
    }

    void menuBarExtensionShowsTheStyleIcon()
    {
        // Read late, the icon is still the one the style draws, at each size.
        QStyle* style = QApplication::style();
        auto* proxy = dynamic_cast<QProxyStyle*>(style);
        QVERIFY(proxy);
        const QIcon shown = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        const QIcon own = proxy->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.availableSizes(), own.availableSizes());
        for (const int side : {16, 24, 32}) {
            const QImage expected = own.pixmap(side).toImage();
            QVERIFY(!expected.isNull());
            QCOMPARE(shown.pixmap(side).toImage(), expected);
        }
    }

    void programStartsAndRunsItsEventLoop()
    {
        // The real program, headless: it gets through start-up and waits for
        // the user. (Closing its window ending the run is checked in-process.)
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ZelvinOCR"), {});
        QVERIFY(program.waitForStarted(10000));
        QVERIFY(!program.waitForFinished(1500)); // still running: the event loop is up
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
    }
};

ZELVIN_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
