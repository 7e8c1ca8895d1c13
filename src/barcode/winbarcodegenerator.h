#pragma once
#include "dialogs/dialogframe.h"
#include "platform/sharedinstance.h"

#include <QImage>

class Anchors;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The barcode generator: the user types data, picks one of 96 symbologies
// and three options, previews the barcode fitted into the window, and OK
// makes the full-size barcode the main window's picture (ModalResult 1).
// Cancel, Escape and the close box leave ModalResult 0 and the picture as it
// was. Return presses no button. A fresh window every time it is opened.
class winBarcodeGenerator : public DialogFrame, public SharedInstance<winBarcodeGenerator> {
    Q_OBJECT
    friend class SharedInstance<winBarcodeGenerator>;

public:
    // The last generated barcode at zint's size (turned when that was asked);
    // null while there is none. OK hands this picture over, never the preview.
    QImage mypictBuffer;

    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnClearAll_Pressed();
    void btnClearBarcode_Pressed();
    void btnClearData_Pressed();
    void btnGenerate_Pressed();
    void btnOK_Pressed();
    void Event_Opening() override;
    // Fits mypictBuffer into the preview's new size; nothing without a barcode.
    void Event_Resized();

    static constexpr int kFormWidth = 600;
    static constexpr int kFormHeight = 418;

protected:
    winBarcodeGenerator();
    // index: the chosen row + 1. A refused generation empties the preview
    // and mypictBuffer, then shows its message.
    void Generate(bool showText, qint64 index, const QString& data, bool rotate90, bool whiteSpace);

private:
    void CreateControls();
    // The preview shows picture fitted to its size; a preview without area
    // shows nothing (no zero-size picture is made).
    void showFitted(const QImage& picture);

    QLabel* lblData = nullptr;
    QPlainTextEdit* txtData = nullptr;
    QLabel* imgBarcode = nullptr;
    QPushButton* btnClearAll = nullptr;
    QPushButton* btnClearBarcode = nullptr;
    QPushButton* btnClearData = nullptr;
    QLabel* lblSymbology = nullptr;
    QPushButton* btnGenerate = nullptr;
    QCheckBox* ckbShowLabel = nullptr;
    QCheckBox* ckbRotate90 = nullptr;
    QCheckBox* ckbWhiteSpace = nullptr;
    QComboBox* cmbSymbology = nullptr;
    Anchors* m_anchors = nullptr;
};
