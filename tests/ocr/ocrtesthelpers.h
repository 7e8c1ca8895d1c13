#pragma once
// Pictures, window lookups and the engine's own command-line program, shared
// by the OCR tests.
#include "app/winimageviewer.h"
#include "ocr/windowocr.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QStringList>

namespace OcrTest {

inline constexpr int kDotsPerMeter300 = 11811;

// Lines of text in DejaVu Sans, black on white, drawn at x; one column per
// entry of columns, each column starting at its own x.
inline QImage textPicture(QSize size, int pixelSize, const QList<QPair<int, QStringList>>& columns,
                          QColor ink = Qt::black, QColor paper = Qt::white)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(paper);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(ink);
    for (const auto& column : columns) {
        int y = pixelSize * 2;
        for (const QString& line : column.second) {
            painter.drawText(column.first, y, line);
            y += pixelSize * 2;
        }
    }
    painter.end();
    picture.setDotsPerMeterX(kDotsPerMeter300);
    picture.setDotsPerMeterY(kDotsPerMeter300);
    return picture;
}

// A few words in a large plain font; small enough to sit whole on the result canvas.
inline QImage wordsPicture()
{
    return textPicture({440, 170}, 40, {{20, {QStringLiteral("Hello World"), QStringLiteral("Zelvin reads")}}});
}

inline QImage pagePicture()
{
    return textPicture({760, 300}, 26, {{24, {QStringLiteral("The quick brown fox jumps over"),
                                              QStringLiteral("the lazy dog. Pack my box with"),
                                              QStringLiteral("five dozen liquor jugs, 1234.")}}});
}

// Two columns far enough apart for the engine's layout analysis to find them.
inline QImage twoColumnPicture()
{
    return textPicture({1000, 460}, 22,
                       {{30, {QStringLiteral("The left column tells a story"), QStringLiteral("about a small turtle that"),
                              QStringLiteral("walked along the river bank"), QStringLiteral("every morning before dawn"),
                              QStringLiteral("and counted the stones.")}},
                        {540, {QStringLiteral("The right column speaks of"), QStringLiteral("winter nights in the north,"),
                               QStringLiteral("long and cold and quiet,"), QStringLiteral("when the stars shine bright"),
                               QStringLiteral("over the frozen lakes.")}}});
}

// What the engine's own program prints for a file.
inline QString commandLineText(const QString& file, const QString& language, int psm)
{
    QProcess process;
    process.start(QStringLiteral("tesseract"),
                  {file, QStringLiteral("-"), QStringLiteral("-l"), language, QStringLiteral("--psm"), QString::number(psm)});
    if (!process.waitForFinished(240000))
        return QStringLiteral("<tesseract did not finish>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QList<WindowOCR*> resultWindows()
{
    QList<WindowOCR*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<WindowOCR*>(widget); window && window->isVisible())
            windows << window;
    }
    return windows;
}

// Runs body and returns the one result window it opened, or nullptr.
template <class Body>
WindowOCR* newResultWindow(Body body)
{
    const QList<WindowOCR*> before = resultWindows();
    body();
    WindowOCR* found = nullptr;
    for (WindowOCR* window : resultWindows()) {
        if (!before.contains(window))
            found = window;
    }
    return found;
}

inline void closeResultWindows()
{
    // Collected first: a window takes its menus (top-level widgets too) with it.
    QList<QPointer<WindowOCR>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<WindowOCR*>(widget))
            windows << window;
    }
    for (const QPointer<WindowOCR>& window : windows)
        delete window.data();
}

} // namespace OcrTest
