// What the desktop's opener answers, in the running program: a program of any origin (a
// downloaded launcher, a script without its mode bit, an executable named like a document) runs
// only after the user said Yes; a file nothing opens, a contact's card nothing shows, Get Info
// without a file manager and the User Guide without a viewer are each said at once in an alert,
// and so is Get Info on an Object whose file is gone. The opener here is a real program standing
// for xdg-open: it records what it is handed and ends as the test tells it.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "desk/viewer/ZEVDeskDownloads.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "objects/view/ZEVItemView.h"
#include "platform/desktop/ContactOpener.h"
#include "space/ZEVSelections.h"
#include "tests/support/LocalHttpServer.h"
#include "widgets/ZEVButton.h"

#include <QDBusMessage>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace e2e {
namespace {

class OpenerAnswers : public E2E {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        ASSERT_TRUE(server.listening());
        tools = home + "/opener";
        QDir().mkpath(tools);
        // `sh script <address>`: no mode bit needed where temporary folders forbid running.
        // A file named "slow…" keeps its opener waiting, as an opener waits on the program it started.
        const QByteArray t = tools.toUtf8();
        const QByteArray script =
            "printf '%s\\n' \"$1\" >> '" + t + "/opened'\n" + "case \"$1\" in */slow*) exec sleep 60;; esac\n" +
            "cat '" + t + "/says' >&2 2>/dev/null\n" + "exit \"$(cat '" + t + "/code' 2>/dev/null || echo 0)\"\n";
        write(tools + "/open.sh", script);
        opener = DesktopOpener{QStringLiteral("/bin/sh"), {tools + "/open.sh"}};
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) << path.toStdString();
    }
    // The opener fails from now on with that status, saying that.
    void openerFails(int code, const QByteArray& says)
    {
        write(tools + "/code", QByteArray::number(code));
        write(tools + "/says", says);
    }
    // What the opener was handed, one line each.
    QStringList opened() const
    {
        QFile f(tools + "/opened");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // A file of the user's given to the program; its view on the Now desk.
    ZEVItemView* place(const QString& path, const QByteArray& bytes)
    {
        write(path, bytes);
        addFiles({path}, 1.5);
        ZEVItemView* v = viewTitled(QFileInfo(path).fileName());
        EXPECT_NE(v, nullptr) << path.toStdString();
        return v;
    }
    // Files of these names given to the program, then all selected with the pointer off the desk;
    // their Objects, when every one was placed.
    std::vector<KELI*> placeAndSelect(std::initializer_list<const char*> names, const QByteArray& bytes)
    {
        std::vector<KELI*> items;
        for (const char* name : names)
            if (ZEVItemView* v = place(home + "/" + name, bytes))
                items.push_back(v->item());
        if (items.size() != names.size())
            return {};
        space()->mouseMovedInLocation(QPointF(-1000, -1000));
        space()->selections().selectIconForItemSet(items, nullptr);
        pump();
        return items;
    }
    // Opened as a double click opens it; the opener is given the time to answer.
    void doubleClickToOpen(ZEVItemView* v)
    {
        ASSERT_NE(v, nullptr);
        doubleClickPicture(v);
        advance(0.1);
    }
    // Selected alone and opened with the Object menu's Open.
    void open(ZEVItemView* v)
    {
        ASSERT_NE(v, nullptr);
        space()->selections().selectIconForItemSet({v->item()}, nullptr);
        pump();
        chooseMenuItem(KELMainMenu::kMenuObject, 1);
        advance(0.1);
    }
    bool askedToRun(const ZEVAlertRequest& a, const QString& name) const
    {
        return a.windowTitle == QStringLiteral("Opening Object\u2026") && a.message.contains(name) &&
               a.buttons == QStringList{"Yes", "Cancel"};
    }

    QString tools;
    tallomer::test::LocalHttpServer server;
};

