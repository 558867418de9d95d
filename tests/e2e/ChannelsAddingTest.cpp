// New Channels and Spaces in the running program: the Channels menu's New Channel… chooses a
// picture in the Pictures folder and the panel, answered with the keyboard, stores the Channel,
// its name, its first Space's three background links and its listing from the Now desk's date,
// with the picture copied into the Channel's drop folder, and the window shows it. The Object
// menu's Add Channel… of the focused list makes a Channel of a bare number without its picture.
// An image's own menu starts a new Space of the current Channel at the transition's date. A file
// that is no picture, or a photo cut short, is refused with a message, from either menu, and adds
// nothing; so is a new Channel whose folders in the store cannot be made, or that the link base
// cannot store. Create with a blank Space name, or with the chosen picture deleted meanwhile, is
// told and waits.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/FullLinkBase.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RefusedFolder.h"
#include "tests/support/SecondFileSystemMounted.h"

#include "app/menu/KELMainMenu.h"
#include "front/ZEVFrontBars.h"
#include "front/ZEVFrontViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/channels/ZEVChannelAddPanel.h"
#include "inspectors/channels/ZEVChannelPanelControls.h"
#include "inspectors/channels/ZEVChannelTableView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "inspectors/context/ZEVContextViewer.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemMenu.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "space/ZEVConstants.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QDirIterator>
#include <QPushButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

namespace e2e {
namespace {

using tallomer::test::whenModalRuns;


// Shared helpers for these tests: driving the picture chooser and the add panel from a menu,
// reading Channels and links straight from the store, and sampling the colour the desk shows.
class ChannelsAdding : public E2E {
protected:
    // The dynamic_cast gives null if the space's channel viewer is of another type; callers use
    // the result without checking.
    ZEVChannelViewer* channels() const { return dynamic_cast<ZEVChannelViewer*>(space()->channelViewer()); }
    // The chooser is expected to open in this folder, and most pictures below are written into it.
    QString pictures() const { return home + "/Pictures"; }
    // Writes a picture of one flat colour, making the folder first; a failed save only records a
    // failure, so the caller still gets a path that may name no file.
    QString png(const QString& folder, const QString& name, QSize size, const QColor& c) const
    {
        QDir().mkpath(folder);
        QImage image(size, QImage::Format_RGB32);
        image.fill(c);
        const QString path = folder + "/" + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Channels ▸ New Channel… with the picture of that name chosen in Pictures and the name the
    // panel offers kept; whether the panel showed.
    bool newChannelFromPicture(const QString& name)
    {
        // Returns what newFromPicture returns: false means no panel ever showed, for example when
        // the chosen file is refused first.
        return newFromPicture(KELMainMenu::kMenuChannels, QString::fromUtf8("New Channel\u2026"), name);
    }
    // The same from any menu item that opens the picture chooser (New Channel…, New Space…).
    bool newFromPicture(int menu, const QString& item, const QString& name)
    {
        // Set from inside the nested handler, so it reports whether the panel really appeared
        // after the choice.
        bool panel = false;
        // The handlers are armed before the menu item is chosen, because the chooser runs modally
        // inside chooseMenuItemTitled and would otherwise block the test.
        whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
            // Nested in the chooser's handler so it is armed only once the chooser shows; it fires
            // when the panel opens after the file is chosen, and Return in the name field accepts
            // the names the panel offers.
            whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
                panel = true;
                QTest::keyClick(p->nameField(), Qt::Key_Return);
            });
            chooseInPanel(dialog, name);
        });
        // The modal chooser and then the panel run inside this call; the handlers above answer
        // them.
        chooseMenuItemTitled(menu, item);
        // Gives the stores and the window time to show the new Channel or Space before the caller
        // checks.
        advance(2.0);
        return panel;
    }
    // The chooser answered as a user does: the file's name typed, then Return.
    void chooseInPanel(QFileDialog* d, const QString& name) { ASSERT_TRUE(tallomer::test::typeIntoFileDialog(d, name)); }
    // The newest Channel of the store and its name.
    std::pair<KELId, std::string> newestChannel() const
    {
        // Takes the highest ZEVLET_ID among rows of relation 1000042 and its name: the WORD of the
        // child that a relation-1000177 row links to it.
        const Rows r = sql(database(), "SELECT c.ZEVLET_ID, w.WORD FROM ZEVLETS c "
                                       "JOIN ZEVLETS n ON n.PARENT_ZEVLET = c.ZEVLET_ID AND n.RELATION = 1000177 "
                                       "JOIN WORD w ON w.ZEVLET_ID = n.CHILD_ZEVLET "
                                       "WHERE c.RELATION = 1000042 ORDER BY c.ZEVLET_ID DESC LIMIT 1");
        // With no such row the id is 0 and the name empty, so callers compare ids rather than rely
        // on the name.
        if (r.empty())
            return {0, {}};
        // SQL results come back as text, so the id is parsed back into a number.
        return {KELId(std::stoull(r.at(0, 0))), r.at(0, 1)};
    }
    // A relation's links from a parent: (child, in, out).
    Rows from(KELId parent, KELId relation) const
    {
        // Rows are ordered by DATE_IN, so the last one is the link that began latest; rows whose
        // DATE_IN is not below the bound are left out.
        return sql(database(), "SELECT CHILD_ZEVLET, DATE_IN, DATE_OUT FROM ZEVLETS WHERE DATE_IN < 4503599627370497.0 "
                               "AND RELATION = " + std::to_string(relation) + " AND PARENT_ZEVLET = " +
                                   std::to_string(parent) + " ORDER BY DATE_IN");
    }
    // Turns a point measured from the bottom of the canvas into widget coordinates measured from
    // the top: with a canvas 600 high, (100, 150) becomes (100, 450).
    QPoint at(const QPointF& p) const { return QPoint(int(p.x()), int(canvas()->height() - p.y())); }
    // Grabs the whole canvas and reads one pixel at its centre, which is where a background
    // filling the desk shows its colour.
    QColor deskCentre() const
    {
        const QImage shot = canvas()->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    }
    // Each channel may differ by at most 15: (240, 130, 20) is near (250, 140, 30) but not near
    // (240, 146, 20).
    static bool near(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 && std::abs(a.blue() - b.blue()) < 16;
    }
};

