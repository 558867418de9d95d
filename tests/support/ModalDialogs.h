#pragma once
// Dialogs that run modally inside the command that opened them (a menu choice, a click) are
// answered from the event loop of their own modal run: once a modal widget of the class is up,
// it is handed to the test's action.

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace tallomer::test {

// Polled every 5 ms from the event loop until a modal widget of class Dialog is up; the watch
// ends with `owner` (the window of the test's Space) when no such dialog came.
template <class Dialog, class Act>
void whenModalRuns(QObject* owner, Act act)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act]() mutable {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

// The next message box answered with Return as a user does once it is drawn: its text and its
// informative text are added to `shown` only when the box and its label stand with ink in the label.
inline void answerAlertOnScreen(QObject* owner, QStringList& shown)
{
    whenModalRuns<QMessageBox>(owner, [&shown](QMessageBox* box) {
        auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        const QImage drawn = informative ? informative->grab().toImage() : QImage();
        bool inked = false;
        for (int y = 0; y < drawn.height() && !inked; ++y)
            for (int x = 0; x < drawn.width() && !inked; ++x)
                inked = drawn.pixel(x, y) != drawn.pixel(0, 0);
        if (box->isVisible() && informative && informative->isVisible() && inked)
            shown << box->text() << informative->text();
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
}

// A Qt file dialog answered as a user does: the file's name typed, then Return. False when the
// dialog has no name field.
inline bool typeIntoFileDialog(QFileDialog* dialog, const QString& name)
{
    auto* typed = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!typed)
        return false;
    typed->setFocus();
    QTest::keyClicks(typed, name);
    QTest::keyClick(typed, Qt::Key_Return);
    return true;
}

} // namespace tallomer::test