TEST_F(OpenerAnswers, AProgramOfAnyOriginRunsOnlyAfterYes)
{
    start();
    alerts.clear();
    // A launcher fetched from a web address, a script without its mode bit, a program named
    // like a text.
    server.route("/tools/run.desktop", {"[Desktop Entry]\nType=Application\nName=Run\nExec=true\n",
                                        {{"Content-Type", "application/x-desktop"}}});
    dropLink(server.url("/tools/run.desktop"));
    ASSERT_TRUE(pumpUntil([&] { return nowDesk()->downloads().runningCount() == 0 && viewTitled("run.desktop"); }));
    advance(0.5);
    QFile elf("/bin/true");
    ASSERT_TRUE(elf.open(QIODevice::ReadOnly));
    const std::vector<std::pair<QString, ZEVItemView*>> programs{
        {"run.desktop", viewTitled("run.desktop")},
        {"tidy", place(home + "/tidy", "#!/bin/sh\necho tidy\n")},
        {"readme.txt", place(home + "/readme.txt", elf.readAll())},
    };
    ZEVItemView* text = place(home + "/plain.txt", "only words\n");

    for (const auto& [name, view] : programs) {
        ASSERT_NE(view, nullptr) << name.toStdString();
        alerts.clear();
        alertAnswer = 1; // Cancel
        if (name == "run.desktop")
            doubleClickToOpen(view);
        else
            open(view);
        ASSERT_FALSE(alerts.empty()) << name.toStdString() << " opened without a question";
        for (const ZEVAlertRequest& a : alerts)
            EXPECT_TRUE(askedToRun(a, name)) << a.message.toStdString();
        EXPECT_TRUE(opened().isEmpty()) << "Cancel hands nothing over: " << name.toStdString();
    }

    // Yes hands the file over, once.
    alerts.clear();
    alertAnswer = 0;
    open(programs[1].second);
    ASSERT_TRUE(pumpUntil([&] { return !opened().isEmpty(); }));
    EXPECT_EQ(opened(), QStringList{home + "/tidy"});

    // A document opens without a word.
    alerts.clear();
    open(text);
    ASSERT_TRUE(pumpUntil([&] { return opened().size() == 2; }));
    EXPECT_EQ(opened().last(), home + "/plain.txt");
    EXPECT_TRUE(alerts.empty());
}

// A shortcut to an address of a kind nothing on the system opens (a remote shell) is said as such:
// the user is not sent to install a web browser, which would not open it either.
TEST_F(OpenerAnswers, AShortcutToAnAddressNothingOpensNamesTheAddressesKindNotABrowser)
{
    start();
    alerts.clear();
    ZEVItemView* v = place(home + "/server.url", "[InternetShortcut]\r\nURL=ssh://build.example.org/\r\n");
    openerFails(2, "gio: ssh://build.example.org/: Operation not supported\n");
    doubleClickToOpen(v);
    ASSERT_TRUE(pumpUntil([&] { return !alerts.empty(); })) << "nothing said";
    EXPECT_EQ(opened(), QStringList{"ssh://build.example.org/"});
    EXPECT_EQ(alerts[0].message, QStringLiteral("\u201cserver.url\u201d could not be opened."));
    EXPECT_EQ(alerts[0].informative,
              QStringLiteral("No program on this system is set to open addresses that begin with \u201cssh:\u201d. "
                             "Install one, or choose one for them in the desktop's settings, then try again."));
}

