#include "testsupport.h"

#include "app/filetypes.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"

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
