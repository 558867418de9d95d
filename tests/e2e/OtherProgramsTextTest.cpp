// Text as other programs hand it over, pasted and dropped onto the desk of the running program and
// given to it as an argument: lists ended like C strings, mail whose subject its mailer wrote in
// raw 8-bit bytes or in letters and marks, addresses with emoji cut for an alert. What lands is
// read back from the store and from the files it wrote.

#include "tests/e2e/E2EFixture.h"

#include "platform/sound/Sound.h"

#include <QClipboard>
#include <QCursor>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMimeData>

namespace e2e {
namespace {

class OtherProgramsText : public E2EWithSound<RecordingSound> {
protected:
    QString fileOfHome(const QString& name)
    {
        QFile f(home + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name.toUtf8());
        return f.fileName();
    }
    static QByteArray addressOf(const QString& path) { return "file://" + QUrl::toPercentEncoding(path, "/"); }

    // The clipboard holding these types and bytes, pasted with Ctrl+V over a canvas point.
    void pasteForeign(const std::vector<std::pair<QString, QByteArray>>& types, QPoint at)
    {
        auto data = std::make_unique<QMimeData>();
        for (const auto& [type, bytes] : types)
            data->setData(type, bytes);
        QGuiApplication::clipboard()->setMimeData(data.release());
        QCursor::setPos(canvas()->mapToGlobal(at));
        key(Qt::Key_V, Qt::ControlModifier);
        advance(1.0);
    }

    // The names of the mail files the program kept, anywhere under the home.
    QStringList keptMailNames() const
    {
        QStringList out;
        QDirIterator walk(home, {QStringLiteral("*.eml")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            walk.next();
            out << walk.fileName();
        }
        return out;
    }
};

// Programs that write their lists as C strings end them with a NUL, behind the last address or
// behind its line's end: the files land as themselves, and nothing is said to be missing.
TEST_F(OtherProgramsText, FileListsEndedWithANulLandAsTheFilesThemselves)
{
    start();
    alerts.clear();
    const QString notes = fileOfHome("notes.txt");
    const QString plan = fileOfHome("plan #2.md");
    QByteArray list = addressOf(notes) + "\r\n" + addressOf(plan);
    list.append('\0');
    pasteForeign({{"text/uri-list", list}}, QPoint(300, 250));
    Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at(0, 1), "notes.txt");
    EXPECT_EQ(files.at(1, 1), "plan #2.md");

    // Copied in a file manager the same way.
    const QString budget = fileOfHome("budget.ods");
    QByteArray copied = "copy\n" + addressOf(budget);
    copied.append('\0');
    pasteForeign({{"x-special/gnome-copied-files", copied}}, QPoint(500, 300));
    files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files.at(2, 1), "budget.ods");

    advance(0.5);
    for (const ZEVAlertRequest& a : alerts)
        ADD_FAILURE() << a.message.toStdString() << " " << a.informative.toStdString();
    EXPECT_EQ(sound.beeps, 0);
}

// Older mailers sent subjects in raw 8-bit bytes, most often Windows' Latin-1 code page: the
// message is titled with the letters written, not with replacement marks. A long subject written
// with accents as combining marks names its kept file cut between whole letters.
TEST_F(OtherProgramsText, MailSubjectsInRawBytesOrInCombiningMarksKeepTheirLetters)
{
    start();
    pasteForeign({{"message/rfc822", "From: old@example.org\r\nSubject: Caf\xE9 cr\xE8me \x80 5\r\n"
                                     "Message-ID: <raw@example.org>\r\n\r\nbody\r\n"}},
                 QPoint(300, 250));
    Rows messages = placedObjectsOfType("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.at(0, 1), "Caf\u00e9 cr\u00e8me \u20ac 5");

    // 130 letters "é" written as "e" and a combining acute: 390 bytes, cut to fit a file name.
    QString subject;
    for (int i = 0; i < 130; ++i)
        subject += QStringLiteral("e\u0301");
    pasteForeign({{"message/rfc822", "Subject: " + subject.toUtf8() + "\r\nMessage-ID: <nfd@example.org>\r\n\r\nb\r\n"}},
                 QPoint(500, 300));
    messages = placedObjectsOfType("message");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(QString::fromStdString(messages.at(1, 1)), subject) << "the title itself is whole";
    const QStringList kept = keptMailNames().filter(QStringLiteral("e\u0301"));
    ASSERT_EQ(kept.size(), 1) << kept.join(u'|').toStdString();
    const QString base = kept.front().chopped(4);
    EXPECT_TRUE(kept.front().endsWith(QStringLiteral(".eml")));
    EXPECT_LE(kept.front().toUtf8().size(), 255);
    EXPECT_TRUE(base.endsWith(QStringLiteral("e\u0301"))) << "no letter cut from its accent";
    EXPECT_GT(base.size(), 100);
}

// A link of another kind given as an argument is named in an alert, cut when long: the cut falls
// between whole characters, never inside an emoji.
TEST_F(OtherProgramsText, ALongLinkNamedInAnAlertIsCutBetweenWholeCharacters)
{
    start();
    advance(0.5);
    alerts.clear();
    // 78 characters, then emoji: a cut at 79 would fall inside the first of them.
    const QString link = QStringLiteral("mailto:") + QString(71, u'a') + QStringLiteral("\U0001F600\U0001F600@example.org");
    ASSERT_EQ(link.indexOf(QStringLiteral("\U0001F600")), 78);
    EXPECT_EQ(secondStart({link}), 0);
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 2.0));
    const QString message = alerts.front().message;
    EXPECT_TRUE(message.isValidUtf16()) << "no half of an emoji in the alert";
    EXPECT_TRUE(message.contains(QString(71, u'a') + QStringLiteral("\u2026"))) << message.toStdString();
}

} // namespace
} // namespace e2e