TEST_F(OpenerAnswers, WhatCannotBeOpenedOrShownIsSaidAtOnceInAnAlert)
{
    start();
    alerts.clear();
    ZEVItemView* v = place(home + "/notes.xyz", "mine");
    openerFails(3, "xdg-open: no method available for opening 'notes.xyz'\n");

    // A file whose type no program opens.
    doubleClickToOpen(v);
    ASSERT_TRUE(pumpUntil([&] { return !alerts.empty(); })) << "nothing said";
    EXPECT_EQ(opened(), QStringList{home + "/notes.xyz"});
    EXPECT_EQ(alerts[0].message, QStringLiteral("\u201cnotes.xyz\u201d could not be opened."));
    // Said in a sentence with what to do; the opener's own line is for the log.
    EXPECT_TRUE(alerts[0].informative.startsWith("No program on this system is set to open files of this kind"))
        << alerts[0].informative.toStdString();
    EXPECT_TRUE(alerts[0].informative.endsWith("in the desktop's settings, then try again."))
        << alerts[0].informative.toStdString();
    EXPECT_FALSE(alerts[0].informative.contains("no method available")) << alerts[0].informative.toStdString();
    EXPECT_TRUE(log.contains("no method available for opening 'notes.xyz'"));
    EXPECT_EQ(alerts[0].buttons, QStringList{"OK"});

    // Get Info with no file manager on the session bus.
    alerts.clear();
    space()->selections().selectIconForItemSet({v->item()}, nullptr);
    pump();
    chooseMenuItem(KELMainMenu::kMenuObject, 522);
    ASSERT_TRUE(pumpUntil([&] { return !alerts.empty(); })) << "nothing said";
    EXPECT_EQ(alerts[0].message, QStringLiteral("The information of \u201cnotes.xyz\u201d cannot be shown."));
    EXPECT_TRUE(alerts[0].informative.contains("file manager")) << alerts[0].informative.toStdString();

    // The User Guide with nothing to show it.
    alerts.clear();
    chooseMenuItemTitled(KELMainMenu::kMenuHelp, QStringLiteral("Tallomer User Guide"));
    ASSERT_TRUE(pumpUntil([&] { return !alerts.empty(); })) << "nothing said";
    EXPECT_EQ(alerts[0].message, QStringLiteral("The User Guide could not be opened."));
    EXPECT_TRUE(alerts[0].informative.startsWith("There is no web browser on this system to show it."))
        << alerts[0].informative.toStdString();
    EXPECT_TRUE(opened().last().endsWith("/guide.html")) << opened().last().toStdString();

    // An opener that cannot even start is said as well.
    quit();
    opener = DesktopOpener{tools + "/no-such-opener", {}};
    start();
    alerts.clear();
    open(viewTitled("notes.xyz"));
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0].message, QStringLiteral("\u201cnotes.xyz\u201d could not be opened."));
    EXPECT_TRUE(alerts[0].informative.contains("cannot be started")) << alerts[0].informative.toStdString();
    EXPECT_TRUE(alerts[0].informative.endsWith("then try again.")) << alerts[0].informative.toStdString();
    EXPECT_FALSE(alerts[0].informative.contains("No such file")) << alerts[0].informative.toStdString();
}

// The Files and Images panels' "Open the File Manager" with no program for folders: said, not
// only heard.
TEST_F(OpenerAnswers, AFileManagerThatCannotBeOpenedFromAPanelsMenuIsSaid)
{
    start();
    openerFails(4, "gio: Failed to find default application for content type \u2018inode/directory\u2019\n");
    for (const char* panel : {"ZEVFileViewer", "ZEVBackViewer"}) {
        openInspectorFromMenu(QByteArray(panel) == "ZEVFileViewer" ? kFiles : kImages);
        auto* v = dynamic_cast<ZEVInspectViewer*>(space()->viewerForEntityClassName(panel));
        ASSERT_TRUE(v && v->inspectViewIfBuilt()) << panel;
        alerts.clear();
        const int before = int(opened().size());
        click(v->inspectViewIfBuilt()->btnEntity());
        QMenu* m = v->entityMenu();
        ASSERT_TRUE(m && m->isVisible()) << panel;
        QAction* manager = menuItemTagged(m, 11111);
        ASSERT_NE(manager, nullptr) << panel;
        EXPECT_EQ(manager->text(), QStringLiteral("Open the File Manager"));
        chooseInMenu(m, manager);
        ASSERT_TRUE(pumpUntil([&] { return !alerts.empty(); })) << panel << ": nothing said";
        EXPECT_EQ(int(opened().size()), before + 1) << "the folder went to the opener";
        EXPECT_EQ(alerts[0].message, QStringLiteral("The file manager could not be opened."));
        EXPECT_TRUE(alerts[0].informative.startsWith("No program on this system is set to open files of this kind"))
            << alerts[0].informative.toStdString();
        EXPECT_FALSE(alerts[0].informative.contains("Failed to find")) << "the opener's own words are for the log";
        v->buttonInspectCancel();
        advance(0.5);
    }
}

