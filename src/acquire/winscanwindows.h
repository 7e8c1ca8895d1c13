#pragma once
#include "dialogs/dialogframe.h"
#include "platform/sharedinstance.h"

#include <QImage>
#include <array>
#include <memory>

class QPushButton;
class Scanner;

// The Scan Image window: Scan runs the acquisition dialog, shows the scan
// fitted to the canvas and keeps it as "temp.bmp" in the private temporary
// folder; OK leaves that file for the scan command (fTemp, ModalResult 1).
// The file only ever holds this window's last good scan: it is removed when
// the window opens and when it closes without OK, and OK is enabled only
// while it exists.
class winScanWindows : public DialogFrame, public SharedInstance<winScanWindows> {
    Q_OBJECT
    friend class SharedInstance<winScanWindows>;

public:
    ~winScanWindows() override;

    QPushButton* btnScan = nullptr;
    QWidget* Canvas1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The preview drawn at the canvas's top left: pic itself when it fits,
    // else a copy scaled down to fit. Null until a scan.
    QImage m_Picture;
    // The last scan at full size; the prompt picture before any.
    QImage pic;
    // The prompt, drawn beneath the preview.
    QImage backdrop;

    void Event_Opening() override;
    void btnScan_Pressed();
    void btnOK_Pressed();
    void SetPicture();

    // Baselines of the prompt's three lines on a canvas of that height.
    static std::array<double, 3> promptBaselines(int canvasHeight);
    // The prompt picture for a canvas of that size.
    static QImage promptPicture(QSize canvas);
    // "temp.bmp" in the private temporary folder.
    static QString scanFilePath();

    static constexpr int kFormWidth = 611;
    static constexpr int kFormHeight = 523;

protected:
    winScanWindows();
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void CreateControls();
    // Writes the scan to the scan file (write, then rename); false after telling the user.
    bool keepScan(const QImage& scan);

    std::unique_ptr<Scanner> m_scanner; // null when the scanner layer did not start
};
