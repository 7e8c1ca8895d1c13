// The About and licence windows, opened through the Help menus and driven as a
// user would, with the scripted Ui recording the web pages asked for.
#include "testsupport.h"

#include "about/abouttexts.h"
#include "about/buildsettings.h"
#include "about/winabout.h"
#include "about/winlicense.h"
#include "app/winimageviewer.h"
#include "ocr/windowocr.h"
#include "platform/pressablelabel.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The application's list of top-level widgets includes hidden ones, so a window that was only
// hidden still counts here. A closed window counts until its queued deletion has run.
template <class T>
QList<T*> openWindows()
{
    QList<T*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<T*>(widget))
            windows << window;
    }
    return windows;
}

// Runs the deletions that closed windows have queued.
void settle()
{
    // Deferred deletions normally wait for control to return to the event loop, which does not
    // happen between two steps of a test. Naming the event type delivers them now, and the null
    // receiver means for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Closes the windows of type T from a list taken beforehand, so the loop does not depend on what
// closing does to the application's own list. The deletions run once, after the last close.
template <class T>
void closeAll()
{
    for (T* window : openWindows<T>())
        window->close();
    settle();
}

// Without a maximise, minimise or close button, title bar kept.
void checkTitleBar(QWidget* window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::Window));
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowFullscreenButtonHint));
}

// The direct children in the order they were added to the window. The list is compared with the
// window built in this process and with the line printed by the copied program, so a new control
// has to be added here at its place.
const QStringList kAboutControls = {QStringLiteral("lblProgramName"), QStringLiteral("lblVersionNumber"),
                                    QStringLiteral("lblCopywrite"),   QStringLiteral("Button1"),
                                    QStringLiteral("lblLink"),        QStringLiteral("imgDonate"),
                                    QStringLiteral("btnLicense")};

} // namespace

class AboutWindowsTest : public QObject {
    Q_OBJECT

private:
    winImageViewer* main = nullptr;

    // Triggers the Help command and returns the window only if exactly one exists. None and two
    // both give null, so the callers' check of the pointer also proves that no second one was
    // built.
    winAbout* openAbout()
    {
        main->menuItem(QStringLiteral("HelpAbout"), 1)->trigger();
        const QList<winAbout*> windows = openWindows<winAbout>();
        return windows.size() == 1 ? windows.first() : nullptr;
    }

    winLicense* onlyLicense()
    {
        const QList<winLicense*> windows = openWindows<winLicense>();
        return windows.size() == 1 ? windows.first() : nullptr;
    }

private slots:
    void initTestCase() { main = TestSupport::freshMainWindow(); }
    // Each test starts with no About or licence window and a reset scripted Ui, while the main
    // window is shared by all of them. Leftover windows would make openAbout and onlyLicense find
    // the wrong one or return null.
    void init()
    {
        TestSupport::resetUi();
        closeAll<winAbout>();
        closeAll<winLicense>();
    }
    void cleanupTestCase()
    {
        closeAll<winAbout>();
        closeAll<winLicense>();
    }

    // ---- licence window ----

