#include "ocr/winpagesegentationmode.h"

#include "app/winimageviewer.h"
#include "ocr/pagesegmentation.h"
#include "platform/anchors.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

QFont formFont(bool bold)
{
    QFont font = QApplication::font();
    font.setBold(bold);
    font.setPixelSize(12);
    return font;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(formFont(true));
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                        const char* background)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFont(formFont(true));
    button->setStyleSheet(QStringLiteral("QPushButton { color: #000000; background-color: %1; }")
                              .arg(QLatin1String(background)));
    // Not in the tab order, and Return does not press them.
    button->setFocusPolicy(Qt::ClickFocus);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

winPageSegentationMode::winPageSegentationMode(winImageViewer* main)
    : m_main(main)
{
    setWindowTitle(QStringLiteral("Zelvin OCR - Page Segentation Mode"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kFormWidth, kFormHeight);
    CreateControls();
    Event_Opening();
}

void winPageSegentationMode::CreateControls()
{
    Label1 = makeLabel(this, "Label1", QStringLiteral("Choose a Page Segmentation Mode"), {20, 12, 234, 20});
    // The given width fits the original system font; ours may need more.
    Label1->resize(std::max(Label1->width(), Label1->sizeHint().width()), Label1->height());

    pumSegmentation = new QComboBox(this);
    pumSegmentation->setObjectName(QStringLiteral("pumSegmentation"));
    pumSegmentation->setGeometry(20, 35, 560, 22);
    pumSegmentation->setFont(formFont(false));
    for (const PageSegmentationModes::Row& row : PageSegmentationModes::rows())
        pumSegmentation->addItem(QString::fromUtf8(row.text));

    Label2 = makeLabel(this, "Label2",
                       QStringLiteral("OSD stands for Orientation and Script Detection. In the context of this OCR, "
                                      "OSD is a feature that automatically detects the orientation of the text "
                                      "(e.g., rotated 90 degrees clockwise) and identifies the script or language "
                                      "in which the text is written."),
                       {20, 69, 560, 62});
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    btnOK = makeButton(this, "btnOK", QStringLiteral("OK"), {520, 136, 60, 29}, "#80FF80");
    btnCancel = makeButton(this, "btnCancel", QStringLiteral("Cancel"), {448, 136, 60, 29}, "#FF8080");

    using A = Anchors;
    m_anchors = new Anchors(this, QSize(kFormWidth, kFormHeight));
    m_anchors->add(Label1, A::Left | A::Top);
    m_anchors->add(pumSegmentation, A::Left | A::Top);
    m_anchors->add(Label2, A::Left | A::Top);
    m_anchors->add(btnOK, A::Right | A::Bottom);
    m_anchors->add(btnCancel, A::Right | A::Bottom);

    pumSegmentation->setFocus();
    connect(btnOK, &QPushButton::clicked, this, &winPageSegentationMode::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winPageSegentationMode::btnCancel_Pressed);
}

void winPageSegentationMode::Event_Opening()
{
    pumSegmentation->setCurrentIndex(PageSegmentationModes::rowForMode(m_main->PageSegmentation));
}

void winPageSegentationMode::btnOK_Pressed()
{
    const int mode = PageSegmentationModes::modeForRow(pumSegmentation->currentIndex());
    // With no row selected there is no choice to take.
    if (mode < 0) {
        reject();
        return;
    }
    m_main->PageSegmentationSelected = mode;
    confirm();
}

void winPageSegentationMode::btnCancel_Pressed()
{
    reject();
}