TEST_F(ChannelsAdding, NewChannelWithAPngStoresTheChannelItsFirstSpaceAndItsListingAndShowsIt)
{
    start();
    const QColor orange(240, 130, 20);
    png(pictures(), QStringLiteral("Orange grove.png"), {1600, 900}, orange);
    // A first start holds one Channel only, so the Channel counted later is the new one.
    ASSERT_EQ(space()->allIdentities().size(), 1u) << "the template's one Channel";
    // Filled in while the panel waits, so it holds the date the stored links must begin at.
    double d = 0;
    bool chooser = false, panel = false;
    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        chooser = true;
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("New Channel\u2026"));
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QString::fromUtf8("New Channel\u2026"));
        // Both sides are compared canonically so a home reached through links still matches.
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(pictures()).canonicalPath());
        auto* message = dialog->findChild<QLabel*>(QStringLiteral("panelMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), QStringLiteral("Select a background for the NEW CHANNEL"));
        whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
            panel = true;
            EXPECT_EQ(p->nameField()->text(), QStringLiteral("Channel 2"));
            EXPECT_EQ(p->spaceField()->text(), QStringLiteral("Orange grove"));
            // The add button stays on while the panel is open; it must be off again once the
            // Channel is made.
            EXPECT_EQ(channels()->inspectViewIfBuilt()->btnAdd()->state(), kZEVStateOn);
            // Read inside the panel handler, before Return creates anything, so it is the Now
            // desk's date at the moment of creation.
            d = nowDesk()->curseur()->now();
            // The colour dialog opened from its button; Return there still creates.
            QPushButton* colour = p->controls()->colorButton();
            // Opens the shared colour dialog; Return is then sent to the colour button, not to the
            // dialog, and must still create the Channel.
            QTest::mouseClick(colour, Qt::LeftButton);
            ASSERT_NE(ZEVChannelPanelControls::sharedColorDialog(), nullptr);
            EXPECT_TRUE(ZEVChannelPanelControls::sharedColorDialog()->isVisible());
            QTest::keyClick(colour, Qt::Key_Return);
        });
        chooseInPanel(dialog, QStringLiteral("Orange grove.png"));
    });
    chooseMenuItemTitled(KELMainMenu::kMenuChannels, QString::fromUtf8("New Channel\u2026"));
    advance(1.0);
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(panel);
    advance(1.0);

    // Reads the Channel back from the store, not from the window, so what was written is what gets
    // checked.
    const auto [channel, name] = newestChannel();
    ASSERT_GT(channel, 100000000u);
    EXPECT_EQ(name, "Channel 2");
    // The single child of this relation is the Object whose id names the folder of the copied
    // picture below.
    const Rows picture = from(channel, 1000172);
    ASSERT_EQ(picture.size(), 1u);
    // For each of the three relations: exactly one link, starting at the date read in the panel
    // and running to the open end.
    for (KELId rel : {1000172, 1000227, 1000232}) {
        const Rows r = from(channel, rel);
        ASSERT_EQ(r.size(), 1u) << rel;
        EXPECT_DOUBLE_EQ(std::stod(r.at(0, 1)), d) << rel << " from the Now desk's date";
        EXPECT_GE(std::stod(r.at(0, 2)), 4503599627370496.0) << rel << " to the open end";
    }
    EXPECT_EQ(from(channel, 1000232).at(0, 0), "2000085") << "fill";
    // The listing link from 2000001 to the new Channel must carry the same date as the Channel's
    // own links.
    const Rows listing = sql(database(), "SELECT DATE_IN FROM ZEVLETS WHERE RELATION = 1000067 AND PARENT_ZEVLET = "
                                         "2000001 AND CHILD_ZEVLET = " + std::to_string(channel));
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(listing.at(0, 0)), d);
    // The copy is expected under zevDrop, then the Channel's id, then the picture Object's id,
    // then the original file name.
    const QString copy = storeFolder() + "/local/zevDrop/" + QString::number(channel) + "/" + q(picture.at(0, 0)) +
                         "/Orange grove.png";
    EXPECT_TRUE(QFile::exists(copy)) << copy.toStdString();

    // Creating also switches the window to the new Channel.
    EXPECT_EQ(space()->currentChannelInt(), channel);
    EXPECT_EQ(channels()->inspectViewIfBuilt()->btnAdd()->state(), kZEVStateOff);
    // Checks both that the dialog exists and that it is visible, since the shared dialog may have
    // been destroyed or only hidden.
    EXPECT_FALSE(ZEVChannelPanelControls::sharedColorDialog() && ZEVChannelPanelControls::sharedColorDialog()->isVisible())
        << "the colour dialog closed with the panel";
    advance(1.0);
    // An orange 1600 by 900 picture filling the desk makes its centre orange.
    EXPECT_TRUE(near(deskCentre(), orange)) << deskCentre().name().toStdString();
}

// The toolbar counts the Objects of the desk shown: a new, empty Channel has none, and the first
// Channel has its own again when the window goes back to it.
TEST_F(ChannelsAdding, TheToolbarCountsTheObjectsOfTheChannelShown)
{
    start();
    // Three files placed on the first Channel's desk give the count the toolbar must show.
    addHomeFiles({"one.txt", "two.txt", "three.txt"});
    ASSERT_EQ(nowDesk()->itemViewSet().size(), 3u);
    // Chosen by item number in the View menu, so the toolbar is shown before its text is read.
    chooseMenuItem(KELMainMenu::kMenuView, 51);
    advance(1);
    auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(front, nullptr);
    ZEVFrontToolbar* toolbar = front->toolbar();
    ASSERT_NE(toolbar, nullptr);
    // Only the end of the text is checked; what stands before the slash is left untested.
    ASSERT_TRUE(toolbar->countText().endsWith(QStringLiteral(" / 3 Objects"))) << toolbar->countText().toStdString();
    const KELId first = space()->currentChannelInt();

    png(pictures(), QStringLiteral("plain.png"), {800, 500}, Qt::darkGreen);
    ASSERT_TRUE(newChannelFromPicture(QStringLiteral("plain.png")));
    ASSERT_NE(space()->currentChannelInt(), first);
    // A new Channel has nothing on its desk, and the count reads in the singular for zero.
    EXPECT_TRUE(toolbar->countText().endsWith(QStringLiteral(" / 0 Object"))) << toolbar->countText().toStdString();

    // Going back by id, not through a menu, so the toolbar has to follow a switch made from
    // anywhere.
    space()->updateChannelWithIdentityInt(first);
    advance(2.0);
    EXPECT_TRUE(toolbar->countText().endsWith(QStringLiteral(" / 3 Objects"))) << toolbar->countText().toStdString();
}

