// Things brought into the Files panel in the running program: files on the clipboard pasted with
// Ctrl+V into the focused table become Objects listed from now and selected as icons, never laid
// on a desk; a file dropped from another program that the panel knew is recalled, not made again;
// a web address pasted there downloads into its Object's drop folder; a paste of nothing usable
// beeps and leaves the selection.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/FullLinkBase.h"
#include "tests/support/RefusedFolder.h"

#include "desk/data/ZEVItemData.h"
#include "desk/viewer/ZEVDeskDownloads.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/context/ZEVContextViewer.h"
#include "inspectors/files/ZEVFileViewer.h"
#include "inspectors/table/ZEVTableView.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/RecordFile.h"
#include "platform/sound/Sound.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "tests/support/LocalHttpServer.h"
#include "widgets/ZEVButton.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMimeData>
#include <QSysInfo>
#include <QTest>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace e2e {
namespace {

// A gtest fixture that drives the running program through its Files panel, with a recording sound
// so beeps can be counted. Its helpers open the panel and focus its table, write files under home,
// put MIME data on the clipboard and send Ctrl+V, then read the store's database with SQL and its
// drop and record folders on disk to check what an import made. Each test starts the bar and calls
// openAndFocus before any paste, since the keys go to whatever holds the focus. Some tests wrap
// steps in a RefusedFolder or FullLinkBase block and treat the end of that block as the store
// accepting writes again.
class FilesImport : public E2EWithSound<RecordingSound> {
protected:
    // The cast yields null when the space's context viewer is of another type; openAndFocus uses
    // the result unchecked, and every test calls startWithTheBar before it.
    ZEVContextViewer* context() const { return dynamic_cast<ZEVContextViewer*>(space()->contextViewer()); }
    // Found by its entity class name; null when there is no such viewer or it is of another type,
    // which table() checks before going further.
    ZEVFileViewer* files() const
    {
        return dynamic_cast<ZEVFileViewer*>(space()->viewerForEntityClassName("ZEVFileViewer"));
    }
    ZEVTableView* table() const
    {
        // Null while files() or its inspect view is null, so table() is only asserted non-null
        // once the panel has been opened.
        ZEVInspectView* p = files() ? files()->inspectViewIfBuilt() : nullptr;
        return p ? p->inspectTableView() : nullptr;
    }
    // The panel opened from its bar button, its table given the focus by a click in it.
    void openAndFocus()
    {
        // The bar button for kFiles opens the panel; the advance after the click gives it time to
        // appear before the table is looked for.
        ZEVButton* bouton = context()->buttonForEntityInt(kFiles);
        ASSERT_NE(bouton, nullptr);
        click(bouton);
        advance(1.0);
        ASSERT_NE(table(), nullptr);
        ASSERT_TRUE(table()->isVisible());
        // Horizontally centred, 4 pixels above the viewport's bottom edge: a 400 by 300 viewport
        // is clicked at (200, 296).
        const QPoint below(table()->viewport()->width() / 2, table()->viewport()->height() - 4);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, below);
        pump();
        // Ctrl+V and the other keys go to the first responder, so every later paste depends on
        // this assertion holding.
        ASSERT_TRUE(files()->siFirstResponder());
    }
    QString writeFile(const QString& name)
    {
        // The file's content is its own name in UTF-8, so each file written is non-empty and
        // differs from the others; the full path is returned for the tests to turn into file URLs.
        QFile f(home + "/" + name);
        // EXPECT rather than ASSERT: a file that cannot be opened is reported, but the test goes
        // on and works with the path anyway.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name.toUtf8());
        return f.fileName();
    }
    // The Objects titled so, whatever their type.
    Rows objectsTitled(const std::string& title) const
    {
        // Each Object whose title word matches yields one row with its id, so the row count tells
        // no Object, one Object, or several that share the title.
        return sql(database(), "SELECT o.ZEVLET_ID FROM ZEVLETS o JOIN ZEVLETS n ON n.PARENT_ZEVLET = o.ZEVLET_ID "
                               "AND n.RELATION = 1000217 JOIN WORD w ON w.ZEVLET_ID = n.CHILD_ZEVLET "
                               "WHERE o.RELATION = 1000050 AND w.WORD = '" + title + "'");
    }
    // The Files presences of an Object on the home Channel: (in, out).
    Rows presences(const std::string& id) const
    {
        // Ordered by DATE_IN, so the first row is the earliest presence; column 0 is the in date
        // and column 1 the out date, which tests compare against the cursor's now.
        return sql(database(), "SELECT DATE_IN, DATE_OUT FROM ZEVLETS WHERE RELATION = 1000157 AND PARENT_ZEVLET = " +
                                   std::to_string(kHome) + " AND CHILD_ZEVLET = " + id + " ORDER BY DATE_IN");
    }
    long long options(const std::string& id) const
    {
        // Returns the Object's BASE as an integer. A missing row gives -1, which has every bit
        // set: -1 & 0x18 is 0x18, so an unknown id fails any check that expects those bits clear.
        const Rows r = sql(database(), "SELECT BASE FROM ZEVLETS WHERE ZEVLET_ID = " + id);
        return r.empty() ? -1 : std::stoll(r.at(0, 0));
    }
    std::vector<std::string> idsOf(const std::vector<KELI*>& items) const
    {
        // Ids become decimal strings and are sorted as strings, as ids from objectsTitled are, so
        // both lists order alike; "10" sorts before "9".
        std::vector<std::string> out;
        for (KELI* i : items)
            out.push_back(std::to_string(i->idInt()));
        std::sort(out.begin(), out.end());
        return out;
    }
    void paste(std::unique_ptr<QMimeData> data)
    {
        // The clipboard takes ownership of the released data; Ctrl+V then reaches the focused
        // table, and the second of time advanced lets the import run.
        QGuiApplication::clipboard()->setMimeData(data.release());
        key(Qt::Key_V, Qt::ControlModifier);
        advance(1.0);
    }
    // An address pasted into the focused table, its download waited for: its Object's id.
    std::string pasteAddressAndWait(const QUrl& url)
    {
        // The newest id is noted beforehand; a new Object shows up as a different maximum
        // afterwards.
        const std::string before = lastObject();
        auto data = std::make_unique<QMimeData>();
        // A uri-list entry ends with CR LF.
        data->setData("text/uri-list", url.toEncoded() + "\r\n");
        paste(std::move(data));
        // Waits until no download is running; the advance after it gives the finished download
        // time to be stored before the newest id is read.
        EXPECT_TRUE(pumpUntil([&] { return files()->fileClass().downloads().runningCount() == 0; }))
            << "the download of " << url.toString().toStdString();
        advance(1.0);
        const std::string made = lastObject();
        EXPECT_NE(made, before) << "no Object made for " << url.toString().toStdString();
        return made;
    }
    std::string lastObject() const
    {
        // The highest id among the rows of relation 1000050; an empty string when the query
        // returns no row.
        const Rows r = sql(database(), "SELECT MAX(ZEVLET_ID) FROM ZEVLETS WHERE RELATION = 1000050");
        return r.empty() ? std::string() : r.at(0, 0);
    }
    // The Object's title now, from its title link still open.
    std::string titleNow(const std::string& id) const
    {
        // Only title links whose DATE_OUT lies after the cursor's now are counted, that is, those
        // still open at the cursor.
        const Rows r = sql(database(), "SELECT w.WORD FROM ZEVLETS n JOIN WORD w ON w.ZEVLET_ID = n.CHILD_ZEVLET "
                                       "WHERE n.RELATION = 1000217 AND n.PARENT_ZEVLET = " + id +
                                           " AND n.DATE_OUT > " + std::to_string(space()->nowCurseur()->now()));
        // Anything but exactly one open title gives a marker such as "(0 titles)" or "(2 titles)",
        // so a failed comparison shows how many there were.
        return r.size() == 1 ? r.at(0, 0) : "(" + std::to_string(r.size()) + " titles)";
    }
    QStringList dropFolder(const std::string& id) const
    {
        // The folder is storeFolder()/local/zevDrop/<kHome>/<q(id)>; hidden entries and subfolders
        // are listed but "." and ".." are not, so a hidden file left behind still shows.
        return QDir(storeFolder() + "/local/zevDrop/" + QString::number(kHome) + "/" + q(id))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        // An empty array when the file cannot be opened, so a missing page compares unequal to any
        // expected content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Every file in the home Channel's drop folders, hidden ones too.
    QStringList filesInDropFolders() const
    {
        QStringList out;
        // Walks every Object's folder under the home Channel, files only, hidden ones included, so
        // the before and after lists catch any file that stayed.
        QDirIterator it(storeFolder() + "/local/zevDrop/" + QString::number(kHome), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        return out;
    }
    // A red picture, rich text holding `word` and an address ending in `word`, pasted one by one.
    void pastePictureTextAndAddress(const QByteArray& word)
    {
        // An 8 by 8 red picture, put on the clipboard as image data rather than as a file.
        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(Qt::red);
        auto picture = std::make_unique<QMimeData>();
        picture->setImageData(red);
        paste(std::move(picture));
        auto text = std::make_unique<QMimeData>();
        // A minimal RTF document whose only text is the word.
        text->setData("text/rtf", "{\\rtf1\\ansi " + word + "}");
        paste(std::move(text));
        // No server needed: the Object is refused before any download could start.
        auto address = std::make_unique<QMimeData>();
        // The address's last segment is the word plus ".html", for example "refused.html".
        address->setData("text/uri-list", "http://127.0.0.1:9/" + word + ".html\r\n");
        paste(std::move(address));
    }
};

TEST_F(FilesImport, PastedFilesAreListedFromNowAndSelectedAsIconsAndAPasteOfNothingKeepsTheSelection)
{
    startWithTheBar();
    openAndFocus();
    const QString a = writeFile("minutes.txt");
    const QString b = writeFile("budget.ods");
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    // Taken before the paste; the 2.0 tolerance on the in date below allows for the time that
    // paste advances.
    const KELDate now = space()->nowCurseur()->now();
    paste(std::move(data));

    std::vector<std::string> made;
    for (const std::string title : {"minutes.txt", "budget.ods"}) {
        const Rows o = objectsTitled(title);
        ASSERT_EQ(o.size(), 1u) << title;
        made.push_back(o.at(0, 0));
        const Rows p = presences(o.at(0, 0));
        ASSERT_EQ(p.size(), 1u) << title;
        EXPECT_NEAR(std::stod(p.at(0, 0)), now, 2.0) << title;
        // Brought into the panel, not laid on a desk.
        EXPECT_TRUE(iconLinks(o.at(0, 0)).empty()) << title;
    }
    std::sort(made.begin(), made.end());
    // Both sides are sorted id strings, so the check needs the same two Objects selected, whatever
    // order they were made in.
    EXPECT_EQ(idsOf(space()->selections().selectedIconItems()), made);
    // One table row for each pasted file.
    EXPECT_EQ(table()->numberOfRows(), 2);
    EXPECT_EQ(sound.beeps, 0);

    // Nothing the panel can take: a beep, and the selection stays.
    auto nothing = std::make_unique<QMimeData>();
    // A MIME type the panel does not take: the beep count goes from 0 to 1, and the selection must
    // still be the two Objects from the first paste.
    nothing->setData("application/x-unknown", "?");
    paste(std::move(nothing));
    EXPECT_EQ(sound.beeps, 1);
    EXPECT_EQ(idsOf(space()->selections().selectedIconItems()), made);
}

// Programs name this computer's files with its host too: "file://localhost/..." or its own name.
// Pasted into the panel, such files are listed like any other, not said to be gone.
TEST_F(FilesImport, FilesAddressedWithThisComputersHostAreListed)
{
    startWithTheBar();
    openAndFocus();
    const QString local = writeFile("local host.txt");
    const QString named = writeFile("named host.txt");
    // Cleared so that only alerts raised by this paste are counted below.
    alerts.clear();
    auto data = std::make_unique<QMimeData>();
    data->setData("text/uri-list", "file://localhost" + QUrl::toPercentEncoding(local, "/") + "\r\nfile://" +
                                       QSysInfo::machineHostName().toUtf8() + QUrl::toPercentEncoding(named, "/") +
                                       "\r\n");
    paste(std::move(data));
    EXPECT_EQ(objectsTitled("local host.txt").size(), 1u);
    EXPECT_EQ(objectsTitled("named host.txt").size(), 1u);
    EXPECT_EQ(table()->numberOfRows(), 2);
    // The extra half second lets any late alert arrive before each one is reported as a failure.
    advance(0.5);
    for (const ZEVAlertRequest& a : alerts)
        ADD_FAILURE() << a.message.toStdString() << " " << a.informative.toStdString();
    EXPECT_EQ(sound.beeps, 0);
}

// A file copied in a file manager and deleted before it was pasted into the panel: the file beside
// it is listed, and the one gone is named in an alert with what to do.
TEST_F(FilesImport, AFileGoneBeforeItIsPastedIntoThePanelIsNamedAndTheOtherIsListed)
{
    startWithTheBar();
    openAndFocus();
    const QString kept = writeFile("minutes.txt");
    const QString gone = writeFile("draft.txt");
    // Deleted before the paste, so its URL names a file that is no longer there; it comes first in
    // the list, and the file after it must still be taken.
    ASSERT_TRUE(QFile::remove(gone));
    alerts.clear();
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(gone), QUrl::fromLocalFile(kept)});
    paste(std::move(data));
    EXPECT_EQ(objectsTitled("minutes.txt").size(), 1u);
    EXPECT_TRUE(objectsTitled("draft.txt").empty());
    ASSERT_EQ(alerts.size(), 1u) << "the file gone was not told";
    // The wording is checked exactly, curly quotes included; the informative text ends with the
    // path the paste gave.
    EXPECT_EQ(alerts[0].message, QString::fromUtf8("\u201cdraft.txt\u201d was not added."));
    EXPECT_EQ(alerts[0].informative, QString::fromUtf8("It is no longer where it was: it was moved, renamed or deleted. "
                                                       "Add it again from where it is now.\n\u201c%1\u201d")
                                         .arg(gone));
}