// A web page's Object opens its address in the browser: when nothing takes the address, the beep
// comes with an alert naming the address and what to do.
TEST_F(OpenerAnswers, AWebPageNothingOpensIsSaidNamingItsAddress)
{
    start();
    server.route("/today", {"<html>today</html>", {{"Content-Type", "text/html"}}});
    const QUrl address = server.url("/today");
    dropLink(address);
    ASSERT_TRUE(pumpUntil([&] { return nowDesk()->downloads().runningCount() == 0; }));
    advance(0.5);
    ZEVItemView* page = nullptr;
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
        if (v->itemType() == QStringLiteral("http"))
            page = dynamic_cast<ZEVItemView*>(v);
    ASSERT_NE(page, nullptr);
    openerFails(3, "xdg-open: no method available for opening 'http://...'\n");
    alerts.clear();
    open(page);
    ASSERT_TRUE(pumpUntil([&] { return !alerts.empty(); })) << "nothing said";
    EXPECT_EQ(opened(), QStringList{address.toString()});
    EXPECT_EQ(alerts[0].message, QStringLiteral("\u201c%1\u201d could not be opened.").arg(address.toString()));
    EXPECT_TRUE(alerts[0].informative.endsWith("then try again.")) << alerts[0].informative.toStdString();
    EXPECT_FALSE(alerts[0].informative.contains("no method available")) << alerts[0].informative.toStdString();
}

// Get Info on an Object whose file was deleted behind the program's back: said in an alert naming
// the file and what to do, and nothing is handed to the desktop; before, the command did nothing.
TEST_F(OpenerAnswers, GetInfoOnAnObjectWhoseFileIsGoneSaysSo)
{
    start();
    ZEVItemView* v = lostFileIcon(QStringLiteral("gone.txt"));
    ASSERT_NE(v, nullptr);

    alerts.clear();
    space()->selections().selectIconForItemSet({v->item()}, nullptr);
    pump();
    chooseMenuItem(KELMainMenu::kMenuObject, 522);
    ASSERT_TRUE(pumpUntil([&] { return !alerts.empty(); })) << "Get Info on a missing file said nothing";
    EXPECT_EQ(alerts[0].message, QStringLiteral("The information of \u201cgone.txt\u201d cannot be shown."));
    EXPECT_TRUE(alerts[0].informative.contains("moved, renamed or deleted")) << alerts[0].informative.toStdString();
    EXPECT_EQ(alerts[0].buttons, QStringList{"OK"});
    EXPECT_TRUE(opened().isEmpty());

    // The file put back: Get Info goes to the desktop again, with no word of a missing file.
    write(home + "/gone.txt", "back");
    alerts.clear();
    chooseMenuItem(KELMainMenu::kMenuObject, 522);
    ASSERT_TRUE(pumpUntil([&] { return !alerts.empty(); }));
    EXPECT_TRUE(alerts[0].informative.contains("file manager")) << alerts[0].informative.toStdString();
}