// The Channels menu shows each Channel by its wallpaper, from the first time it opens after a start.
TEST_F(ChannelsAdding, TheChannelsMenuShowsAChannelsWallpaperTheFirstTimeItOpens)
{
    start();
    const KELId first = space()->currentChannelInt();
    const QColor green(20, 200, 40);
    png(pictures(), QStringLiteral("green.png"), {800, 500}, green);
    ASSERT_TRUE(newChannelFromPicture(QStringLiteral("green.png")));
    const KELId made = space()->currentChannelInt();
    ASSERT_NE(made, first);
    space()->updateChannelWithIdentityInt(first);
    advance(1.0);
    // Restarting makes the next opening of the menu the first one of a fresh run, where no
    // thumbnail has been drawn yet.
    quit();

    start();
    QMenu* menu = openMenu(KELMainMenu::kMenuChannels);
    ASSERT_NE(menu, nullptr);
    QAction* item = nullptr;
    // Each menu item carries the Channel id in its data; the last one that matches is kept.
    for (QAction* a : menu->actions())
        if (a->data().toLongLong() == qlonglong(made))
            item = a;
    ASSERT_NE(item, nullptr);
    // The icon is drawn at thumbnail size, and its centre must be the picture's green.
    const QImage thumbnail = item->icon().pixmap(QSize(64, 40)).toImage();
    ASSERT_FALSE(thumbnail.isNull());
    const QColor centre = thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
    EXPECT_TRUE(near(centre, green)) << centre.name().toStdString();
    menu->close();
}

// A new Channel without its picture shows on the desk the colour its panel showed, not a page
// of its own.
TEST_F(ChannelsAdding, ANewChannelWithoutItsPictureShowsTheColourChosenInItsPanel)
{
    start();
    png(pictures(), QStringLiteral("sky.png"), {800, 600}, Qt::blue);
    const QColor violet(122, 47, 160);
    bool panel = false;
    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
            panel = true;
            click(p->controls()->colorButton());
            // One colour dialog is shared by every panel, so it is reached through the controls
            // class rather than the panel.
            QColorDialog* colours = ZEVChannelPanelControls::sharedColorDialog();
            ASSERT_TRUE(colours && colours->isVisible());
            // The dialog's hex field is found as the line edit whose text starts with '#'; typing
            // the name there and pressing Return sets the colour.
            for (QLineEdit* e : colours->findChildren<QLineEdit*>())
                if (e->text().startsWith(QLatin1Char('#'))) {
                    e->setFocus();
                    e->selectAll();
                    QTest::keyClicks(e, violet.name());
                    QTest::keyClick(e, Qt::Key_Return);
                }
            // Lets the dialog hand the new colour back to the panel before the check box is
            // clicked.
            pump();
            QCheckBox* show = p->controls()->showImageBox();
            // Clicking 6 pixels in from the left lands on the box itself rather than on its label.
            QTest::mouseClick(show, Qt::LeftButton, {}, QPoint(6, show->height() / 2));
            ASSERT_FALSE(show->isChecked());
            // Return in the name field creates the Channel with the image turned off and the
            // violet colour kept.
            QTest::keyClick(p->nameField(), Qt::Key_Return);
        });
        chooseInPanel(dialog, QStringLiteral("sky.png"));
    });
    chooseMenuItemTitled(KELMainMenu::kMenuChannels, QString::fromUtf8("New Channel\u2026"));
    advance(2.0);
    ASSERT_TRUE(panel);
    const auto [channel, name] = newestChannel();
    ASSERT_EQ(space()->currentChannelInt(), channel);
    // The desk shows the chosen violet, not the blue of sky.png.
    EXPECT_TRUE(near(deskCentre(), violet)) << deskCentre().name().toStdString();
}

TEST_F(ChannelsAdding, AddChannelOfTheFocusedListWithoutItsPictureIsABareNumberOnThePicturelessWallpaper)
{
    start();
    png(pictures(), QStringLiteral("sky.png"), {800, 600}, Qt::blue);
    auto* bar = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
    ASSERT_NE(bar, nullptr);
    // Opens the Channels list from the context bar so that it can take the focus.
    click(bar->buttonForEntityInt(KELENTITY_CHANNEL_VIEWER));
    advance(1.0);
    ZEVChannelTableView* table = channels()->channelTableView();
    ASSERT_NE(table, nullptr);
    // A click inside the first row focuses the Channels table; Add Channel… of the Object menu
    // then acts on the focused list.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(40, table->rowViewportPosition(0) + 15));
    pump();
    ASSERT_TRUE(channels()->siFirstResponder());

    bool panel = false;
    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
            panel = true;
            QLineEdit* field = p->nameField();
            field->setFocus();
            // Select all, then Delete, leaves an empty name, which the panel turns into a bare
            // number.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Delete);
            EXPECT_TRUE(field->text().isEmpty());
            // Fit draws the picture again (show-image on); then no picture at all.
            QTest::mouseClick(p->controls()->fitButton(), Qt::LeftButton, {}, QPoint(6, 6));
            QCheckBox* show = p->controls()->showImageBox();
            QTest::mouseClick(show, Qt::LeftButton, {}, QPoint(6, show->height() / 2));
            EXPECT_FALSE(show->isChecked());
            EXPECT_TRUE(p->controls()->previewImage().isNull());
            QTest::keyClick(field, Qt::Key_Return);
        });
        chooseInPanel(dialog, QStringLiteral("sky.png"));
    });
    // The Object menu is opened by its number; its item 31 is checked by its text before it is
    // used.
    QMenu* object = openMenu(4);
    ASSERT_NE(object, nullptr);
    QAction* add = adapter()->mainMenu()->item(4, 31);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), QString::fromUtf8("Add Channel\u2026"));
    // The chooser and then the panel run modally inside this call, answered by the handlers above.
    chooseInMenu(object, add);
    advance(1.0);
    ASSERT_TRUE(panel);

    const auto [channel, name] = newestChannel();
    // An empty name was given, so the Channel's name is only its number.
    EXPECT_EQ(name, "2") << "the bare number";
    const Rows scale = from(channel, 1000232);
    ASSERT_EQ(scale.size(), 1u);
    // The scale stays fill whatever the Fit button was set to, because no picture is shown.
    EXPECT_EQ(scale.at(0, 0), "2000085") << "fill, whatever the buttons said";
    const Rows picture = from(channel, 1000172);
    ASSERT_EQ(picture.size(), 1u);
    // The WORD linked by relation 1000212 from the Channel's picture Object tells which file
    // stands as its wallpaper.
    const Rows icon = sql(database(), "SELECT w.WORD FROM ZEVLETS l JOIN WORD w ON w.ZEVLET_ID = l.CHILD_ZEVLET "
                                      "WHERE l.RELATION = 1000212 AND l.PARENT_ZEVLET = " + picture.at(0, 0));
    ASSERT_EQ(icon.size(), 1u);
    EXPECT_EQ(icon.at(0, 0), "pdf") << "the picture-less wallpaper, not sky.png";
}