TEST_F(FilesImport, AFileThePanelKnewDroppedFromAnotherProgramIsRecalledNotMadeAgain)
{
    startWithTheBar();
    openAndFocus();
    const QString path = writeFile("letter.odt");
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(path)});
    paste(std::move(data));
    const Rows o = objectsTitled("letter.odt");
    ASSERT_EQ(o.size(), 1u);
    ASSERT_EQ(space()->selections().selectedIconItems().size(), 1u);
    // The item pointer is kept across the release, and isItemActif is asked about that same item
    // after the recall.
    KELI* item = space()->selections().selectedIconItems().front();
    // Released a minute later: no longer listed at the cursor.
    advance(60.0);
    files()->fileClass().releaseFilesForItems({item});
    advance(1.0);
    ASSERT_FALSE(files()->fileClass().isItemActif(item));

    QMimeData dragged;
    dragged.setUrls({QUrl::fromLocalFile(path)});
    // Centred horizontally, 10 pixels from the viewport's top.
    const QPoint at(table()->viewport()->width() / 2, 10);
    // Copy and link are both offered; the panel must answer with link on entering, accept the
    // drop, and reuse the existing Object.
    const DragOver drag(table()->viewport(), &dragged, Qt::CopyAction | Qt::LinkAction);
    const DragAnswer entered = drag.enter(at);
    EXPECT_TRUE(entered.accepted);
    EXPECT_EQ(entered.action, Qt::LinkAction);
    drag.move(at);
    const DragAnswer dropped = drag.drop(at);
    advance(1.0);

    EXPECT_TRUE(dropped.accepted);
    EXPECT_EQ(objectsTitled("letter.odt").size(), 1u);
    EXPECT_TRUE(files()->fileClass().isItemActif(item));
    // Two presence rows: the one the release closed and the one the drop opened.
    EXPECT_EQ(presences(o.at(0, 0)).size(), 2u) << "the old presence and the recalled one";
}