// Get Info on three selected files with no file manager on the bus said it in three alerts in a
// row, one a file: one act, one alert, naming the first file and how many more. Three whose files
// are gone are told the same way, in one alert.
TEST_F(OpenerAnswers, GetInfoOnSeveralFilesThatCannotBeShownIsOneAlert)
{
    start();
    const std::vector<KELI*> items = placeAndSelect({"alpha.txt", "beta.txt", "gamma.txt"}, "words");
    ASSERT_EQ(items.size(), 3u);
    alerts.clear();
    chooseMenuItem(KELMainMenu::kMenuObject, 522);
    ASSERT_TRUE(pumpUntil([&] { return !alerts.empty(); })) << "nothing said";
    // The bus answers one connection's calls in order: once it answered one made now, every
    // answer to what the program asked before has come, and a pump hands them over.
    QDBusMessage ping =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    EXPECT_EQ(bus.connection().call(ping).type(), QDBusMessage::ReplyMessage);
    pump();
    EXPECT_EQ(log.count("no file manager shows the properties"), 1u) << "the file manager was asked once";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].message.startsWith(QStringLiteral("The information of \u201c")))
        << alerts[0].message.toStdString();
    EXPECT_TRUE(alerts[0].message.endsWith(QStringLiteral("\u201d and 2 other files cannot be shown.")))
        << alerts[0].message.toStdString();
    EXPECT_TRUE(alerts[0].informative.contains("file manager")) << alerts[0].informative.toStdString();

    // Their files deleted behind the program's back: one alert again, and nothing handed over.
    for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"})
        ASSERT_TRUE(QFile::remove(home + "/" + name));
    alerts.clear();
    chooseMenuItem(KELMainMenu::kMenuObject, 522);
    ASSERT_TRUE(pumpUntil([&] { return !alerts.empty(); })) << "nothing said";
    pump();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].message.endsWith(QStringLiteral("\u201d and 2 other files cannot be shown.")))
        << alerts[0].message.toStdString();
    EXPECT_TRUE(alerts[0].informative.startsWith("Their files are no longer where they were"))
        << alerts[0].informative.toStdString();
    EXPECT_EQ(log.count("no file manager shows the properties"), 1u) << "nothing went to the desktop";
}

// Open on three selected files that no program opens said it in three alerts in a row: one act,
// one alert, naming the first and how many more, once every opener answered. An opener still
// waiting on its program does not hold back what the others could not open.
TEST_F(OpenerAnswers, OpenOnSeveralFilesNothingOpensIsOneAlert)
{
    start();
    openerFails(3, "xdg-open: no method available\n");
    const std::vector<KELI*> items = placeAndSelect({"one.xyz", "two.xyz", "three.xyz"}, "mine");
    ASSERT_EQ(items.size(), 3u);
    alerts.clear();
    chooseMenuItem(KELMainMenu::kMenuObject, 1);
    ASSERT_TRUE(pumpUntil([&] { return log.count("ended with 3") == 3; })) << "the openers did not all end";
    ASSERT_TRUE(pumpUntil([&] { return !alerts.empty(); })) << "nothing said";
    pump();
    EXPECT_EQ(opened().size(), 3);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].message.endsWith(QStringLiteral("\u201d and 2 others could not be opened.")))
        << alerts[0].message.toStdString();
    EXPECT_TRUE(alerts[0].informative.startsWith("No program on this system is set to open files of this kind"))
        << alerts[0].informative.toStdString();
    EXPECT_EQ(alerts[0].buttons, QStringList{"OK"});

    // One opener waits on: the two that failed are said a moment later all the same.
    ZEVItemView* slow = place(home + "/slow.xyz", "mine");
    ASSERT_NE(slow, nullptr);
    space()->selections().selectIconForItemSet({items[0], items[1], slow->item()}, nullptr);
    pump();
    alerts.clear();
    chooseMenuItem(KELMainMenu::kMenuObject, 1);
    ASSERT_TRUE(pumpUntil([&] { return log.count("ended with 3") == 5; }));
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.1, 2)) << "held back by the opener still waiting";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].message.contains(QStringLiteral("\u201d and \u201c"))) << alerts[0].message.toStdString();
    EXPECT_FALSE(alerts[0].message.contains(QStringLiteral("slow"))) << alerts[0].message.toStdString();
}