// A pasted page is more than a name field holds: the panel says so and waits, and neither a
// Channel nor a Space is made with a name cut short.
TEST_F(ChannelsAdding, ANameTooLongForTheNewChannelPanelIsRefusedAndSaidAndTheShorterOneIsTaken)
{
    start();
    png(pictures(), QStringLiteral("Harbour.png"), {800, 600}, QColor(30, 90, 160));
    const std::size_t channels = space()->allIdentities().size();
    // Long enough that the pasted text is more than either field is allowed to hold.
    const QString page = pageOfText(40000);
    bool panel = false;
    std::size_t told = 0;
    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
            panel = true;
            // The same paste is tried in the Channel name and then in the Space name; each must be
            // refused on its own.
            for (QLineEdit* field : {p->nameField(), p->spaceField()}) {
                // The alert count is taken for each field, so each refusal is counted separately.
                told = alerts.size();
                const QString before = field->text();
                field->setFocus();
                QApplication::clipboard()->setText(page);
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
                // Return tries to create with the overlong name; the panel must refuse it, say so
                // once and stay open.
                QTest::keyClick(field, Qt::Key_Return);
                EXPECT_EQ(alerts.size(), told + 1) << "the refusal was not told";
                if (alerts.size() == told + 1) {
                    EXPECT_EQ(alerts.back().message, QStringLiteral("The name is too long."));
                }
                EXPECT_TRUE(p->isVisible()) << "the panel closed on a name it did not take";
                // Puts back the offered name, so the next field's attempt is refused for its own
                // text and not for this one.
                field->setText(before);
            }
            // A short name finally goes through, with the Space name left as the panel offered it.
            p->nameField()->setText(QStringLiteral("Harbour days"));
            QTest::keyClick(p->nameField(), Qt::Key_Return);
        });
        chooseInPanel(dialog, QStringLiteral("Harbour.png"));
    });
    chooseMenuItemTitled(KELMainMenu::kMenuChannels, QString::fromUtf8("New Channel\u2026"));
    advance(2.0);
    ASSERT_TRUE(panel);
    // Exactly one Channel more: the refused attempts left nothing behind.
    EXPECT_EQ(space()->allIdentities().size(), channels + 1);
    EXPECT_EQ(newestChannel().second, "Harbour days");
}

TEST_F(ChannelsAdding, NewSpaceFromAnImagesMenuStartsABackgroundLinkAtTheTransitionDate)
{
    start();
    const QString path = png(home, QStringLiteral("Meadow.png"), {1600, 900}, QColor(40, 180, 60));
    // Places the picture as an ordinary Object, whose image menu offers New Space….
    addFiles({path}, 1.5);
    ZEVItemView* v = viewTitled(QStringLiteral("Meadow.png"));
    ASSERT_NE(v, nullptr);
    const KELId dropped = v->item()->idInt();
    // The home Channel's links of this relation before the new Space, to be counted against
    // afterwards.
    const Rows before = from(kHome, 1000172);

    bool panel = false;
    double transition = 0;
    whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
        panel = true;
        EXPECT_EQ(p->kind(), ZEVChannelAddPanel::Kind::Space);
        EXPECT_EQ(p->nameField()->text(), QStringLiteral("Meadow"));
        EXPECT_TRUE(p->controls()->fillButton()->isChecked());
        // Read while the panel waits; the new link must begin within a few seconds of this date.
        transition = space()->nowCurseur()->now();
        QTest::keyClick(p->nameField(), Qt::Key_Return);
    });
    // Right-clicks the image's centre, turned from canvas coordinates into widget ones by at().
    QTest::mouseClick(canvas(), Qt::RightButton, {}, at(v->imageFrame().center()));
    auto* popup = shownPopupMenu();
    ASSERT_NE(popup, nullptr);
    ZEVItemMenu* menu = space()->itemViewerForCurseur(space()->nowCurseur())->itemMenu();
    // New Space… lies in the Handle Objects submenu, opened by resting on it.
    QAction* handle = menu->action(ZEVItemMenuSlot::HandleObjects);
    ASSERT_TRUE(handle && handle->menu());
    // Moving onto the item and making it active opens its submenu; pump lets the submenu show
    // before it is checked.
    QTest::mouseMove(popup, popup->actionGeometry(handle).center());
    popup->setActiveAction(handle);
    pump();
    QMenu* sub = handle->menu();
    ASSERT_TRUE(sub->isVisible());
    QAction* newSpace = menu->action(ZEVItemMenuSlot::NewSpace);
    ASSERT_TRUE(newSpace->isVisible() && newSpace->isEnabled());
    chooseInMenu(sub, newSpace);
    advance(5.0);
    ASSERT_TRUE(panel);

    const Rows after = from(kHome, 1000172);
    // One more link of this relation from home: the new Space's background.
    ASSERT_EQ(after.size(), before.size() + 1) << "one new background";
    const Rows& last = after;
    const std::string made = last.at(last.size() - 1, 0);
    // The new link points at an Object made for the Space, not at the Object that was dropped.
    EXPECT_NE(made, std::to_string(dropped)) << "the Space has its own picture Object";
    // A tolerance of 5 seconds, since the clock runs on while the test advances.
    EXPECT_NEAR(std::stod(last.at(last.size() - 1, 1)), transition, 5.0);
    // The picture is copied into the home Channel's drop folder under the new Object's id.
    const QString copy = storeFolder() + "/local/zevDrop/" + QString::number(kHome) + "/" + q(made) + "/Meadow.png";
    EXPECT_TRUE(QFile::exists(copy)) << copy.toStdString();
    // Making the Space copies the file; the original stays where it was.
    EXPECT_TRUE(QFile::exists(path)) << "the dropped file stays";
}