TEST_F(FilesImport, AWebAddressPastedDownloadsIntoItsObjectsDropFolder)
{
    tallomer::test::LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    // A PDF header followed by 20000 'x' bytes, 20009 bytes in all, which the stored file must
    // match byte for byte.
    const QByteArray pdf = "%PDF-1.4\n" + QByteArray(20000, 'x');
    server.route("/papers/field-notes.pdf", {pdf, {{"Content-Type", "application/pdf"}}});
    startWithTheBar();
    openAndFocus();
    auto data = std::make_unique<QMimeData>();
    data->setData("text/uri-list", server.url("/papers/field-notes.pdf").toEncoded() + "\r\n");
    paste(std::move(data));
    ASSERT_TRUE(pumpUntil([&] { return files()->fileClass().downloads().runningCount() == 0; }));
    advance(1.0);

    const Rows o = objectsTitled("field-notes.pdf");
    ASSERT_EQ(o.size(), 1u);
    const std::string id = o.at(0, 0);
    EXPECT_EQ(presences(id).size(), 1u);
    EXPECT_TRUE(iconLinks(id).empty());
    // The download lands in the Object's drop folder under the name from the address's last
    // segment.
    QFile file(storeFolder() + "/local/zevDrop/" + QString::number(kHome) + "/" + q(id) + "/field-notes.pdf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);
    // After a completed download both the 0x8 and the 0x10 bits of BASE are clear.
    EXPECT_EQ(options(id) & 0x8, 0);
    EXPECT_EQ(options(id) & 0x10, 0);
}

TEST_F(FilesImport, DownloadsNameAPdfByItsFileKeepAPagesTitleAndMarkA404InErrorWithNoFile)
{
    tallomer::test::LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    // The page carries an HTML title, "Tides", yet the Object stays titled "today", from the
    // address, and its file is "today.html".
    server.route("/news/today", {"<html><head><title>Tides</title></head></html>", {{"Content-Type", "text/html"}}});
    // The Content-Disposition header names the file, so the title and the file name follow
    // "annual-report.pdf" rather than "fetch".
    server.route("/fetch", {"%PDF-1.4\n" + QByteArray(5000, 'p'),
                            {{"Content-Type", "application/pdf"},
                             {"Content-Disposition", "attachment; filename=\"annual-report.pdf\""}}});
    startWithTheBar();
    openAndFocus();

    // A page: its file is a web page, its Object keeps the title it was made with.
    const std::string page = pasteAddressAndWait(server.url("/news/today"));
    EXPECT_EQ(titleNow(page), "today");
    EXPECT_EQ(dropFolder(page), QStringList{"today.html"});
    EXPECT_EQ(options(page) & 0x18, 0);

    // A PDF the server names: its Object takes the file's name.
    const std::string pdf = pasteAddressAndWait(server.url("/fetch"));
    EXPECT_EQ(titleNow(pdf), "annual-report.pdf");
    EXPECT_EQ(dropFolder(pdf), QStringList{"annual-report.pdf"});
    EXPECT_EQ(options(pdf) & 0x18, 0);

    // Not found: in error, downloading no more, no file, still listed.
    const std::string gone = pasteAddressAndWait(server.url("/gone"));
    // Masked with 0x18, BASE is 0x10: the 0x10 bit set and the 0x8 bit clear.
    EXPECT_EQ(options(gone) & 0x18, 0x10);
    EXPECT_TRUE(dropFolder(gone).isEmpty()) << dropFolder(gone).join(' ').toStdString();
    EXPECT_EQ(titleNow(gone), "gone") << "an error page names nothing";
    EXPECT_EQ(presences(gone).size(), 1u);
}

// A browser's link without a title, whose address carries a user name and password: the Object is
// titled with the address, without them.
TEST_F(FilesImport, ALinkWithoutATitleIsNamedByItsAddressWithoutItsPassword)
{
    tallomer::test::LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    server.route("/private/minutes.html", {"<html>minutes</html>", {{"Content-Type", "text/html"}}});
    startWithTheBar();
    openAndFocus();
    QUrl guarded = server.url("/private/minutes.html");
    // The address now carries a user name and password, and the title checked below is the same
    // address without them.
    guarded.setUserInfo(QStringLiteral("me:hunter2"));
    // A text/x-moz-url entry is the address line followed by the title line, here empty, hence the
    // two newlines.
    const QString line = guarded.toString(QUrl::FullyEncoded) + "\n\n";
    const std::string before = lastObject();
    auto data = std::make_unique<QMimeData>();
    // The text is passed as raw UTF-16, two bytes per code unit, so a 40-character line becomes 80
    // bytes.
    data->setData("text/x-moz-url", QByteArray(reinterpret_cast<const char*>(line.utf16()), line.size() * 2));
    paste(std::move(data));
    ASSERT_TRUE(pumpUntil([&] { return files()->fileClass().downloads().runningCount() == 0; }));
    advance(1.0);
    const std::string id = lastObject();
    ASSERT_NE(id, before) << "no Object made for the link";
    // Compared with the server's address built without user info, in QUrl's default string form.
    EXPECT_EQ(titleNow(id), server.url("/private/minutes.html").toString().toStdString());
    EXPECT_EQ(dropFolder(id), QStringList{"minutes.html"});
}

TEST_F(FilesImport, AMovedFileIsFoundByItsUidAndAReplacedOneByItsPath)
{
    startWithTheBar();
    openAndFocus();
    const QString path = writeFile("plan.txt");
    auto first = std::make_unique<QMimeData>();
    first->setUrls({QUrl::fromLocalFile(path)});
    paste(std::move(first));
    ASSERT_EQ(objectsTitled("plan.txt").size(), 1u);
    const std::string id = objectsTitled("plan.txt").at(0, 0);
    // The record file is storeFolder()/local/zevData/<kHome>/<q(id)>.file; stored() reads it again
    // on each call and gives an empty array when it cannot be opened.
    const QString record = storeFolder() + "/local/zevData/" + QString::number(kHome) + "/" + q(id) + ".file";
    auto stored = [&] {
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // Moved on disk: the same Object, its stored path rewritten.
    const QString moved = home + "/plan-moved.txt";
    // A rename moves the same file, which by the test's name is found again by its uid under its
    // new path.
    ASSERT_TRUE(QFile::rename(path, moved));
    auto second = std::make_unique<QMimeData>();
    second->setUrls({QUrl::fromLocalFile(moved)});
    paste(std::move(second));
    EXPECT_TRUE(objectsTitled("plan-moved.txt").empty()) << "no second Object";
    // The new path is looked for as bytes in the local file name encoding inside the record's raw
    // content.
    EXPECT_TRUE(stored().contains(QFile::encodeName(moved)));

    // Replaced at the same path by another file: found by its path.
    ASSERT_TRUE(QFile::remove(moved));
    // Another file is written beside the path and renamed onto it, so the path is the old one but
    // the file behind it is new.
    QFile other(moved + ".tmp");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("another file");
    other.close();
    ASSERT_TRUE(QFile::rename(moved + ".tmp", moved));
    auto third = std::make_unique<QMimeData>();
    third->setUrls({QUrl::fromLocalFile(moved)});
    paste(std::move(third));
    EXPECT_TRUE(objectsTitled("plan-moved.txt").empty()) << "no second Object";
    // Still a single Object, still titled "plan.txt": neither the move nor the replacement changed
    // its title.
    EXPECT_EQ(objectsTitled("plan.txt").size(), 1u);
}

TEST_F(FilesImport, CopyPutsTheSelectedRowsFilesOnTheClipboardAndACutThatWroteNothingReleasesNothing)
{
    startWithTheBar();
    openAndFocus();
    const QString path = writeFile("notes.md");
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(path)});
    paste(std::move(data));
    ASSERT_EQ(table()->numberOfRows(), 1);
    // Cleared, so whatever is on the clipboard afterwards can only have come from the Ctrl+C.
    QGuiApplication::clipboard()->clear();
    // The row selected by a click, then Ctrl+C.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                      table()->visualRect(table()->model()->index(0, 5)).center());
    pump();
    key(Qt::Key_C, Qt::ControlModifier);
    pump();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    // The beep count is saved so that the Cut's own beep is measured as exactly one more.
    const int beeps = sound.beeps;

    // Its file gone from the disk: Cut writes nothing, beeps and releases nothing.
    ASSERT_TRUE(QFile::remove(path));
    key(Qt::Key_X, Qt::ControlModifier);
    advance(1.0);
    EXPECT_EQ(sound.beeps, beeps + 1);
    const std::string id = objectsTitled("notes.md").at(0, 0);
    const Rows p = presences(id);
    ASSERT_EQ(p.size(), 1u);
    // An out date after the cursor's now means the presence is still open, so nothing was
    // released.
    EXPECT_GT(std::stod(p.at(0, 1)), space()->nowCurseur()->now()) << "still listed";
}