// The first run's welcome answered Yes on a system with nothing to show web pages: the guide's
// failure is said in a sentence with what to do, not in the opener's words; it ends the welcome,
// not the program.
TEST_F(OpenerAnswers, TheWelcomesYesWithNoBrowserSaysWhatFailedAndWhatToDo)
{
    openerFails(3, "xdg-open: no method available for opening '/usr/share/tallomer/guide.html'\n");
    alertAnswer = 0;
    start();
    ASSERT_TRUE(pumpUntil([&] { return alerts.size() >= 2; })) << "the guide's failure was not said";
    EXPECT_EQ(alerts[0].windowTitle, QStringLiteral("Welcome to Tallomer"));
    ASSERT_FALSE(opened().isEmpty());
    EXPECT_TRUE(opened().last().endsWith("/guide.html")) << opened().last().toStdString();
    EXPECT_EQ(alerts[1].message, QStringLiteral("The User Guide could not be opened."));
    EXPECT_EQ(alerts[1].informative,
              QStringLiteral("There is no web browser on this system to show it. Install a web browser, or choose one "
                             "as the default for web pages in the desktop's settings, then try again."));
    EXPECT_TRUE(log.contains("no method available"));
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(alerts.size(), 2u);
}

// A contact's card that no program shows: said in an alert naming the contact, whether the
// desktop's opener gives up once it ended or the card is refused at once. Before, the double
// click only wrote a log line.
TEST_F(OpenerAnswers, AContactCardNothingShowsIsSaidWhetherTheOpenerFailsLaterOrAtOnce)
{
    // No address book among the desktop's programs: the card goes to the opener.
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(home + "/no-programs"));
    struct Restore {
        QByteArray dirs;
        ~Restore() { qputenv("XDG_DATA_DIRS", dirs); }
    } restore{dataDirs};
    useContactsFolder(home + "/cards");
    openerFails(4, "gio: Failed to find default application for content type \u2018text/vcard\u2019\n");
    start();
    QMimeData data;
    data.setData("text/vcard", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann-opener\r\nFN:Ann Example\r\n"
                               "N:Example;Ann;;;\r\nEND:VCARD\r\n");
    dropOnCanvas(data, {300, 300});
    advance(1.0);
    ZEVItemView* v = viewTitled(QStringLiteral("Ann Example"));
    ASSERT_NE(v, nullptr);

    alerts.clear();
    doubleClickToOpen(v);
    ASSERT_TRUE(pumpUntil([&] { return !alerts.empty(); })) << "nothing said";
    ASSERT_FALSE(opened().isEmpty());
    EXPECT_TRUE(opened().last().endsWith("/ann-opener.vcf")) << opened().last().toStdString();
    EXPECT_EQ(alerts[0].message, QStringLiteral("\u201cAnn Example\u201d could not be opened."));
    EXPECT_TRUE(alerts[0].informative.endsWith("then try again.")) << alerts[0].informative.toStdString();
    EXPECT_FALSE(alerts[0].informative.contains("Failed to find")) << alerts[0].informative.toStdString();
    EXPECT_TRUE(log.contains("Error when opening Contact"));
    EXPECT_EQ(alerts.size(), 1u);

    // Refused before anything was handed over.
    ContactOpenHandler previous = setContactOpenHandler([](const QUrl&, QString* error) {
        *error = QStringLiteral("no program opens text/vcard");
        return false;
    });
    alerts.clear();
    doubleClickToOpen(v);
    setContactOpenHandler(std::move(previous));
    ASSERT_TRUE(pumpUntil([&] { return !alerts.empty(); })) << "nothing said";
    EXPECT_EQ(alerts[0].message, QStringLiteral("\u201cAnn Example\u201d could not be opened."));
    EXPECT_TRUE(alerts[0].informative.contains("no program opens text/vcard")) << alerts[0].informative.toStdString();
    EXPECT_TRUE(alerts[0].informative.endsWith("then try again.")) << alerts[0].informative.toStdString();
}

} // namespace
} // namespace e2e