TEST_F(ChannelsAdding, TheSpacesMenusNewSpaceChoosesAPictureAndANewChannelWhoseSpaceFailsIsTakenBack)
{
    start();
    png(pictures(), QStringLiteral("Dunes.png"), {2100, 900}, QColor(200, 170, 90));
    const std::size_t backgrounds = from(kHome, 1000172).size();
    bool panel = false;
    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QString::fromUtf8("New Space\u2026"));
        auto* message = dialog->findChild<QLabel*>(QStringLiteral("panelMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), QStringLiteral("Select a background for the NEW SPACE"));
        whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
            panel = true;
            EXPECT_EQ(p->kind(), ZEVChannelAddPanel::Kind::Space);
            EXPECT_EQ(p->nameField()->text(), QStringLiteral("Dunes"));
            QTest::keyClick(p->nameField(), Qt::Key_Return);
        });
        chooseInPanel(dialog, QStringLiteral("Dunes.png"));
    });
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QString::fromUtf8("New Space\u2026"));
    advance(5.0);
    ASSERT_TRUE(panel);
    // The Spaces menu's New Space… adds one background to the current Channel and makes no
    // Channel.
    EXPECT_EQ(from(kHome, 1000172).size(), backgrounds + 1);
    EXPECT_EQ(space()->currentChannelInt(), kHome);

    // Once a new Channel is stored, the store refuses every new id: its picture Object cannot be
    // made, and the Channel is taken back.
    const auto [former, formerName] = newestChannel();
    // The trigger lets the Channel's own row in, then aborts every relation-0 insert once a
    // Channel row above that id stands, so what follows the Channel row fails.
    ASSERT_EQ(execOnStore(database(), "CREATE TRIGGER refuse BEFORE INSERT ON ZEVLETS WHEN NEW.RELATION = 0 AND EXISTS "
                                      "(SELECT 1 FROM ZEVLETS WHERE RELATION = 1000042 AND ZEVLET_ID > 100000000 AND "
                                      "DATE_IN < 4503599627370497.0) BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
              SQLITE_OK);
    panel = false;
    // Armed before the direct call, because the call runs the panel modally and returns only after
    // it closes.
    whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
        panel = true;
        QTest::keyClick(p->nameField(), Qt::Key_Return);
    });
    // Called directly, skipping the chooser; it returns false because the Channel could not be
    // completed.
    EXPECT_FALSE(channels()->userChannelAddWihImageURL(pictures() + "/Dunes.png", std::nullopt, QString(), nullptr,
                                                       long(KELOBJECT_SCALE_OUT)));
    ASSERT_TRUE(panel);
    advance(1.0);
    // The Channel row that did go in was taken out again, so the newest Channel is still the
    // earlier one.
    EXPECT_EQ(newestChannel().first, former) << "no new Channel left in the store";
    EXPECT_EQ(space()->currentChannelInt(), kHome);
    EXPECT_EQ(space()->allIdentities().size(), 1u);
    // The failure also leaves a line in the log naming the first Space of the Channel.
    EXPECT_TRUE(log.contains("the first Space of Channel"));
}

// A new Space whose background the disk has no room for: the Space before it keeps its background
// from then on, instead of ending with none after it; the user is told.
// Create with a blank Space name is told and waits with the panel's choices; a Channel name of
// blanks only is the bare number, as an empty one.
TEST_F(ChannelsAdding, CreateWithABlankSpaceNameIsToldAndThePanelWaitsForOne)
{
    start();
    png(pictures(), QStringLiteral("Dunes.png"), {2100, 900}, QColor(200, 170, 90));
    const std::size_t backgrounds = from(kHome, 1000172).size();
    bool told = false, panel = false;
    // Empties the given field, types two blanks and presses Return: that must be refused with one
    // alert while the panel stays the active modal; then the real name is typed and Return
    // creates.
    const auto blankThenNamed = [&](ZEVChannelAddPanel* p, QLineEdit* space, const QString& name) {
        panel = true;
        space->selectAll();
        QTest::keyClick(space, Qt::Key_Backspace);
        QTest::keyClicks(space, QStringLiteral("  "));
        alerts.clear();
        QTest::keyClick(space, Qt::Key_Return);
        // Worked out before the second Return, so it describes only the refused attempt.
        told = alerts.size() == 1 && alerts[0].message == QStringLiteral("The Space needs a name.") &&
               QApplication::activeModalWidget() == p;
        EXPECT_TRUE(p->controls()->fillButton()->isChecked()) << "the panel keeps its choices";
        space->selectAll();
        QTest::keyClicks(space, name);
        QTest::keyClick(space, Qt::Key_Return);
    };

    whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
        whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
            // For a New Space the panel's name field holds the Space's name, as the earlier test
            // read it.
            blankThenNamed(p, p->nameField(), QStringLiteral("Dusk"));
        });
        chooseInPanel(dialog, QStringLiteral("Dunes.png"));
    });
    chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QString::fromUtf8("New Space\u2026"));
    advance(5.0);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(told);
    // Exactly one background is added: the blank attempt made nothing and the named one made the
    // Space.
    EXPECT_EQ(from(kHome, 1000172).size(), backgrounds + 1) << "one Space, made once named";
    EXPECT_EQ(nowDesk()->currentBackImageItemName(), "Dusk");

    // The second pass makes a Channel: its name field gets only blanks, which must come out as the
    // bare number, while the blank Space name is refused.
    panel = told = false;
    whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
        p->nameField()->setFocus(Qt::OtherFocusReason);
        p->nameField()->selectAll();
        QTest::keyClicks(p->nameField(), QStringLiteral("   "));
        blankThenNamed(p, p->spaceField(), QStringLiteral("Grove"));
    });
    // Called directly without the chooser; it returns true because the panel did end by creating.
    EXPECT_TRUE(channels()->userChannelAddWihImageURL(pictures() + "/Dunes.png", std::nullopt, QString(), nullptr,
                                                      long(KELOBJECT_SCALE_OUT)));
    advance(2.0);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(told);
    // A name of blanks only is taken as empty, so the Channel is named with its number.
    EXPECT_EQ(newestChannel().second, "2");
    EXPECT_EQ(nowDesk()->currentBackImageItemName(), "Grove");
}