TEST_F(FilesImport, TheAddButtonOpensAddFilesAndItsChoiceIsListedFromNow)
{
    startWithTheBar();
    openAndFocus();
    const QString path = writeFile("chosen.txt");
    // The Add button opens a modal QFileDialog, found afterwards through the application's active
    // modal widget.
    click(files()->inspectViewIfBuilt()->btnAdd());
    pump();
    auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QString::fromUtf8("Add Files\u2026"));
    // Exactly one label named "panelMessage" is expected in the panel.
    const QList<QLabel*> messages = panel->findChildren<QLabel*>(QStringLiteral("panelMessage"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front()->text(), "Select the files you want to add (as references) in the \"Files Window\"");
    // Go-to mode is on while the panel is open and must be off again once the choice is accepted.
    EXPECT_TRUE(space()->siGoToMode());
    auto* typed = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(typed, nullptr);
    QTest::keyClicks(typed, path);
    advance(0.2);
    // Once the full path is typed, the Accept button counts one file: "Add 1 File".
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Add 1 File") << "the panel counts Files, not desk Objects";
    QTest::keyClick(typed, Qt::Key_Return);
    advance(1.0);
    EXPECT_FALSE(space()->siGoToMode());
    const Rows o = objectsTitled("chosen.txt");
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(presences(o.at(0, 0)).size(), 1u);
    EXPECT_TRUE(iconLinks(o.at(0, 0)).empty());
}

