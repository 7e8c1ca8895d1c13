// The About and licence windows of a program copied under another name into a
// folder with nothing beside it. It prints what they show on stdout.
#include "about/abouttexts.h"
#include "about/winabout.h"
#include "about/winlicense.h"
#include "app/startup.h"
#include "app/zelvinocr.h"
#include "platform/pressablelabel.h"
#include "platform/scriptedui.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

namespace {

void print(const QString& line)
{
    // The name can hold characters beyond ASCII, so the line goes out as UTF-8 with its byte
    // count, and the test that runs this program decodes it the same way.
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is built, so the variable must be
    // set before app. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ZelvinOCR app(argc, argv);
    auto scripted = std::make_unique<ScriptedUi>();
    // The plain pointer is taken before the move hands the object to Ui; the message count at the
    // end is read through it.
    ScriptedUi* ui = scripted.get();
    Ui::install(std::move(scripted));
    Startup::_EarlyStartup(app, argv[0]);

    winAbout* about = winAbout::showShared();
    print(QStringLiteral("name: ") + about->lblProgramName->text());
    print(QStringLiteral("format: ")
          + (about->lblProgramName->textFormat() == Qt::PlainText ? QStringLiteral("plain") : QStringLiteral("rich")));
    QStringList controls;
    // Direct children come in the order they were added to the window. The test compares the
    // joined names as one string, so a changed order shows as well as a missing control.
    for (QWidget* child : about->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        controls << child->objectName();
    print(QStringLiteral("controls: ") + controls.join(u','));
    print(QStringLiteral("donate picture: ")
          + (about->imgDonate->pixmap().isNull() ? QStringLiteral("none") : QStringLiteral("shown")));

    QTest::mouseClick(about->btnLicense, Qt::LeftButton);
    int licences = 0;
    winLicense* license = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* w = qobject_cast<winLicense*>(widget)) {
            ++licences;
            license = w;
        }
    }
    print(QStringLiteral("licence windows: ") + QString::number(licences));
    if (license) {
        const QString text = license->txtLicense->toPlainText();
        const QString title = about->lblProgramName->text();
        // The title is on the third line, index 2. value() gives an empty string when the text has
        // fewer lines, so a short text ends in "other text" instead of an assertion.
        if (text == AboutTexts::licenseAgreement(title) && text.split(u'\n').value(2) == "Software Title: " + title)
            print(QStringLiteral("licence: agreement for ") + title);
        else
            print(QStringLiteral("licence: other text"));
    }
    print(QStringLiteral("messages: ") + QString::number(ui->messages.size()));
    std::fflush(stdout);
    // Both windows go before app leaves scope, because no widget may outlive the application
    // object. Deleting a null license does nothing.
    delete license;
    delete about;
    return 0;
}
