#pragma once
#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

#include "menus/winimageviewermenubar.h"
#include "ocr/ocrengine.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPainter;
class QPlainTextEdit;
class QPushButton;

// The canvas of the result window: it hands its painter to the window.
class OcrCanvas : public QWidget {
    Q_OBJECT
public:
    explicit OcrCanvas(QWidget* parent = nullptr);
    QSize sizeHint() const override;

signals:
    void Paint(QPainter* g);

protected:
    void paintEvent(class QPaintEvent* event) override;
};

// The result of one OCR run: the recognised picture with its word boxes beside
// the editable text. Every run opens a window of its own (no shared instance);
// closing it releases its engine and picture, and so does the program's quit.
class WindowOCR : public QMainWindow {
    Q_OBJECT
public:
    WindowOCR();
    ~WindowOCR() override;

    // Recognises the picture in file with the engine language code(s), shows
    // this window, puts the text into the text area and the application object,
    // and hides the main window's busy label. An engine that cannot start is
    // reported and closes this window unshown; a file that holds no picture is
    // reported and leaves it shown, empty.
    void Init(const QString& file, const QString& language);

    // ---- Properties ----
    std::unique_ptr<OcrEngine> OCR; // the engine of this run, kept for its words
    QString OCRText;                // the recognised text, native line endings
    QImage pic;                     // the recognised picture

    // ---- Controls ----
    QCheckBox* CheckBox1 = nullptr; // "Show Confidence (red is bad, green is good)"
    QCheckBox* CheckBox2 = nullptr; // "Show rectangles"
    OcrCanvas* Out = nullptr;
    QPlainTextEdit* EditField1 = nullptr;
    QLineEdit* txtFontSize = nullptr;
    QLabel* lblFontSize = nullptr;
    QPushButton* btnTranslateToEnglish = nullptr;

    // ---- Event handlers ----
    void CheckBox1_ValueChanged();
    void CheckBox2_ValueChanged();
    void Out_Paint(QPainter* g);
    void txtFontSize_TextChanged();
    void btnTranslateToEnglish_Pressed();

    // ---- Menu handlers, bound by item name ----
    bool _FileSaveAs_Action();
    bool _HelpAbout_Action(qint64 index);

    // ---- Menu items of this window's bar, by name; NilObjectError when missing ----
    QAction* FileMenu() const;
    QAction* FileSaveAs() const;
    QAction* EditMenu() const;
    QAction* EditUndo() const;
    QAction* EditSeparator1() const;
    QAction* EditCut() const;
    QAction* EditCopy() const;
    QAction* EditPaste() const;
    QAction* EditClear() const;
    QAction* EditSeparator2() const;
    QAction* EditSelectAll() const;
    QAction* HelpMenu() const;
    QAction* HelpAbout() const;

    static constexpr int kFormWidth = 846;
    static constexpr int kFormHeight = 710;
    static constexpr int kMinWidth = 1000;
    static constexpr int kMinHeight = 500;
    static constexpr int kCanvasWidth = 482;
    static constexpr int kCanvasHeight = 590;

private:
    void Layout();
    void CreateControls();
    void AddMenuHandlers();
    QAction* menuItem(const char* name) const;
    // Runs the handler registered under the chosen item's name, if any.
    // The Edit items act on the text control that has the focus in this window.
    bool editCommand(const QString& command);
    void showTranslationWindow();

    QMenuBar* m_menuBar = nullptr;
    winImageViewerMenuBar::Handlers m_menuHandlers;
};
