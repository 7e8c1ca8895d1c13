#pragma once
#include "barcode/decodedcode.h"
#include "platform/sharedinstance.h"

#include <QImage>
#include <QList>
#include <QWidget>

class QLabel;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// The picture area of the Read Barcodes window: its window paints it.
class BarcodeCanvas : public QWidget {
    Q_OBJECT
public:
    explicit BarcodeCanvas(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The Read Barcodes window: decodes every code of the document's picture once,
// as it opens, lists one row per code, shows the selected one's text,
// symbology and red outline, and copies them. A picture changed later is
// decoded only by a new window.
class winBarcode : public QWidget, public SharedInstance<winBarcode> {
    Q_OBJECT
    friend class SharedInstance<winBarcode>;

public:
    static inline const QString kUnreadable = QStringLiteral("The barcodes of this picture could not be read.");
    // The list's last line when a format could be read only in part.
    static inline const QString kMayHoldMore
        = QStringLiteral("The picture may hold more codes that could not be read.");

    BarcodeCanvas* Canvas1 = nullptr;
    QLabel* lblData = nullptr;
    QPlainTextEdit* txtResult = nullptr;
    QLabel* lblCodeType = nullptr;
    QTreeWidget* lstResults = nullptr;
    QPushButton* btnCopyBarcodeData = nullptr;
    QPushButton* btnCopyBarcodeData1 = nullptr;

    // The document's picture as it was decoded; null when there was none.
    QImage m_Image;
    // What Canvas1 shows: m_Image with the selected code's outline; null
    // until a row is selected.
    QImage imageToDraw;

    // The shared window, shown and brought forward; nothing when the document
    // has no picture (the window then closes as it opens).
    static winBarcode* showShared(QWidget* over = nullptr);

    // The code each row holds, in row order (the closing note holds none).
    QList<DecodedCode> codes() const;

    void Canvas1_Paint(QPainter& g);
    void lstResults_SelectionChanged();
    void btnCopyBarcodeData_Pressed();
    void btnCopyBarcodeData1_Pressed();
    // False when there is no picture to read: the window is not to be shown.
    bool Event_Opening();

protected:
    winBarcode();

private:
    int selectedRow() const;
    bool m_opened = false;
    // The text last put into txtResult, as decoded: the copy buttons copy
    // this, since the text area turns line and paragraph separators into
    // line breaks when asked for its text.
    QString m_shownText;
};