// The chosen picture deleted while the panel waits: Create says the file is gone and the panel
// stays with what was typed; the picture put back, Create makes the Space or the Channel. Before,
// the panel closed and nothing was made, without a word.
TEST_F(ChannelsAdding, APictureDeletedWhileThePanelWaitsIsToldAndThePanelStays)
{
    start();
    const QColor sand(200, 170, 90);
    const QString dunes = png(pictures(), QStringLiteral("Dunes.png"), {640, 400}, sand);
    const std::size_t backgrounds = from(kHome, 1000172).size();
    const std::size_t identities = space()->allIdentities().size();
    // Each pass goes through one menu, with the name typed for what it makes.
    struct Path {
        int menu;
        QString item;
        QString name;
    };
    // The Space is tried first and then the Channel, each with the picture removed and put back
    // while its panel waits.
    for (const Path& path : {Path{KELMainMenu::kMenuSpaces, QString::fromUtf8("New Space\u2026"), "Dusk"},
                             Path{KELMainMenu::kMenuChannels, QString::fromUtf8("New Channel\u2026"), "Grove"}}) {
        bool panel = false, told = false, stayed = false;
        whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
            whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
                panel = true;
                p->nameField()->selectAll();
                QTest::keyClicks(p->nameField(), path.name);
                // The chosen file disappears after it was chosen but before Create is pressed.
                EXPECT_TRUE(QFile::remove(dunes));
                alerts.clear();
                QTest::keyClick(p->nameField(), Qt::Key_Return);
                // The refusal names the file and says it was moved, renamed or deleted.
                told = alerts.size() == 1 &&
                       alerts[0].message == QStringLiteral("\"Dunes.png\" cannot be used as a background.") &&
                       alerts[0].informative.contains("moved, renamed or deleted");
                // The panel must still be the active modal and must keep the typed name.
                stayed = QApplication::activeModalWidget() == p && p->nameField()->text() == path.name;
                // The picture is written again at the same path, so the second Return can create.
                png(pictures(), QStringLiteral("Dunes.png"), {640, 400}, sand);
                QTest::keyClick(p->nameField(), Qt::Key_Return);
            });
            chooseInPanel(dialog, QStringLiteral("Dunes.png"));
        });
        chooseMenuItemTitled(path.menu, path.item);
        advance(3.0);
        EXPECT_TRUE(panel) << path.item.toStdString();
        EXPECT_TRUE(told) << path.item.toStdString() << ": " << (alerts.empty() ? "nothing said" : alerts[0].informative.toStdString());
        EXPECT_TRUE(stayed) << path.item.toStdString();
    }
    // One background from the Space pass and one Channel from the Channel pass: each was made only
    // once.
    EXPECT_EQ(from(kHome, 1000172).size(), backgrounds + 1) << "the Space, made once its picture came back";
    EXPECT_EQ(space()->allIdentities().size(), identities + 1) << "the Channel too";
    EXPECT_EQ(newestChannel().second, "Grove");
}

TEST_F(ChannelsAdding, ANewSpaceWhoseBackgroundFindsNoRoomLeavesTheBackgroundBeforeIt)
{
    start();
    png(pictures(), QStringLiteral("Dunes.png"), {2100, 900}, QColor(200, 170, 90));
    // Moves the clock on so the existing background starts well before the refusal's date bound
    // below.
    advance(30.0);
    alerts.clear();
    const Rows before = from(kHome, 1000172);
    ASSERT_FALSE(before.empty());
    // The latest background starts out open-ended; after the failure it must still be.
    ASSERT_GE(std::stod(before.at(before.size() - 1, 2)), KELDateOuverte);
    bool panel = false;
    {
        // No room for a background beginning now; the one before may still be ended.
        FullLinkBase full("NEW.RELATION = 1000172 AND NEW.DATE_IN > " + std::to_string(clock.now() - 1));
        whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) {
            whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
                panel = true;
                QTest::keyClick(p->nameField(), Qt::Key_Return);
            });
            chooseInPanel(dialog, QStringLiteral("Dunes.png"));
        });
        chooseMenuItemTitled(KELMainMenu::kMenuSpaces, QString::fromUtf8("New Space\u2026"));
        advance(5.0);
    }
    ASSERT_TRUE(panel);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));
    const Rows after = from(kHome, 1000172);
    // No new link, the same last Object and still an open end: the Space before was not ended with
    // nothing after it.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.at(after.size() - 1, 0), before.at(before.size() - 1, 0));
    EXPECT_GE(std::stod(after.at(after.size() - 1, 2)), KELDateOuverte)
        << "the Space before was ended with no background after it";
}

// A new Channel keeps its Objects' files and records in folders of its own in the store; when
// they cannot be made the Channel is not made either, and the user is told.
TEST_F(ChannelsAdding, ANewChannelWhoseFoldersCannotBeMadeIsToldAndAddsNothing)
{
    start();
    png(pictures(), QStringLiteral("Lagoon.png"), {800, 600}, Qt::cyan);
    const auto [former, formerName] = newestChannel();
    // Each attempt must still show the panel; only creating after it fails.
    const auto newChannel = [&] { EXPECT_TRUE(newChannelFromPicture(QStringLiteral("Lagoon.png"))); };
    alerts.clear();
    {
        // The drop folder refuses new subfolders while this object lives, so the Channel's own
        // folder cannot be made.
        tallomer::test::RefusedFolder refused(storeFolder() + "/local/zevDrop");
        ASSERT_TRUE(refused.ok());
        newChannel();
        // Checked inside the scope so the alert is known to come from this attempt.
        ASSERT_EQ(alerts.size(), 1u) << "the Channel was dropped without a word";
        EXPECT_EQ(alerts[0].message, QStringLiteral("The Channel could not be made."));
    }
    EXPECT_EQ(newestChannel().first, former) << "no new Channel left in the store";
    EXPECT_EQ(space()->currentChannelInt(), kHome);
    EXPECT_EQ(space()->allIdentities().size(), 1u);

    // With room for its folders the same Channel is made.
    newChannel();
    EXPECT_NE(newestChannel().first, former);
    EXPECT_EQ(space()->allIdentities().size(), 2u);
    // The count is still one: alerts were not cleared, so the successful make added no alert of
    // its own.
    EXPECT_EQ(alerts.size(), 1u);
}

