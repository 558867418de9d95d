// Text as other programs write it: lists ended like C strings, cards in the charsets phones name,
// mail subjects in raw 8-bit bytes, names of letters and marks cut to fit a file name, and files of
// this computer addressed with its host.

#include "platform/contacts/VCard.h"
#include "platform/files/OutsideNames.h"
#include "platform/files/SafeFileName.h"
#include "platform/pasteboard/MailHeaders.h"
#include "platform/pasteboard/PasteboardRead.h"
#include "tests/platform/PlatformFixture.h"

#include <QMimeData>
#include <QSysInfo>

using namespace tallomer;

namespace {

QByteArray withNul(QByteArray bytes)
{
    bytes.append('\0');
    return bytes;
}

QString titleOfCard(const QByteArray& card)
{
    const QList<VCard> cards = parseVCards(card);
    return cards.size() == 1 ? vcardTitle(cards.front()) : QStringLiteral("<%1 cards>").arg(cards.size());
}

} // namespace

TEST(OtherProgramsText, ListsEndedWithANulNameTheirFilesWithoutIt)
{
    for (const QByteArray& list : {withNul("file:///tmp/a%20b.txt"), withNul("file:///tmp/a%20b.txt\r\n"),
                                   withNul(withNul("# a comment\r\nfile:///tmp/a%20b.txt"))}) {
        const QList<QUrl> urls = parseUriList(list);
        ASSERT_EQ(urls.size(), 1) << list.toStdString();
        EXPECT_EQ(urls.front().toLocalFile(), "/tmp/a b.txt");
    }
    const QList<QUrl> copied = parseCopiedFiles(withNul("cut\r\nfile:///tmp/x\r\nfile:///tmp/y"));
    ASSERT_EQ(copied.size(), 2);
    EXPECT_EQ(copied.back().toLocalFile(), "/tmp/y");
    // An escaped NUL is the writer's own: left as it came.
    EXPECT_EQ(parseUriList("file:///tmp/z%00").front().path(QUrl::FullyEncoded), "/tmp/z%00");

    QMimeData text;
    text.setData("text/plain", withNul("https://example.org/page"));
    EXPECT_EQ(readPasteboard(&text).strings, QStringList{"https://example.org/page"});
}

TEST(OtherProgramsText, CardNamesAreReadInTheCharsetTheirLineNames)
{
    const QByteArray head = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    const QByteArray tail = "\r\nEND:VCARD\r\n";
    // Raw bytes and quoted-printable, with the charset named before or after the encoding.
    EXPECT_EQ(titleOfCard(head + "N;CHARSET=SHIFT_JIS:\x93\x63\x92\x86;\x91\xBE\x98\x59" + tail),
              QString("\u592a\u90ce \u7530\u4e2d"));
    EXPECT_EQ(titleOfCard(head + "N;ENCODING=QUOTED-PRINTABLE;CHARSET=KOI8-R:=F0=C5=D4=D2=CF=D7;=E9=D7=C1=CE" + tail),
              QString("\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432"));
    EXPECT_EQ(titleOfCard(head + "N;CHARSET=\"ISO-8859-2\";ENCODING=QUOTED-PRINTABLE:=A3ukasz;Anna" + tail),
              QString("Anna \u0141ukasz"));
    EXPECT_EQ(titleOfCard(head + "item1.N;CHARSET=WINDOWS-1252;ENCODING=QUOTED-PRINTABLE:Fran=E7ois=80;Ren=E9" + tail),
              QString("Ren\u00e9 Fran\u00e7ois\u20ac"));
    // Exports that name Latin-1 for UTF-8 text, and charsets no one knows.
    EXPECT_EQ(titleOfCard(head + "N;CHARSET=ISO-8859-1:M\xC3\xBCller;Hans" + tail), QString("Hans M\u00fcller"));
    EXPECT_EQ(titleOfCard(head + "N;CHARSET=X-UNHEARD-OF:M\xFCller;Hans" + tail), QString("Hans M\u00fcller"));
    // A card kept as it came: its bytes are the ones given.
    const QByteArray sjis = head + "UID:s\r\nN;CHARSET=SHIFT_JIS:\x93\x63\x92\x86;" + tail;
    EXPECT_EQ(parseVCards(sjis).front().bytes, sjis);
}

TEST(OtherProgramsText, RawSubjectBytesReadAsTheirMailerWroteThem)
{
    EXPECT_EQ(readMailHeaders("Subject: Caf\xE9 cr\xE8me \x80 5\r\n\r\n").subject, QString("Caf\u00e9 cr\u00e8me \u20ac 5"));
    EXPECT_EQ(readMailHeaders("Subject: Caf\xC3\xA9\r\n\r\n").subject, QString("Caf\u00e9"));
    EXPECT_EQ(decodeMimeWords("Re: \xE0 =?UTF-8?Q?=C3=A9t=C3=A9?= \xE0 toi"), QString("Re: \u00e0 \u00e9t\u00e9 \u00e0 toi"));
}

TEST(OtherProgramsText, NamesCutToFitAFileKeepWholeCharacters)
{
    QString accents;
    for (int i = 0; i < 130; ++i)
        accents += QStringLiteral("e\u0301");
    const QString named = safeFileName(accents + QStringLiteral(".txt"));
    EXPECT_LE(named.toUtf8().size(), kMaxFileNameBytes);
    ASSERT_TRUE(named.endsWith(QStringLiteral("e\u0301.txt"))) << named.right(8).toStdString();

    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // Ten letters and 13 families (18 bytes each) leave room for two people of the 14th.
    QString families(10, u'x');
    for (int i = 0; i < 40; ++i)
        families += family;
    const QString cut = safeFileName(families);
    EXPECT_LE(cut.toUtf8().size(), kMaxFileNameBytes);
    EXPECT_TRUE(cut.endsWith(family));
    EXPECT_EQ(cut.size(), 10 + 13 * family.size());

    // One character longer than a whole name is still cut to fit, not lost.
    const QString piled = QStringLiteral("a") + QString(300, QChar(0x0301));
    const QString fitted = safeFileName(piled);
    EXPECT_TRUE(fitted.startsWith(u'a'));
    EXPECT_LE(fitted.toUtf8().size(), kMaxFileNameBytes);
}

TEST(OtherProgramsText, ThisComputersHostIsLeftOutOfALocalPath)
{
    EXPECT_EQ(localPathOfUrl(QUrl("file://localhost/tmp/a%20b")), "/tmp/a b");
    EXPECT_EQ(localPathOfUrl(QUrl("file://LOCALHOST/tmp/c")), "/tmp/c");
    EXPECT_EQ(localPathOfUrl(QUrl("file://" + QSysInfo::machineHostName() + "/tmp/d")), "/tmp/d");
    EXPECT_EQ(localPathOfUrl(QUrl("file:///tmp/e")), "/tmp/e");
    EXPECT_EQ(localPathOfUrl(QUrl("file://elsewhere.example/tmp/f")), "//elsewhere.example/tmp/f");
    EXPECT_TRUE(localPathOfUrl(QUrl("https://example.org/g")).isEmpty());
}
