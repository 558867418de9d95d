// Objects whose record file was damaged while the program did not run: a file kept outside the
// drop folder, a web link, a contact and a mail message, each added again by the user as before.
// Each keeps its one Object, whose record reads again; nothing is made twice.

#include "tests/e2e/E2EFixture.h"

#include "desk/model/ZEVItemOptions.h"
#include "desk/pasteboard/ZEVItemPB.h"
#include "objects/view/ZEVItemView.h"
#include "platform/AppId.h"
#include "engine/KELServeurDeLiens.h"
#include "platform/files/RecordFile.h"
#include "tests/support/LocalHttpServer.h"

#include <QDir>
#include <QFile>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace e2e {
namespace {

const QByteArray kDamagedRecordsCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ida-damaged\r\nN:Iles;Ida;;;\r\nFN:Ida Iles\r\nEND:VCARD\r\n";
const QByteArray kDamagedRecordsMail =
    "From: a@example.org\r\nSubject: Harvest\r\nMessage-ID: <harvest-1@example.org>\r\n\r\nApples.\r\n";

class DamagedRecordsObjects : public E2E {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        useContactsFolder(home + "/Contacts");
    }
    QString recordOf(const std::string& id, const QString& kind) const
    {
        return storeFolder() + "/local/zevData/" + QString::number(kHome) + "/" + q(id) + "." + kind;
    }
    QString dropFolderOf(const std::string& id) const
    {
        return storeFolder() + "/local/zevDrop/" + QString::number(kHome) + "/" + q(id);
    }
    // A record cut short, as a crash of the disk may leave it: what it held before its end stays.
    void cutShort(const QString& record)
    {
        QFile f(record);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << record.toStdString();
        ASSERT_TRUE(f.resize(f.size() - 7));
        f.close();
        ASSERT_FALSE(readRecordFile(record));
    }
    // One byte of a record's checksum changed, as a failing disk may leave it.
    void flipChecksum(const QString& record)
    {
        QFile f(record);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << record.toStdString();
        QByteArray bytes = f.readAll();
        ASSERT_GT(bytes.size(), kRecordHeaderSize);
        bytes[14] = char(bytes[14] ^ 0x21);
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(bytes), bytes.size());
        f.close();
        ASSERT_FALSE(readRecordFile(record));
    }
    // Dragged from another program and dropped on the Now desk.
    void dropData(const QByteArray& mime, const QByteArray& bytes, QPoint at)
    {
        QMimeData data;
        data.setData(QString::fromLatin1(mime), bytes);
        dropOnCanvas(data, at);
        advance(1.0);
    }
    void dropFile(const QString& path, QPoint at)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        dropOnCanvas(data, at);
        advance(1.0);
    }
    // The field of the record, which must read.
    std::string fieldOf(const std::string& id, const QString& kind, const QString& field) const
    {
        const RecordRead read = readRecordFile(recordOf(id, kind));
        EXPECT_TRUE(read) << kind.toStdString() << " of " << id << ": " << read.error.toStdString();
        return read ? recordString(*read.fields, field).toStdString() : std::string();
    }
};

// Two files kept outside the drop folder, their records damaged: the one dragged onto the desk
// again and the one given again as a second start gives files each stay their one Object, their
// icon showing the file again and their record whole, where a second Object was made before.
TEST_F(DamagedRecordsObjects, AFileOutsideTheDropFolderAddedAgainKeepsItsOneObject)
{
    const QString dragged = writeFile(home + "/papers/report.txt", "report");
    const QString given = writeFile(home + "/papers/ledger.txt", "ledger");
    // Its name begins the report's: the report's remains must not be taken for it.
    const QString prefix = writeFile(home + "/papers/report", "another");
    start();
    addFiles({dragged, given});
    const Rows before = placedObjectsOfType("file");
    ASSERT_EQ(before.size(), 2u);
    const std::string report = before.at(0, 1) == "report.txt" ? before.at(0, 0) : before.at(1, 0);
    quit();
    for (std::size_t r = 0; r < before.size(); ++r)
        ASSERT_NO_FATAL_FAILURE(cutShort(recordOf(before.at(r, 0), "file")));

    log.clear();
    start();
    EXPECT_EQ(log.count("is damaged: its file is unknown"), 2u);
    // A file whose path only begins the same is an Object of its own, and leaves the report's
    // record as it is.
    dropFile(prefix, {500, 300});
    const Rows withPrefix = placedObjectsOfType("file");
    ASSERT_EQ(withPrefix.size(), 3u);
    EXPECT_EQ(withPrefix.at(2, 1), "report");
    EXPECT_FALSE(readRecordFile(recordOf(report, "file")));

    dropFile(dragged, {300, 300});
    addFiles({given});
    EXPECT_EQ(placedObjectsOfType("file").rows, withPrefix.rows) << "a second Object was made for a file";
    EXPECT_EQ(liveObjectsTitled("report.txt").size(), 1u);
    EXPECT_EQ(liveObjectsTitled("ledger.txt").size(), 1u);
    for (std::size_t r = 0; r < before.size(); ++r) {
        const std::string path = fieldOf(before.at(r, 0), "file", "path");
        EXPECT_EQ(QFileInfo(q(path)).canonicalFilePath(),
                  QFileInfo(before.at(r, 1) == "report.txt" ? dragged : given).canonicalFilePath());
    }
    for (KELI* item : itemsTitled({"report.txt", "ledger.txt"}))
        EXPECT_TRUE(pumpUntil([&] { return !siItemOption(item, ZEVOPTION_NOT_FOUND); }))
            << "its icon still shows its file missing";

    // Whole again: the next start reads both records.
    quit();
    log.clear();
    start();
    EXPECT_FALSE(log.contains("InitializeDicosFromURL ERROR"));
}