// A Channel the link base cannot store (a trigger refuses it here, as a full disk would) is no
// Channel: nothing is stored for it, no folders are made for it and the drop folder stays bound.
TEST_F(ChannelsAdding, ANewChannelTheLinkBaseCannotStoreIsToldAndLeavesNothingBehind)
{
    start();
    png(pictures(), QStringLiteral("Lagoon.png"), {800, 600}, Qt::cyan);
    // Row count and record folders before the attempt, to show afterwards that nothing was added.
    const std::string rows = sql(database(), "SELECT COUNT(*) FROM ZEVLETS").at(0, 0);
    const QStringList folders = QDir(storeFolder() + "/local/zevData").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Refuses inserts of relation 1000042, the rows newestChannel reads as Channels, so the
    // Channel itself cannot be stored.
    ASSERT_EQ(execOnStore(database(), "CREATE TRIGGER refuse BEFORE INSERT ON ZEVLETS WHEN NEW.RELATION = 1000042 "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
              SQLITE_OK);
    alerts.clear();
    // The panel still shows; the failure comes only when Create stores the Channel.
    ASSERT_TRUE(newChannelFromPicture(QStringLiteral("Lagoon.png")));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));
    // No link rows were left behind for the Channel that could not be stored.
    EXPECT_EQ(sql(database(), "SELECT COUNT(*) FROM ZEVLETS").at(0, 0), rows) << "links stored for no Channel";
    EXPECT_EQ(QDir(storeFolder() + "/local/zevData").entryList(QDir::Dirs | QDir::NoDotAndDotDot), folders);
    EXPECT_EQ(space()->currentChannelInt(), kHome);
    // The drop folder stays bound to the home Channel, as it was before the attempt.
    EXPECT_EQ(space()->zevFolderChannelInt(), kHome);
    EXPECT_EQ(space()->allIdentities().size(), 1u);
}

TEST_F(ChannelsAdding, AFileThatIsNoPictureIsRefusedWithAMessageAndAddsNothing)
{
    start();
    QDir().mkpath(pictures());
    {
        // Text written under a .png name, so the extension alone must not make it pass as a
        // picture.
        QFile fake(pictures() + "/Not a picture.png");
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        fake.write("plain words, no pixels\n");
    }
    const std::size_t backgrounds = from(kHome, 1000172).size();
    const KELId newest = newestChannel().first;
    bool panel = false;
    // Armed once for the whole test: if a panel ever showed it would be rejected and counted, and
    // none is expected.
    whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
        panel = true;
        p->reject();
    });
    struct Path {
        int menu;
        QString item;
    };
    // The same file is chosen from the Spaces menu and then from the Channels menu; each must be
    // refused with the same message.
    for (const Path& path : {Path{KELMainMenu::kMenuSpaces, QString::fromUtf8("New Space\u2026")},
                             Path{KELMainMenu::kMenuChannels, QString::fromUtf8("New Channel\u2026")}}) {
        alerts.clear();
        whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) { chooseInPanel(dialog, "Not a picture.png"); });
        chooseMenuItemTitled(path.menu, path.item);
        advance(1.0);
        ASSERT_EQ(alerts.size(), 1u) << path.item.toStdString() << ": the user is told";
        EXPECT_EQ(alerts[0].message, QStringLiteral("\"Not a picture.png\" cannot be used as a background."));
        EXPECT_EQ(alerts[0].informative, QStringLiteral("It is not a picture Tallomer can read. Choose another picture."));
        ASSERT_NE(channels()->inspectViewIfBuilt(), nullptr);
        // After the refusal the add button is off again for each menu.
        EXPECT_EQ(channels()->inspectViewIfBuilt()->btnAdd()->state(), kZEVStateOff) << path.item.toStdString();
    }
    EXPECT_FALSE(panel) << "no panel for a file that is no picture";
    EXPECT_EQ(from(kHome, 1000172).size(), backgrounds) << "no new Space";
    EXPECT_EQ(newestChannel().first, newest) << "no new Channel";
    EXPECT_EQ(space()->allIdentities().size(), 1u);
}

// A photo or a GIF whose copy stopped half way still decodes, its rows that came over grey or
// black: from either menu it is told as cut short and makes neither a Channel nor a Space.
TEST_F(ChannelsAdding, APhotoOrGifCutShortIsRefusedAsCutShortAndAddsNothing)
{
    start();
    QDir().mkpath(pictures());
    // A patterned image so the JPEG holds real data: pixel (10, 20) is (30, 100, 200).
    QImage photo(800, 500, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 3) % 256, (y * 5) % 256, (x * y) % 256));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(photo.save(&buffer, "JPG", 90));
    }
    {
        QFile cut(pictures() + "/Harbour.jpg");
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        // Only the first half of the JPEG's bytes is written, as a copy that stopped half way.
        cut.write(bytes.left(bytes.size() / 2));
    }
    const std::size_t backgrounds = from(kHome, 1000172).size();
    const KELId newest = newestChannel().first;
    bool panel = false;
    // Return would create if a panel showed; none should, since the file is refused before any
    // panel.
    whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
        panel = true;
        QTest::keyClick(p->nameField(), Qt::Key_Return);
    });
    {
        // A GIF of four colours whose codes never outgrow three bits: a clear code every two pixels.
        QByteArray gif("GIF89a");
        gif += QByteArray("\xC8\x00\x64\x00\x81\x00\x00", 7); // 200 x 100, a table of 4 colours
        gif += QByteArray("\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 12);
        gif += QByteArray("\x2C\x00\x00\x00\x00\xC8\x00\x64\x00\x00\x02", 11);
        QByteArray data;
        quint32 bits = 0;
        int count = 0;
        // Packs 3-bit codes least significant bit first: put(4) then put(0) leaves 4 in 6 bits,
        // and a further put(4) reaches 9 bits, writes the low byte 4 and keeps 1 bit.
        const auto put = [&](quint32 code) {
            bits |= code << count;
            count += 3;
            while (count >= 8) {
                data += char(bits & 0xFF);
                bits >>= 8;
                count -= 8;
            }
        };
        // 200 by 100 pixels, each with value (x / 50), so four bands 50 pixels wide; pixel 120 of
        // a row gets 2.
        for (int p = 0; p < 200 * 100; ++p) {
            if (p % 2 == 0)
                put(4);
            put(quint32((p % 200) / 50));
        }
        // The closing code, after every pixel.
        put(5);
        // The last partial byte is written out, with its unused high bits zero.
        if (count > 0)
            data += char(bits & 0xFF);
        // The packed codes are stored as sub-blocks of at most 255 bytes, each preceded by its
        // length.
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            gif += char(block.size());
            gif += block;
        }
        gif += QByteArray("\x00\x3B", 2);
        // Both the whole GIF and its first half decode, so the refusal must come from spotting
        // that the file is cut short, not from a failed decode.
        ASSERT_FALSE(QImage::fromData(gif, "GIF").isNull()) << "the whole GIF is a picture";
        ASSERT_FALSE(QImage::fromData(gif.left(gif.size() / 2), "GIF").isNull()) << "and so is its first half";
        QFile cut(pictures() + "/Harbour.gif");
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(gif.left(gif.size() / 2));
    }
    // Two menus times two files: four attempts, each told once with the cut-short message.
    for (const auto& [menu, item] : {std::pair{KELMainMenu::kMenuSpaces, QString::fromUtf8("New Space\u2026")},
                                     std::pair{KELMainMenu::kMenuChannels, QString::fromUtf8("New Channel\u2026")}}) {
        for (const char* name : {"Harbour.jpg", "Harbour.gif"}) {
            alerts.clear();
            whenModalRuns<QFileDialog>(window(), [&](QFileDialog* dialog) { chooseInPanel(dialog, name); });
            chooseMenuItemTitled(menu, item);
            advance(1.0);
            ASSERT_EQ(alerts.size(), 1u) << item.toStdString() << " " << name << ": the user is told";
            EXPECT_EQ(alerts[0].message, QStringLiteral("\"%1\" cannot be used as a background.").arg(name));
            EXPECT_EQ(
                alerts[0].informative,
                QStringLiteral("Its file is cut short: only part of the picture is there. Choose another picture."));
        }
    }
    // No panel in any of the four attempts, no Space and no Channel.
    EXPECT_FALSE(panel) << "no panel for a picture cut short";
    EXPECT_EQ(from(kHome, 1000172).size(), backgrounds) << "no new Space";
    EXPECT_EQ(newestChannel().first, newest) << "no new Channel";
    EXPECT_EQ(space()->allIdentities().size(), 1u);
}