TEST_F(FilesImport, TheEntityMenusAddFilesOpensTheAddPanelAndItsChoiceIsListed)
{
    startWithTheBar();
    openAndFocus();
    const QString path = writeFile("from the menu.txt");
    const int beeps = sound.beeps;
    click(files()->inspectViewIfBuilt()->btnEntity());
    QMenu* m = files()->entityMenu();
    ASSERT_TRUE(m && m->isVisible());
    // The item is found by its tag and then checked by its text.
    QAction* add = menuItemTagged(m, 31);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), QString::fromUtf8("Add Files\u2026"));
    chooseInMenu(m, add);
    // The panel may open only after the menu has closed, so the test pumps until a modal file
    // dialog appears.
    ASSERT_TRUE(pumpUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }))
        << "the item only beeped";
    auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    EXPECT_EQ(panel->windowTitle(), QString::fromUtf8("Add Files\u2026"));
    auto* typed = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(typed, nullptr);
    QTest::keyClicks(typed, path);
    advance(0.2);
    QTest::keyClick(typed, Qt::Key_Return);
    advance(1.0);
    // The beep count is unchanged from before the menu was opened.
    EXPECT_EQ(sound.beeps, beeps);
    const Rows o = objectsTitled("from the menu.txt");
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(presences(o.at(0, 0)).size(), 1u) << "listed in the Files panel";
}

