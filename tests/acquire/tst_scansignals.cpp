// The real program after a scan through SANE's test backend: its handling of
// the termination signals and of SIGPIPE is still its own, although SANE's
// reader threads reset them for the whole process.
#include "testsupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

namespace {

// The private folders a program started with TMPDIR=tmp has made there.
QStringList privateFolders(const QString& tmp)
{
    return QDir(tmp).entryList({QStringLiteral("zelvin-ocr-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class ScanSignalsTest : public QObject {
    Q_OBJECT
private slots:
    void signalAfterAScanEndsTheProgramCleanly_data()
    {
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<bool>("adopt");
        QTest::newRow("SIGTERM, scan window up") << QList<int>{SIGTERM} << false;
        QTest::newRow("SIGINT, scan window up") << QList<int>{SIGINT} << false;
        QTest::newRow("SIGHUP, scan window up") << QList<int>{SIGHUP} << false;
        QTest::newRow("SIGTERM, scan adopted") << QList<int>{SIGTERM} << true;
        // An ignored SIGPIPE does nothing; the SIGTERM after it ends the run.
        QTest::newRow("SIGPIPE, then SIGTERM") << QList<int>{SIGPIPE, SIGTERM} << false;
        QTest::newRow("SIGPIPE, then SIGTERM, scan adopted") << QList<int>{SIGPIPE, SIGTERM} << true;
    }

    void signalAfterAScanEndsTheProgramCleanly()
    {
        QFETCH(QList<int>, sent);
        QFETCH(bool, adopt);
        QTemporaryDir tmp;
        QTemporaryDir home;
        const QString sane = home.filePath(QStringLiteral("sane"));
        QVERIFY(QDir().mkpath(sane));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Documents"))));
        QFile dll(sane + QStringLiteral("/dll.conf"));
        QVERIFY(dll.open(QIODevice::WriteOnly));
        dll.write("test\n");
        dll.close();
        // The backend's own settings as Debian ships them, scanned in colour at
        // the dialog's 300 dpi: 944 x 1181.
        QVERIFY(QFile::copy(QStringLiteral("/etc/sane.d/test.conf"), sane + QStringLiteral("/test.conf")));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home.filePath(QStringLiteral("Documents")));
        env.insert(QStringLiteral("SANE_CONFIG_DIR"), sane);
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        program.setProcessEnvironment(env);
        // The signals at their defaults, as a terminal gives them.
        program.setChildProcessModifier([] {
            for (const int number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
                ::signal(number, SIG_DFL);
        });
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/acquire_scan_driver"),
                      {adopt ? QStringLiteral("adopt") : QStringLiteral("open")});
        QVERIFY(program.waitForStarted(10000));
        // The driver says what it scanned once the scan is in.
        QString out;
        const auto said = [&] {
            out += QString::fromLocal8Bit(program.readAllStandardOutput());
            return out.contains(u'\n') || program.state() == QProcess::NotRunning;
        };
        QTRY_VERIFY_WITH_TIMEOUT(said(), 60000);
        QCOMPARE(out, QStringLiteral("scanned 944x1181\n"));
        const QStringList folders = privateFolders(tmp.path());
        QCOMPARE(folders.size(), 1);
        // The scan window keeps its scan as a file until OK.
        QCOMPARE(QFile::exists(QDir(tmp.path()).filePath(folders[0] + QStringLiteral("/temp.bmp"))), !adopt);

        for (const int number : sent)
            QCOMPARE(::kill(pid_t(program.processId()), number), 0);
        QVERIFY(program.waitForFinished(30000));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(program.readAllStandardError()));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(privateFolders(tmp.path()), QStringList());
    }
};

ZELVIN_TEST_MAIN(ScanSignalsTest)
#include "tst_scansignals.moc"