// A damaged record never repaired, its file never added again: the start says it once, and the
// files dropped after it say nothing more of it; each drop logged it again before.
TEST_F(DamagedRecordsObjects, ARecordNeverRepairedIsLoggedOnceInARun)
{
    const QString lost = writeFile(home + "/papers/lost.txt", "lost");
    start();
    addFiles({lost});
    const Rows before = placedObjectsOfType("file");
    ASSERT_EQ(before.size(), 1u);
    quit();
    const QString record = recordOf(before.at(0, 0), "file");
    ASSERT_NO_FATAL_FAILURE(cutShort(record));

    log.clear();
    start();
    const std::string named = QFileInfo(record).fileName().toStdString();
    EXPECT_EQ(log.count(named), 1u) << "the start did not say the record is damaged";
    for (int i = 0; i < 3; ++i)
        dropFile(writeFile(home + QStringLiteral("/papers/new%1.txt").arg(i), "new"), {300 + 60 * i, 300});
    EXPECT_EQ(placedObjectsOfType("file").size(), 4u) << "the drops were not taken";
    EXPECT_EQ(log.count(named), 1u) << "the damage was logged again at a drop";
    EXPECT_FALSE(readRecordFile(record)) << "the damaged record was written over";
}

// A web link, a contact and a mail message dropped on the desk, their records damaged while the
// program did not run: the start tells it, and dropped again each is the Object it was, its
// record written anew (the mail with the message file it kept), rather than a second Object.
TEST_F(DamagedRecordsObjects, AWebLinkAContactAndAMailDroppedAgainKeepTheirOneObject)
{
    tallomer::test::LocalHttpServer server;
    server.route("/orchard", {"<html>orchard</html>", {{"Content-Type", "text/html"}}});
    const QByteArray link = server.url("/orchard").toEncoded();
    start();
    dropData("text/uri-list", link + "\r\n", {200, 250});
    dropData("text/vcard", kDamagedRecordsCard, {400, 250});
    dropData("message/rfc822", kDamagedRecordsMail, {600, 250});
    const Rows web = placedObjectsOfType("http");
    const Rows person = placedObjectsOfType("ABPerson");
    const Rows mail = placedObjectsOfType("message");
    ASSERT_EQ(web.size(), 1u);
    ASSERT_EQ(person.size(), 1u);
    ASSERT_EQ(mail.size(), 1u);
    const std::string mailUid = fieldOf(mail.at(0, 0), "message", "uid");
    const std::string mailFile = fieldOf(mail.at(0, 0), "message", "zevFilename");
    ASSERT_FALSE(mailUid.empty());
    ASSERT_TRUE(QFileInfo::exists(q(mailFile)));
    quit();
    ASSERT_NO_FATAL_FAILURE(flipChecksum(recordOf(web.at(0, 0), "http")));
    ASSERT_NO_FATAL_FAILURE(flipChecksum(recordOf(person.at(0, 0), "ABPerson")));
    ASSERT_NO_FATAL_FAILURE(flipChecksum(recordOf(mail.at(0, 0), "message")));

    log.clear();
    start();
    EXPECT_TRUE(log.contains("the http record of Object " + web.at(0, 0) + " is damaged"));
    EXPECT_TRUE(log.contains("the ABPerson record of Object " + person.at(0, 0) + " is damaged"));
    EXPECT_TRUE(log.contains("the message record of Object " + mail.at(0, 0) + " is damaged"));
    dropData("text/uri-list", link + "\r\n", {200, 450});
    dropData("text/vcard", kDamagedRecordsCard, {400, 450});
    dropData("message/rfc822", kDamagedRecordsMail, {600, 450});

    EXPECT_EQ(placedObjectsOfType("http").rows, web.rows) << "a second web Object";
    EXPECT_EQ(placedObjectsOfType("ABPerson").rows, person.rows) << "a second contact";
    EXPECT_EQ(placedObjectsOfType("message").rows, mail.rows) << "a second mail message";
    EXPECT_EQ(fieldOf(web.at(0, 0), "http", "uid"), link.toStdString());
    EXPECT_EQ(fieldOf(person.at(0, 0), "ABPerson", "uid"), "ida-damaged");
    EXPECT_EQ(fieldOf(mail.at(0, 0), "message", "uid"), mailUid);
    EXPECT_EQ(fieldOf(mail.at(0, 0), "message", "zevFilename"), mailFile);
    EXPECT_EQ(fieldOf(mail.at(0, 0), "message", "subject"), "Harvest");
    EXPECT_EQ(QDir(dropFolderOf(mail.at(0, 0))).entryList(QDir::Files).size(), 1) << "the message was kept twice";

    // Whole again: the next start reads them all, and a drop more still makes nothing new.
    quit();
    log.clear();
    start();
    EXPECT_FALSE(log.contains("InitializeDicosFromURL ERROR"));
    dropData("text/vcard", kDamagedRecordsCard, {400, 550});
    EXPECT_EQ(placedObjectsOfType("ABPerson").rows, person.rows);
}