// What an import made, whole: Objects, their title, type and icon words, and Files presences.
constexpr char kMadeLinks[] =
    "SELECT COUNT(*) FROM ZEVLETS WHERE RELATION IN (1000050, 1000212, 1000217, 1000222, 1000157)";

TEST_F(FilesImport, AFileAddedWhileItsRecordCannotBeWrittenLeavesNoObjectAndAddingItAgainLaterWorks)
{
    startWithTheBar();
    openAndFocus();
    alerts.clear();
    const QString path = writeFile("refused.txt");
    const QString records = storeFolder() + "/local/zevData/" + QString::number(kHome);
    // The record folder has to exist already for RefusedFolder to refuse it.
    ASSERT_TRUE(QFileInfo(records).isDir());
    // The add button, the path typed into its panel and confirmed, as a person does.
    auto addThroughThePanel = [&] {
        click(files()->inspectViewIfBuilt()->btnAdd());
        ASSERT_TRUE(pumpUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }));
        auto* typed = QApplication::activeModalWidget()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(typed, nullptr);
        QTest::keyClicks(typed, path);
        advance(0.2);
        QTest::keyClick(typed, Qt::Key_Return);
        advance(1.0);
        // Waits until no modal widget remains, so the next call opens a fresh panel.
        ASSERT_TRUE(pumpUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    };
    // The count of rows of all these relations before any add, compared after each refused add to
    // show nothing was kept.
    const std::string before = sql(database(), kMadeLinks).at(0, 0);
    {
        tallomer::test::RefusedFolder refused(records);
        ASSERT_TRUE(refused.ok());
        addThroughThePanel();
        EXPECT_EQ(sql(database(), kMadeLinks).at(0, 0), before) << "links kept without their record";
        EXPECT_TRUE(objectsTitled("refused.txt").empty());
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));
        // Again while the store still refuses: still nothing, and this add is told as well.
        addThroughThePanel();
        EXPECT_EQ(sql(database(), kMadeLinks).at(0, 0), before);
        EXPECT_EQ(alerts.size(), 2u);
    }
    // Checked after the refusing block has closed, once the store takes writes again.
    EXPECT_TRUE(QFile::exists(path)) << "the user's file is never touched";

    addThroughThePanel();
    const Rows o = objectsTitled("refused.txt");
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(presences(o.at(0, 0)).size(), 1u);
    // readRecordFile yields a result that tests true when the record was read, with error text
    // when it was not; its "path" field must be the file's path.
    const RecordRead record = readRecordFile(records + "/" + q(o.at(0, 0)) + ".file");
    ASSERT_TRUE(record) << record.error.toStdString();
    EXPECT_EQ(recordString(*record.fields, QStringLiteral("path")), path);
    // The alert count stays at the two from the refused adds: this add raised none.
    EXPECT_EQ(alerts.size(), 2u) << "an add that was stored is told as failed";
}

