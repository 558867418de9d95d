#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace e2e {

// Takes what the desktop's opener is handed instead of starting a program (a receiver for
// QDesktopServices::setUrlHandler).
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace e2e
