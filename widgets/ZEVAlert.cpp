#include "widgets/ZEVAlert.h"

#include "platform/NameText.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QWidget>

#include <utility>
#include <vector>

namespace tallomer {

namespace {
ZEVAlert::Answerer& answerer()
{
    static ZEVAlert::Answerer a;
    return a;
}
constexpr const char* kStepsAside = "tallomerStepsAsideForAlerts";

// Hides the program's floating windows for its lifetime; those still wanted come back after.
class StepAside {
public:
    StepAside()
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->property(kStepsAside).toBool()) {
                w->hide();
                hidden_.emplace_back(w);
            }
    }
    ~StepAside()
    {
        for (const QPointer<QWidget>& w : hidden_)
            if (w && w->isHidden() && w->property(kStepsAside).toBool())
                w->show();
    }
    StepAside(const StepAside&) = delete;
    StepAside& operator=(const StepAside&) = delete;

private:
    std::vector<QPointer<QWidget>> hidden_;
};

} // namespace

int ZEVAlert::alertWidthForTitle(const QString& title)
{
    // Title bars draw in a bold face of the title font, beside the window's icon and its buttons.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const int decorations = 4 * QFontMetrics(font).height() + 40;
    return QFontMetrics(font).horizontalAdvance(title) + decorations;
}

ZEVAlert::Answerer ZEVAlert::setAnswerer(Answerer a) { return std::exchange(answerer(), std::move(a)); }

void ZEVAlert::setStepsAside(QWidget* window, bool steps)
{
    if (window)
        window->setProperty(kStepsAside, steps);
}

int ZEVAlert::run(const ZEVAlertRequest& asked)
{
    // A name's own direction marks stay inside its quotes: a file named in Hebrew, or with an
    // override character, would otherwise turn the sentence around it.
    ZEVAlertRequest request = asked;
    request.message = withParagraphsIn(withQuotedNamesIsolated(asked.message), QApplication::layoutDirection());
    request.informative =
        withParagraphsIn(withQuotedNamesIsolated(asked.informative), QApplication::layoutDirection());
    const StepAside aside;
    if (answerer())
        return answerer()(request);

    // The window the keys were typed into gets them back once the alert is answered; left to the
    // window manager, they go to whichever window it picks (the Space window, under KeyTime's).
    const QPointer<QWidget> typedInto = QApplication::activeWindow();
    QMessageBox box;
    // Over every window, ours and the others': an alert nobody sees waits for ever.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setIcon(request.buttons.size() > 1 ? QMessageBox::Question
                : request.information      ? QMessageBox::Information
                                           : QMessageBox::Warning);
    box.setWindowTitle(request.windowTitle.isEmpty() ? QStringLiteral("Tallomer") : request.windowTitle);
    // The texts name the user's Channels, Objects and files: shown as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.message);
    box.setInformativeText(request.informative);
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < request.buttons.size(); ++i) {
        // The last of several buttons backs out; a lone button accepts.
        const auto role = (i > 0 && i == request.buttons.size() - 1) ? QMessageBox::RejectRole
                                                                      : QMessageBox::AcceptRole;
        buttons << box.addButton(request.buttons.at(i), role);
    }
    if (!buttons.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
        box.setEscapeButton(buttons.last());
    }
    // A question of few words is laid out narrower than its title, which the window manager then
    // cuts to a few letters around an ellipsis: the box is made wide enough for it.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(alertWidthForTitle(box.windowTitle()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    if (typedInto && typedInto->isVisible() && QApplication::activeWindow() != typedInto)
        typedInto->activateWindow();
    const int index = static_cast<int>(buttons.indexOf(box.clickedButton()));
    // Closing the window by other means counts as the escape button.
    return index < 0 ? static_cast<int>(buttons.size()) - 1 : index;
}

QString ZEVAlert::ListedLines(const QStringList& lines)
{
    constexpr qsizetype kLines = 12;
    QStringList shown = lines.mid(0, kLines);
    if (lines.size() > kLines)
        shown << QStringLiteral("And %1 more.").arg(lines.size() - kLines);
    return shown.join(u'\n');
}

void ZEVAlert::ShowSimpleAlertWithMessage(const QString& message, const QString& informative)
{
    run({QString(), message, informative, {QStringLiteral("OK")}});
}

void ZEVAlert::ShowInformationWithMessage(const QString& message, const QString& informative)
{
    run({QString(), message, informative, {QStringLiteral("OK")}, true});
}

bool ZEVAlert::ShowYesNoAlertWithTitle(const QString& title, const QString& message,
                                       const QString& informative)
{
    return run({title, message, informative, {QStringLiteral("Yes"), QStringLiteral("Cancel")}}) == 0;
}

} // namespace tallomer