TEST_F(FilesImport, PastedPicturesTextAndAddressesWhoseRecordsCannotBeWrittenLeaveNeitherObjectsNorFiles)
{
    startWithTheBar();
    openAndFocus();
    alerts.clear();
    const QString records = storeFolder() + "/local/zevData/" + QString::number(kHome);
    // The drop folders' files and the count of links are noted before any refused paste.
    const QStringList filesBefore = filesInDropFolders();
    const std::string before = sql(database(), kMadeLinks).at(0, 0);
    {
        tallomer::test::RefusedFolder refused(records);
        ASSERT_TRUE(refused.ok());
        pastePictureTextAndAddress("refused");
        EXPECT_EQ(sql(database(), kMadeLinks).at(0, 0), before) << "links kept without their record";
        EXPECT_EQ(filesInDropFolders(), filesBefore) << "a file made for a refused Object stays behind";
        EXPECT_EQ(files()->fileClass().downloads().runningCount(), 0u);
        // Three pastes, the picture, the text and the address, give three alerts.
        EXPECT_EQ(alerts.size(), 3u) << "one message for each paste";
    }
    // Writable again: the same picture comes in whole.
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    auto picture = std::make_unique<QMimeData>();
    picture->setImageData(red);
    paste(std::move(picture));
    // The pasted picture's Object is found by the title "pasted".
    const Rows o = objectsTitled("pasted");
    ASSERT_EQ(o.size(), 1u);
    // The Object's id is resolved to its item at the cursor, and the file path the item data gives
    // for it must exist on disk.
    KELI* item = KELServeurDeLiens::LienForInt(std::stoull(o.at(0, 0)), space()->nowCurseur());
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(QFileInfo::exists(ZEVItemData::Current().filePathForItem(item)));
}

// Files, a picture, text and an address pasted when the disk has no room for their presences in
// the panel: no Object is left listed nowhere, no file made for one stays, no download starts; the
// user is told once for each paste.
TEST_F(FilesImport, PastedThingsWhosePresenceFindsNoRoomLeaveNeitherObjectsNorFiles)
{
    startWithTheBar();
    openAndFocus();
    alerts.clear();
    const QStringList filesBefore = filesInDropFolders();
    const std::string before = sql(database(), kMadeLinks).at(0, 0);
    {
        // For as long as full lives, the link base of KELRELATION_FILE_VIEWER has no room, by the
        // test's name.
        FullLinkBase full(KELRELATION_FILE_VIEWER);
        auto file = std::make_unique<QMimeData>();
        // The file is written and pasted inside the block, while there is no room.
        file->setUrls({QUrl::fromLocalFile(writeFile("minutes.txt"))});
        paste(std::move(file));
        pastePictureTextAndAddress("kept-out");
    }
    EXPECT_EQ(sql(database(), kMadeLinks).at(0, 0), before) << "Objects listed nowhere";
    EXPECT_EQ(filesInDropFolders().join('\n').toStdString(), filesBefore.join('\n').toStdString())
        << "a file made for an Object that is not stayed behind";
    EXPECT_EQ(files()->fileClass().downloads().runningCount(), 0u);
    // Four pastes give four alerts: the file, the picture, the text and the address.
    ASSERT_EQ(alerts.size(), 4u);
    for (const ZEVAlertRequest& a : alerts)
        EXPECT_EQ(a.message, QStringLiteral("Your changes could not be saved."));
}

