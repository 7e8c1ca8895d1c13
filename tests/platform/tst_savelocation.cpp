/*
 * Triggers each command that asks for a file name and checks the path it suggests, once with a
 * Documents folder in the home directory and once without. The home directory is a temporary one,
 * set through the environment before any window is made. askFor() runs the command,
 * TestSupport::ui() records the call for the save dialog, and the test compares the recorded path
 * with the expected folder and name.
 */
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "ocr/windowocr.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

// Every save dialog suggests a file name inside a folder that exists: the
// documents folder when there is one, else home; never a bare folder name.
class SaveLocationTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Holds the file that is opened by path, outside the home directory, so its folder cannot be
    // mistaken for the fallback.
    QTemporaryDir m_elsewhere;

    QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }

    // Runs the command that asks for a file name, answering "cancelled".
    void askFor(const QString& command)
    {
        if (command == QLatin1String("OCR text")) {
            auto* window = new WindowOCR();
            // The window has no parent or other owner, so closing it at the end of this branch is
            // what frees it.
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->show();
            window->FileSaveAs()->trigger();
            window->close();
            return;
        }
        if (command == QLatin1String("Save of a pasted picture")) {
            winImageViewer* w = TestSupport::freshMainWindow();
            QGuiApplication::clipboard()->setImage(TestSupport::filled(8, 6));
            w->EditPaste()->trigger();
            w->FileSave()->trigger();
            return;
        }
        if (command == QLatin1String("Save As of an opened file")) {
            const QString path = TestSupport::writePicture(m_elsewhere.filePath(QStringLiteral("kept.png")),
                                                           TestSupport::filled(8, 6));
            TestSupport::freshMainWindow({path})->FileSaveAs()->trigger();
            return;
        }
        // The two remaining commands need a picture in the window; a command not matched by name
        // ends up as the PDF export.
        winImageViewer* w = TestSupport::windowWith(TestSupport::filled(8, 6));
        if (command == QLatin1String("Save As"))
            w->FileSaveAs()->trigger();
        else
            w->FileExporttoPDF()->trigger();
    }

private slots:
    void initTestCase()
    {
        // Qt finds the documents folder from HOME (no user-dirs file in this config folder).
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toUtf8());
    }
    void init() { TestSupport::resetUi(); }

    void suggestedFileIsInAFolderThatExists_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("withDocuments");
        QTest::addColumn<QString>("folder"); // "": the documents folder, else home
        QTest::addColumn<QString>("name");
        // Runs each command under both conditions, ten rows in all. A row without a folder leaves
        // the choice to the test, which works it out from withDocuments.
        for (const bool withDocuments : {true, false}) {
            const char* where = withDocuments ? "with Documents" : "without Documents";
            auto row = [&](const char* command, const QString& name, const QString& folder = QString()) {
                QTest::addRow("%s, %s", command, where)
                    << QString::fromLatin1(command) << withDocuments << folder << name;
            };
            row("OCR text", QStringLiteral("OCR-Text.txt"));
            row("Save As", QStringLiteral("Untitled.png"));
            row("Export to PDF", QStringLiteral("Zelvin OCR.pdf"));
            row("Save of a pasted picture", QStringLiteral("Pasted-Image.png"));
            // A file of the user's keeps its own folder.
            row("Save As of an opened file", QStringLiteral("kept.png"),
                QFileInfo(m_elsewhere.path()).canonicalFilePath());
        }
    }

    void suggestedFileIsInAFolderThatExists()
    {
        QFETCH(QString, command);
        QFETCH(bool, withDocuments);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        // Both calls also succeed when there is nothing to do, so the rows do not depend on the
        // order in which they run.
        if (withDocuments)
            QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Documents")));
        else
            QVERIFY(QDir(documents()).removeRecursively());
        if (folder.isEmpty())
            folder = withDocuments ? documents() : m_home.path();

        askFor(command);
        QVERIFY(TestSupport::ui().messages.isEmpty());
        // Exactly one dialog, and no message before it; otherwise the first recorded call might
        // not belong to this command.
        QCOMPARE(TestSupport::ui().saveCalls.size(), 1);
        const QFileInfo suggested(TestSupport::ui().saveCalls.first().directory);
        QCOMPARE(suggested.absoluteFilePath(), QDir(folder).filePath(name));
        QVERIFY(suggested.absoluteDir().exists());
        // Without Documents, "Save As" must give Untitled.png in the home directory. A suggestion
        // that is itself a folder would mean that the file name was lost.
        QVERIFY(!suggested.isDir());
    }
};

ZELVIN_TEST_MAIN(SaveLocationTest)
#include "tst_savelocation.moc"