    void licenseOpensOnceFromHelpAndAbout()
    {
        QVERIFY(main->_HelpLicenseAgreement_Action());
        winLicense* license = onlyLicense();
        QVERIFY(license);
        QVERIFY(license->isVisible());
        // The second opening goes through the menu item rather than the method; both must lead to
        // the same window, seen by the equal pointer.
        main->menuItem(QStringLiteral("HelpLicenseAgreement"))->trigger();
        QCOMPARE(onlyLicense(), license);

        winAbout* about = openAbout();
        QVERIFY(about);
        // Two clicks in a row on the button of the About window still find the licence window
        // opened from Help, and no second one appears.
        QTest::mouseClick(about->btnLicense, Qt::LeftButton);
        QTest::mouseClick(about->btnLicense, Qt::LeftButton);
        QCOMPARE(onlyLicense(), license);
        QVERIFY(license->isVisible());
        QVERIFY(about->isVisible());
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    void licenseButtonOpensTheWindow()
    {
        winAbout* about = openAbout();
        QVERIFY(about);
        QVERIFY(openWindows<winLicense>().isEmpty());
        QTest::mouseClick(about->btnLicense, Qt::LeftButton);
        QVERIFY(onlyLicense());
        QVERIFY(onlyLicense()->isVisible());
        // Hiding the About window leaves the licence open.
        QTest::mouseClick(about->Button1, Qt::LeftButton);
        QVERIFY(onlyLicense() && onlyLicense()->isVisible());
    }

    void licenseForm()
    {
        QVERIFY(main->_HelpLicenseAgreement_Action());
        winLicense* license = onlyLicense();
        QVERIFY(license);
        QCOMPARE(license->windowTitle(), QStringLiteral("License Agreement"));
        checkTitleBar(license);
        QCOMPARE(license->size(), QSize(600, 576));
        QCOMPARE(license->minimumSize(), QSize(64, 64));
        QCOMPARE(license->maximumSize(), QSize(32000, 32000));
        // The text takes the full width and leaves 39 pixels below it: 576 - 39 = 537. The button
        // keeps 11 pixels to the right and 9 below: 600 - 84 - 11 = 505 and 576 - 24 - 9 = 543.
        QCOMPARE(license->txtLicense->geometry(), QRect(0, 0, 600, 537));
        QCOMPARE(license->btnOK->geometry(), QRect(505, 543, 84, 24));
        QCOMPARE(license->btnOK->text(), QStringLiteral("OK"));
        // The title is worked out here from the running program's file, the same way the window is
        // expected to do it, so this holds under whatever name the test is built.
        QCOMPARE(license->txtLicense->toPlainText(),
                 AboutTexts::licenseAgreement(AboutTexts::programName(App()->ExecutableFile())));
        // The test program has no extension: its whole name is the title.
        QCOMPARE(license->txtLicense->toPlainText().split(u'\n').at(2),
                 QStringLiteral("Software Title: about_windows"));
    }

    void licenseResizeKeepsMargins_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("larger") << QSize(900, 700);
        QTest::newRow("smaller") << QSize(300, 200);
        // At the minimum size the text is 64 by 25. The button is wider than the window and keeps
        // its right margin, so it starts at 64 - 84 - 11 = -31.
        QTest::newRow("smallest") << QSize(64, 64);
    }
    void licenseResizeKeepsMargins()
    {
        QFETCH(QSize, size);
        QVERIFY(main->_HelpLicenseAgreement_Action());
        winLicense* license = onlyLicense();
        QVERIFY(license);
        license->resize(size);
        QCOMPARE(license->size(), size);
        const QRect text = license->txtLicense->geometry();
        QCOMPARE(text.topLeft(), QPoint(0, 0));
        QCOMPARE(text.width(), size.width());
        // The strip below the text stays 39 pixels high at every size, for example 200 - 39 = 161.
        // The lower bound of 0 keeps the expected height from going negative.
        QCOMPARE(text.height(), std::max(0, size.height() - 39));
        const QRect ok = license->btnOK->geometry();
        QCOMPARE(ok.size(), QSize(84, 24));
        QCOMPARE(size.width() - (ok.x() + ok.width()), 11);
        QCOMPARE(size.height() - (ok.y() + ok.height()), 9);
    }

    void licenseHasNoTabStops()
    {
        QVERIFY(main->_HelpLicenseAgreement_Action());
        winLicense* license = onlyLicense();
        QVERIFY(license);
        // Only the Tab bit of the policy is tested, so focus by mouse click may still be allowed;
        // the next test types into this text.
        QVERIFY(!(license->txtLicense->focusPolicy() & Qt::TabFocus));
        QVERIFY(!(license->btnOK->focusPolicy() & Qt::TabFocus));
        // Tab types no tab character into the text.
        QVERIFY(license->txtLicense->tabChangesFocus());
    }

    void licenseOkClosesAndTheNextComposesAfresh()
    {
        QVERIFY(main->_HelpLicenseAgreement_Action());
        // The guarded pointer turns null when the window is destroyed, which is how the test tells
        // a deleted window from a hidden one.
        QPointer<winLicense> first = onlyLicense();
        QVERIFY(first);
        const QString agreement = first->txtLicense->toPlainText();
        // The user may edit the text; nothing of it survives the window.
        QTest::keyClicks(first->txtLicense, QStringLiteral("edited"));
        QVERIFY(first->txtLicense->toPlainText() != agreement);
        QTest::mouseClick(first->btnOK, Qt::LeftButton);
        // OK hides the window at once, but the object lives on until its queued deletion runs. So
        // visibility is checked before settle() and destruction after it.
        QVERIFY(!first->isVisible());
        settle();
        QVERIFY(first.isNull());
        QVERIFY(openWindows<winLicense>().isEmpty());

        QVERIFY(main->_HelpLicenseAgreement_Action());
        winLicense* second = onlyLicense();
        QVERIFY(second);
        // The new window shows the agreement as first composed, without the word typed into the
        // earlier one.
        QCOMPARE(second->txtLicense->toPlainText(), agreement);
    }

    // ---- About window ----

