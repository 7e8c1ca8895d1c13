#pragma once
#include <QProxyStyle>

// The application's style as Qt chose it, except that the menu bar's
// extension icon is read from its file only when it is first drawn. Read at
// once, as every menu bar does when it is made, it made Qt load each of its
// image format plugins while the first window was being built; the button
// shows only when the menus do not fit.
class DeferredIconStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Makes it the application's style; once, before the first window.
    static void install();
};
