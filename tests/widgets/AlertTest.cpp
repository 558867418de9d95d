// An alert's texts name the user's Channels, Objects and files: a name that looks like markup is
// drawn as typed, brackets and all, in the message and in the line under it. A warning, news and a
// question each wear their own sign.

#include "widgets/ZEVAlert.h"

#include "tests/support/DrawnWidth.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace tallomer {
namespace {

using test::drawnWidth;

// `show` run with `look` called on the alert once it shows, which then ends as the user would
// end it; false when no alert showed.
bool lookedAtAsItShows(const std::function<void()>& show, const std::function<void(QMessageBox*)>& look)
{
    bool seen = false;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer.stop();
        seen = true;
        look(box);
        box->done(0);
    });
    timer.start();
    show();
    timer.stop();
    return seen;
}

TEST(Alert, NamesThatLookLikeMarkupAreDrawnAsTyped)
{
    const QString message = QStringLiteral("<b>Work</b> could not be saved.");
    const QString informative = QStringLiteral("<i>Plans</i> stays as it was.");
    int messageDrawn = 0, informativeDrawn = 0;
    QString shownMessage, shownInformative;
    int messageNeeded = 0, informativeNeeded = 0;
    const auto look = [&](QMessageBox* box) {
        auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* more = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        if (text && more) {
            shownMessage = text->text();
            shownInformative = more->text();
            messageDrawn = drawnWidth(text);
            informativeDrawn = drawnWidth(more);
            // What the brackets alone take: their width would be missing if taken as formatting.
            messageNeeded = QFontMetrics(text->font()).horizontalAdvance(message) -
                            QFontMetrics(text->font()).horizontalAdvance(QStringLiteral("<b>"));
            informativeNeeded = QFontMetrics(more->font()).horizontalAdvance(informative) -
                                QFontMetrics(more->font()).horizontalAdvance(QStringLiteral("<i>"));
        }
    };
    ASSERT_TRUE(lookedAtAsItShows([&] { ZEVAlert::ShowSimpleAlertWithMessage(message, informative); }, look));
    EXPECT_EQ(shownMessage, message);
    EXPECT_EQ(shownInformative, informative);
    EXPECT_GE(messageDrawn, messageNeeded) << "the message is drawn as formatting";
    EXPECT_GE(informativeDrawn, informativeNeeded) << "the line under it is drawn as formatting";
}

// A warning, news of something done and a question each wear their own sign.
TEST(Alert, WarningsNewsAndQuestionsWearTheirOwnSigns)
{
    std::vector<QMessageBox::Icon> icons;
    const auto look = [&](QMessageBox* box) { icons.push_back(box->icon()); };
    ASSERT_TRUE(
        lookedAtAsItShows([] { ZEVAlert::ShowSimpleAlertWithMessage("Not saved.", "The disk is full."); }, look));
    ASSERT_TRUE(
        lookedAtAsItShows([] { ZEVAlert::ShowInformationWithMessage("Imported.", "Restart to see it."); }, look));
    ASSERT_TRUE(
        lookedAtAsItShows([] { ZEVAlert::ShowYesNoAlertWithTitle("Plans", "Replace?", "It is older."); }, look));
    EXPECT_EQ(icons,
              (std::vector<QMessageBox::Icon>{QMessageBox::Warning, QMessageBox::Information, QMessageBox::Question}));
}

TEST(Alert, AQuestionOfFewWordsIsAsWideAsItsTitle)
{
    const QString title = QStringLiteral("Adding New Space\u2026 in a Channel of a longer name");
    int width = 0;
    ASSERT_TRUE(lookedAtAsItShows([&] { ZEVAlert::ShowYesNoAlertWithTitle(title, QStringLiteral("Sure?"), QString()); },
                                  [&](QMessageBox* box) { width = box->width(); }));
    EXPECT_GE(width, ZEVAlert::alertWidthForTitle(title)) << "the window manager would cut the title";
}

} // namespace
} // namespace tallomer