    void aboutLabelsAfterOpening()
    {
        winAbout* about = openAbout();
        QVERIFY(about);
        QVERIFY(about->isVisible());
        // The whole name: nothing is cut from a name without an extension.
        QCOMPARE(about->lblProgramName->text(), QStringLiteral("about_windows"));
        QCOMPARE(about->lblVersionNumber->text(), QStringLiteral("3.5.0"));
        const QStringList lines = about->lblCopywrite->text().split(u'\n');
        QCOMPARE(lines, QStringList({BuildSettings::AuthorCreditText, BuildSettings::CopyrightDateText,
                                     BuildSettings::CopyrightNoticeText}));
        auto* link = about->findChild<QLabel*>(QStringLiteral("lblLink"));
        QVERIFY(link);
        QCOMPARE(link->text(), QStringLiteral("zelvin.example.com"));
        QVERIFY(link->font().underline());
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        // Every label shows its text as typed. A program name such as "<b>x" would otherwise be
        // read as markup and lose characters on the screen.
        for (QLabel* label : about->findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void aboutVersionFromTheApplication()
    {
        ZelvinOCR* app = App();
        // The version numbers belong to the one application object that all tests share. They are
        // put back right after the window opens and before the first check, because a failed check
        // returns at once and would leave 10.12.1234 to the later tests.
        const int major = app->MajorVersion, minor = app->MinorVersion, bug = app->BugVersion;
        app->MajorVersion = 10;
        app->MinorVersion = 12;
        app->BugVersion = 1234;
        winAbout* about = openAbout();
        app->MajorVersion = major;
        app->MinorVersion = minor;
        app->BugVersion = bug;
        QVERIFY(about);
        QCOMPARE(about->lblVersionNumber->text(), QStringLiteral("10.12.1234"));
    }

    void aboutForm()
    {
        // The window is built by the first call that asks for it, so none may exist at this point;
        // init() has closed any earlier one.
        QVERIFY(!winAbout::existing());
        // Built hidden: only the Help command shows it.
        winAbout* about = winAbout::instance();
        QVERIFY(!about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("About"));
        checkTitleBar(about);
        // Equal minimum and maximum sizes fix the window at 234 by 398, so its controls need no
        // rules for resizing.
        QCOMPARE(about->minimumSize(), QSize(234, 398));
        QCOMPARE(about->maximumSize(), QSize(234, 398));
        QStringList names;
        for (QWidget* child : about->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            names << child->objectName();
        QCOMPARE(names, kAboutControls);
        // Here the picture is found. The copy of the small program in a folder of its own prints
        // "none" for the same control.
        QVERIFY(!about->imgDonate->pixmap().isNull());
        QVERIFY(about->Button1->isDefault());
        QVERIFY(!about->btnLicense->isDefault());
        // Both buttons can be reached with Tab, unlike the controls of the licence window, which
        // take no focus that way.
        QVERIFY(about->Button1->focusPolicy() & Qt::TabFocus);
        QVERIFY(about->btnLicense->focusPolicy() & Qt::TabFocus);
        QCOMPARE(about->Button1->geometry(), QRect(81, 356, 80, 22));
        // The form's row, centred, and wide enough for the caption in our face.
        const QRect license = about->btnLicense->geometry();
        QCOMPARE(license.y(), 164);
        QCOMPARE(license.height(), 22);
        // 130 is the least width; a font that needs more room for the caption makes the button
        // wider, so the exact width is not fixed here.
        QVERIFY(license.width() >= std::max(130, about->btnLicense->sizeHint().width()));
        // Whole pixels allow a difference of one. A button 130 wide in the window of 234 starts at
        // 52 and ends at 181, so its centre comes out as 116 against 117.
        QVERIFY(std::abs(license.center().x() - about->width() / 2) <= 1);
    }

    void aboutOneInstanceFromMainAndOcr()
    {
        winAbout* fromMain = openAbout();
        QVERIFY(fromMain);
        auto* ocr = new WindowOCR();
        ocr->show();
        ocr->HelpAbout()->trigger();
        // The list must hold exactly the window opened from the main window, so the OCR window's
        // command neither builds a second nor replaces the first.
        QCOMPARE(openWindows<winAbout>(), QList<winAbout*>({fromMain}));
        QTest::mouseClick(fromMain->Button1, Qt::LeftButton);
        // The window is hidden by now, and the command of the other window brings the same object
        // back.
        ocr->HelpAbout()->trigger();
        QCOMPARE(openWindows<winAbout>(), QList<winAbout*>({fromMain}));
        QVERIFY(fromMain->isVisible());
        ocr->close();
        delete ocr;
    }

    void aboutOkHidesAndTheSameShowsAgain()
    {
        QPointer<winAbout> about = openAbout();
        QVERIFY(about);
        ZelvinOCR* app = App();
        const int major = app->MajorVersion;
        // The version changes while the window exists. The second opening must still show 3.5.0,
        // which proves that its texts are not composed again.
        app->MajorVersion = 9;
        QTest::mouseClick(about->Button1, Qt::LeftButton);
        settle();
        // Still set after the queued deletions have run: OK only hides the window, while closing
        // it destroys it.
        QVERIFY(about);
        QVERIFY(!about->isVisible());
        winAbout* again = openAbout();
        app->MajorVersion = major;
        QCOMPARE(again, about.data());
        QVERIFY(again->isVisible());
        // The texts of its first opening.
        QCOMPARE(again->lblVersionNumber->text(), QStringLiteral("3.5.0"));
    }

    void aboutReturnPressesOk()
    {
        winAbout* about = openAbout();
        QVERIFY(about);
        // The key goes to the window itself, not to a button, so the default button answers it.
        // That is Button1, and therefore no licence window may appear.
        QTest::keyClick(about, Qt::Key_Return);
        QVERIFY(!about->isVisible());
        QVERIFY(openWindows<winLicense>().isEmpty());
    }

    void aboutPressesOpenTheirPages_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("address");
        QTest::newRow("link") << QStringLiteral("lblLink") << BuildSettings::MakerWebPageURL;
        QTest::newRow("donate picture") << QStringLiteral("imgDonate") << BuildSettings::DonationPageURL;
    }
    void aboutPressesOpenTheirPages()
    {
        QFETCH(QString, control);
        QFETCH(QString, address);
        winAbout* about = openAbout();
        QVERIFY(about);
        auto* target = about->findChild<PressableLabel*>(control);
        QVERIFY(target);
        // The press alone opens the page; the release adds nothing.
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(TestSupport::ui().openedUrls, QList<QUrl>({QUrl(address)}));
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(5, 5));
        // The right button opens the page as well. One full click adds one entry, so the list then
        // holds the address twice.
        QTest::mouseClick(target, Qt::RightButton, {}, QPoint(6, 6));
        QCOMPARE(TestSupport::ui().openedUrls, QList<QUrl>({QUrl(address), QUrl(address)}));
        QVERIFY(about->isVisible());
    }

    void aboutPressIsNotReportedHandled()
    {
        winAbout* about = openAbout();
        QVERIFY(about);
        // The handlers are called directly. They return false even though each has opened its
        // page, as the list of addresses below shows.
        QVERIFY(!about->lblLink_MouseDown(0, 0));
        QVERIFY(!about->imgDonate_MouseDown(0, 0));
        QCOMPARE(TestSupport::ui().openedUrls,
                 QList<QUrl>({QUrl(BuildSettings::MakerWebPageURL), QUrl(BuildSettings::DonationPageURL)}));
    }

    void aboutBuiltAgainAfterAClose()
    {
        QPointer<winAbout> first = openAbout();
        QVERIFY(first);
        // A window manager may close it anyway.
        first->close();
        settle();
        QVERIFY(first.isNull());
        winAbout* second = openAbout();
        QVERIFY(second);
        QVERIFY(second->isVisible());
        QCOMPARE(second->lblProgramName->text(), QStringLiteral("about_windows"));
    }

    // ---- a copy of a small program under other names, with nothing beside it ----

    void otherNamesNoFilesBeside_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("markup") << QStringLiteral("<b>x") << QStringLiteral("<b>x");
        QTest::newRow("beyond ASCII with extension") << QStringLiteral("\u00DCber.exe") << QStringLiteral("\u00DCber");
    }
    // Copies the small program under the given file name, runs it and reads what its windows
    // showed. A separate process is needed because the shown name comes from the file of the
    // running program.
    void otherNamesNoFilesBeside()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, shown);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program = folder.filePath(fileName);
        // QFile::copy also carries the permissions over, so the copy can be run. The original must
        // have been built into the same folder as this test.
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/about_name_driver"), program));
        QProcess run;
        // The working folder is the temporary one too, so a relative path leads to the folder that
        // holds nothing but the copy.
        run.setWorkingDirectory(folder.path());
        run.start(program, {});
        QVERIFY(run.waitForFinished(120000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        // The output is compared by whole lines, so their order and anything else printed do not
        // matter. A failed name check shows all lines, joined by "|".
        const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split(u'\n');
        QVERIFY2(lines.contains(QStringLiteral("name: ") + shown), qPrintable(lines.join(u'|')));
        QVERIFY(lines.contains(QStringLiteral("format: plain")));
        QVERIFY(lines.contains(QStringLiteral("controls: ") + kAboutControls.join(u',')));
        QVERIFY(lines.contains(QStringLiteral("donate picture: none")));
        // One window after one click, and the agreement names the copy's shown title, not the name
        // the program was built under.
        QVERIFY(lines.contains(QStringLiteral("licence windows: 1")));
        QVERIFY(lines.contains(QStringLiteral("licence: agreement for ") + shown));
        QVERIFY(lines.contains(QStringLiteral("messages: 0")));
    }
};

ZELVIN_TEST_MAIN(AboutWindowsTest)
#include "tst_windows.moc"