// The records of the Channels' Objects on a disk that is full, the link base on one with room: the
// picture of a new Channel or Space cannot be recorded, so neither is made, and the user is told
// which picture and why, once, rather than only that some change may not have been kept.
TEST_F(ChannelsAdding, ANewChannelOrSpaceWhosePictureCannotBeRecordedIsToldNamingThePictureAndWhy)
{
    // Needs a small second disk that can be filled; without one the test is skipped, saying why.
    const QString full = tallomer::test::SecondFileSystem::full();
    if (!tallomer::test::kSecondFileSystem || full.isEmpty())
        GTEST_SKIP() << "no small disk: " << tallomer::test::SecondFileSystem::why().toStdString();
    start();
    png(pictures(), QStringLiteral("Lagoon.png"), {800, 600}, Qt::cyan);
    const auto [former, formerName] = newestChannel();
    const std::size_t backgrounds = from(kHome, 1000172).size();
    // The record folders are swapped for a link to a copy on the small disk, while the link base
    // stays where it is.
    const QString records = storeFolder() + "/local/zevData";
    const QString aside = records + ".aside";
    const QString onFull = full + "/channelRecords";
    const QString filler = full + "/filler";
    struct Path {
        int menu;
        QString item;
        QString what;
    };
    // The Channel is tried first and then the Space, each against the filled disk.
    for (const Path& path : {Path{KELMainMenu::kMenuChannels, QString::fromUtf8("New Channel\u2026"), "Channel"},
                             Path{KELMainMenu::kMenuSpaces, QString::fromUtf8("New Space\u2026"), "Space"}}) {
        SCOPED_TRACE(path.item.toStdString());
        // The record folders moved onto the small disk, which is then filled up.
        ASSERT_TRUE(QDir().mkpath(onFull));
        // Copies the whole record tree, hidden entries included, onto the small disk.
        QDirIterator it(records, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = onFull + from.mid(records.size());
            ASSERT_TRUE(it.fileInfo().isDir() ? QDir().mkpath(to) : QFile::copy(from, to)) << to.toStdString();
        }
        // With the real folder renamed aside and a link put in its place, writes into the record
        // folders land on the small disk.
        ASSERT_TRUE(QDir().rename(records, aside) && QFile::link(onFull, records));
        // Fills the small disk so that recording the picture fails.
        ASSERT_TRUE(tallomer::test::SecondFileSystem::fill(filler));
        alerts.clear();
        // The panel still shows; only the recording fails after Create.
        EXPECT_TRUE(newFromPicture(path.menu, path.item, QStringLiteral("Lagoon.png")));
        // The store is put back before any ASSERT below can end the test, so the next pass and the
        // final attempt use the real folder again.
        QFile::remove(filler);
        QFile::remove(records);
        QDir().rename(aside, records);
        QDir(onFull).removeRecursively();

        // Only one alert, naming the picture and the reason, rather than a general note that
        // changes were not saved.
        ASSERT_EQ(alerts.size(), 1u) << "told once, in its own words";
        EXPECT_EQ(alerts[0].message, QStringLiteral("The %1 could not be made.").arg(path.what));
        EXPECT_TRUE(alerts[0].informative.contains(QString::fromUtf8("\u201cLagoon.png\u201d")))
            << alerts[0].informative.toStdString();
        EXPECT_TRUE(alerts[0].informative.contains(QStringLiteral("The disk is full.")))
            << alerts[0].informative.toStdString();
        EXPECT_EQ(newestChannel().first, former) << "no new Channel left in the store";
        EXPECT_EQ(space()->currentChannelInt(), kHome);
        EXPECT_EQ(space()->allIdentities().size(), 1u);
        // No Space either: the home Channel's background count is unchanged.
        EXPECT_EQ(from(kHome, 1000172).size(), backgrounds) << "no new Space";
    }

    // With room again the same Channel is made.
    alerts.clear();
    // With the store back on its own disk the same picture makes a Channel, with nothing to tell.
    EXPECT_TRUE(newChannelFromPicture(QStringLiteral("Lagoon.png")));
    EXPECT_NE(newestChannel().first, former);
    EXPECT_EQ(space()->allIdentities().size(), 2u);
    EXPECT_TRUE(alerts.empty());
}

} // namespace
} // namespace e2e
