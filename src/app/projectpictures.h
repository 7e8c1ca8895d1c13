#pragma once
#include <QImage>
#include <QString>

// A picture shipped beside the program, read on first use and kept. A failed
// read is tried again on the next call; a successful one happens once.
class ProjectPicture {
public:
    // folder empty: the folder of the program's executable.
    explicit ProjectPicture(QString fileName, QString folder = {});

    // The picture, or a null QImage while the file cannot be read.
    const QImage& get();

    QString filePath() const;

private:
    QString m_fileName;
    QString m_folder;
    bool m_firstCall = true;
    QImage pic;
};

// The cross-hair of the image view's cursor ("CrosshairImage.png").
const QImage& CrosshairImage();
// The donate button of the About window ("DonatePayPal.png").
const QImage& DonatePayPal();