// An address pasted again fetches its page again. When the store refuses the page's record just as
// the page comes, the Object keeps the page it had and the record that finds it, and the user is
// told; dropped on the desk later, the address fetches the page once more, which then takes the
// old one's place.
TEST_F(FilesImport, APageFetchedAgainWhoseRecordIsRefusedLeavesTheObjectThePageItHad)
{
    using tallomer::test::LocalHttpServer;
    LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    const LocalHttpServer::Headers html{{"Content-Type", "text/html"}};
    server.route("/news/today", {"<html>monday</html>", html});
    startWithTheBar();
    openAndFocus();
    // The first fetch stores "monday" as the Object's page.
    const std::string id = pasteAddressAndWait(server.url("/news/today"));
    const QString records = storeFolder() + "/local/zevData/" + QString::number(kHome);
    const QString page = storeFolder() + "/local/zevDrop/" + QString::number(kHome) + "/" + q(id) + "/today.html";
    KELI* item = KELServeurDeLiens::LienForInt(std::stoull(id), space()->nowCurseur());
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(readAll(page), "<html>monday</html>");
    ASSERT_EQ(ZEVItemData::Current().fileUrlForItem(item), page);
    // The first page's uid is kept, to check at the end that no Object still names it.
    const QString mondayUid = fileUid(page);
    // Besides returning the record's uid, recordedUid checks that the record's path is still the
    // page's.
    const auto recordedUid = [&] {
        const RecordRead record = readRecordFile(records + "/" + q(id) + ".file");
        EXPECT_TRUE(record) << record.error.toStdString();
        EXPECT_EQ(record ? recordString(*record.fields, QStringLiteral("path")) : QString(), page);
        return record ? recordString(*record.fields, QStringLiteral("uid")) : QString();
    };
    alerts.clear();

    // The held answer is kept back until releaseHeld, so the store can begin refusing between the
    // request and the answer.
    server.route("/news/today", LocalHttpServer::Response("<html>tuesday</html>", html).held());
    auto again = std::make_unique<QMimeData>();
    again->setData("text/uri-list", server.url("/news/today").toEncoded() + "\r\n");
    paste(std::move(again));
    // A held count of 1 means the second request has reached the server.
    ASSERT_TRUE(pumpUntil([&] { return server.heldCount() == 1; })) << "the page was not fetched again";
    {
        tallomer::test::RefusedFolder refused(records);
        ASSERT_TRUE(refused.ok());
        // Released inside the block, so the "tuesday" page arrives while records cannot be
        // written.
        server.releaseHeld();
        ASSERT_TRUE(pumpUntil([&] { return files()->fileClass().downloads().runningCount() == 0; }));
        advance(0.5);
    }
    // The file on disk is still the "monday" page.
    EXPECT_EQ(readAll(page), "<html>monday</html>");
    EXPECT_EQ(dropFolder(id), QStringList{"today.html"});
    EXPECT_EQ(recordedUid().toStdString(), fileUid(page).toStdString());
    EXPECT_EQ(ZEVItemData::Current().fileUrlForItem(item).toStdString(), page.toStdString())
        << "the Object lost its page";
    // After the refused record the 0x10 bit is set and the 0x8 bit clear.
    EXPECT_EQ(options(id) & 0x18, 0x10);
    EXPECT_EQ(objectsTitled("today").size(), 1u);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));

    server.route("/news/today", {"<html>wednesday</html>", html});
    // Dropped on the desk this time; the third request follows the two pastes.
    dropLink(server.url("/news/today"));
    ASSERT_TRUE(pumpUntil([&] { return server.requests.size() == 3; }));
    // The desk's downloads are waited for, not the panel's.
    ASSERT_TRUE(pumpUntil([&] { return nowDesk()->downloads().runningCount() == 0; }));
    advance(0.5);
    // Dropped on the desk, the Object now has one icon link.
    EXPECT_EQ(iconLinks(id).size(), 1u);
    EXPECT_EQ(readAll(page), "<html>wednesday</html>");
    EXPECT_EQ(dropFolder(id), QStringList{"today.html"});
    EXPECT_EQ(recordedUid().toStdString(), fileUid(page).toStdString());
    EXPECT_EQ(ZEVItemData::Current().fileUrlForItem(item).toStdString(), page.toStdString());
    // No item is left numbered by the "monday" page's uid.
    EXPECT_EQ(ZEVItemData::Current().itemNumberWithUid(mondayUid), 0u) << "the replaced page still names it";
    EXPECT_EQ(options(id) & 0x18, 0);
    EXPECT_EQ(objectsTitled("today").size(), 1u);
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(FilesImport, QuittingMidDownloadLeavesNoTemporaryFileAndNoObjectDownloading)
{
    tallomer::test::LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    // The answer stalls, so the download never finishes on its own.
    server.route("/big.iso", tallomer::test::LocalHttpServer::Response(QByteArray(200000, 'i')).stalled());
    startWithTheBar();
    openAndFocus();
    auto data = std::make_unique<QMimeData>();
    data->setData("text/uri-list", server.url("/big.iso").toEncoded() + "\r\n");
    paste(std::move(data));
    ASSERT_EQ(objectsTitled("big.iso").size(), 1u);
    const std::string id = objectsTitled("big.iso").at(0, 0);
    // Exactly one download running: the address just pasted.
    ASSERT_EQ(files()->fileClass().downloads().runningCount(), 1u);
    // Events are pumped and time advanced so that BASE shows the 0x8 bit before the quit.
    pump(50);
    advance(0.1);
    ASSERT_EQ(options(id) & 0x8, 0x8) << "the store does not say downloading yet";
    quit();
    // Read after the quit: both the 0x8 and the 0x10 bits are clear.
    EXPECT_EQ(options(id) & 0x18, 0);
    const QDir folder(storeFolder() + "/local/zevDrop/" + QString::number(kHome) + "/" + q(id));
    // Hidden entries are listed too, so a temporary file left by the cut-off download would show.
    EXPECT_TRUE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
} // namespace e2e