// A saved desk view whose record was cut short while the program did not run: the start tells
// it, and the same place pasted again is the Object it was, its record written anew with its own
// picture, rather than a second Object; it opens again without a word.
TEST_F(DamagedRecordsObjects, ASavedDeskViewPastedAgainKeepsItsOneObjectAndOpens)
{
    const QString place = QStringLiteral("zevp://local/2000018?c=now&m=0&con=0.0&coi=-60.0&roi=-3600.0&roo=600.0");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const auto pastePlace = [&](QPoint at) {
        tallomer::ZEVItemPB record;
        record.setItemUid(place);
        record.setItemTitle(QStringLiteral("Monday"));
        record.setItemType(QStringLiteral("zevp"));
        record.setZevpImage(picture);
        auto data = std::make_unique<QMimeData>();
        data->setData(tallomer::kItemPasteboardType, tallomer::ZEVItemPB::archive({record}));
        QGuiApplication::clipboard()->setMimeData(data.release());
        QCursor::setPos(canvas()->mapToGlobal(at));
        key(Qt::Key_V, Qt::ControlModifier);
        advance(1.0);
    };
    start();
    pastePlace({300, 300});
    const Rows saved = placedObjectsOfType("zevp");
    ASSERT_EQ(saved.size(), 1u);
    const std::string id = saved.at(0, 0);
    const QString image = q(fieldOf(id, "zevp", "path"));
    ASSERT_TRUE(QFileInfo(image).isFile());
    const auto pictureBytes = [&image] {
        QFile f(image);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray imageBytes = pictureBytes();
    ASSERT_FALSE(imageBytes.isEmpty());
    quit();
    ASSERT_NO_FATAL_FAILURE(cutShort(recordOf(id, "zevp")));

    log.clear();
    start();
    EXPECT_TRUE(log.contains("the zevp record of Object " + id + " is damaged"));
    pastePlace({500, 300});
    EXPECT_EQ(placedObjectsOfType("zevp").rows, saved.rows) << "a second Object was made for the place";
    EXPECT_EQ(fieldOf(id, "zevp", "uid"), place.toStdString());
    EXPECT_EQ(q(fieldOf(id, "zevp", "path")), image);
    EXPECT_EQ(pictureBytes(), imageBytes) << "its own picture was replaced";

    ZEVItemView* view = viewTitled(QStringLiteral("Monday"));
    ASSERT_NE(view, nullptr);
    alerts.clear();
    doubleClickPicture(view);
    advance(0.5);
    EXPECT_TRUE(alerts.empty()) << (alerts.empty() ? std::string() : alerts[0].informative.toStdString());

    quit();
    log.clear();
    start();
    EXPECT_FALSE(log.contains("InitializeDicosFromURL ERROR"));
}

} // namespace
} // namespace e2e
