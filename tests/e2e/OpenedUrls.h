#pragma once

#include "tests/e2e/E2EFixture.h"

#include <QDesktopServices>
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

// A program whose opened files land in `opened` rather than in a desktop program.
class E2ECatchingFileOpens : public E2E {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        E2E::TearDown();
    }

    OpenedUrls opened;
};

} // namespace e2e
