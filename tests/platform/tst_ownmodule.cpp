// The program's own modules: found only beside the program, by absolute
// path; what cannot be had is a UserError that names the module.
#include "errorof.h"

#include "platform/ownmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class OwnModuleTest : public QObject {
    Q_OBJECT
private slots:
    void entryOfABuiltModule()
    {
        const QFunctionPointer first = OwnModule::entry("zelvin-ocr", "zelvinMakeOcrBackend");
        QVERIFY(first);
        // Loaded once: the same entry again.
        QVERIFY(OwnModule::entry("zelvin-ocr", "zelvinMakeOcrBackend") == first);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<QStringList>("expectedParts");
        QTest::newRow("no such module") << QByteArray("zelvin-none") << QByteArray("anything")
                                        << QStringList{"zelvin-none", "could not be loaded"};
        QTest::newRow("no such entry") << QByteArray("zelvin-ocr") << QByteArray("zelvinNoSuchEntry")
                                       << QStringList{"zelvin-ocr", "zelvinNoSuchEntry"};
        // A module of that name in the working directory is never taken.
        QTest::newRow("only in the working directory") << QByteArray("zelvin-planted") << QByteArray("anything")
                                                       << QStringList{"zelvin-planted", "could not be loaded"};
    }
    void failures()
    {
        QFETCH(QByteArray, module);
        QFETCH(QByteArray, symbol);
        QFETCH(QStringList, expectedParts);
        QTemporaryDir work;
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/libzelvin-ocr.so"),
                            work.filePath(QStringLiteral("libzelvin-planted.so"))));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        const QString message = errorOf([&] { OwnModule::entry(module.constData(), symbol.constData()); });
        QDir::setCurrent(before);
        for (const QString& part : expectedParts)
            QVERIFY2(message.contains(part), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(OwnModuleTest)
#include "tst_ownmodule.moc"
