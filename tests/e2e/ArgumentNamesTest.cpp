// Odd names handed to the program as arguments. Names that begin with dashes are files like any
// other after a "--", at a first start as from a second one, and the "--" itself is no file. A
// link whose target is gone is said to be one, and so is a name given in a folder removed since.
// A file address with a relative path is a relative name.

#include "tests/e2e/E2EFixture.h"

#include "platform/desktop/SingleInstance.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>

namespace e2e {
namespace {

TEST_F(E2E, NamesAfterADoubleDashAreFilesEvenWhenTheyLookLikeOptions)
{
    const QString draft = writeFile(home + "/--draft.txt", "draft");
    start({QStringLiteral("--"), draft});
    ASSERT_TRUE(advanceUntil([&] { return placedObjectsOfType("file").size() == 1; }, 0.05, 2.0));
    EXPECT_EQ(placedObjectsOfType("file").at(0, 1), "--draft.txt");
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 1.0));
    EXPECT_EQ(alerts.size(), 1u) << "only the welcome of a first start: "
                                 << alerts.back().message.toStdString() << " "
                                 << alerts.back().informative.toStdString();

    // Relative names from a second start, one of them an option's name: each is a file of the
    // folder it was given in.
    alerts.clear();
    writeFile(home + "/-notes.txt", "notes");
    writeFile(home + "/--plan.md", "# plan");
    writeFile(home + "/--link-browser", "not an option");
    EXPECT_EQ(secondStart({QStringLiteral("--"), QStringLiteral("-notes.txt"), QStringLiteral("--plan.md"),
                           QStringLiteral("--link-browser")},
                          home),
              0);
    ASSERT_TRUE(advanceUntil([&] { return placedObjectsOfType("file").size() == 4; }, 0.05, 2.0));
    const Rows files = placedObjectsOfType("file");
    EXPECT_EQ(files.at(1, 1), "-notes.txt");
    EXPECT_EQ(files.at(2, 1), "--plan.md");
    EXPECT_EQ(files.at(3, 1), "--link-browser");
    advance(0.5);
    for (const ZEVAlertRequest& a : alerts)
        ADD_FAILURE() << a.message.toStdString() << " " << a.informative.toStdString();

    // Before a "--" an option is still one, and a name after it that names nothing is said.
    EXPECT_EQ(secondStart({QStringLiteral("--help"), QStringLiteral("--"), QStringLiteral("--gone.txt")}, home), 0);
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 1.0));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Tallomer could not open 2 of the things it was given."));
    EXPECT_EQ(alerts[0].informative.split(u'\n'),
              (QStringList{QStringLiteral("\u201c--gone.txt\u201d: There is no file at %1/--gone.txt.").arg(home),
                           QStringLiteral("Unknown option --help.")}));
    EXPECT_EQ(placedObjectsOfType("file").size(), 4u);
}

// Names no file bears, as a script or a paste may hand them over: thousands of characters, a line
// break. The alert says each on one line of its own, cut to a line's length with the start of the
// path and the end of the name in sight, and the rest of what was given opens.
TEST_F(E2E, AnOverlongOrBrokenNameGivenIsSaidOnOneShortLine)
{
    start();
    alerts.clear();
    const QString lengthy = home + "/" + QString(3000, u'x') + ".txt";
    const QString broken = home + "/first\nsecond.txt";
    const QString sound = writeFile(home + "/sound.txt", "sound");
    EXPECT_EQ(secondStart({lengthy, broken, sound}, home), 0);
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 2.0));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Tallomer could not open 2 of the things it was given."));
    const QStringList lines = alerts[0].informative.split(u'\n');
    ASSERT_EQ(lines.size(), 2) << alerts[0].informative.left(400).toStdString();
    for (const QString& line : lines)
        EXPECT_LT(line.size(), 400) << line.left(400).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\u201cxxx"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(home)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("xx.txt cannot be read"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1],
              QStringLiteral("\u201cfirst second.txt\u201d: There is no file at %1/first second.txt.").arg(home));
    ASSERT_TRUE(advanceUntil([&] { return placedObjectsOfType("file").size() == 1; }, 0.05, 2.0));
    EXPECT_EQ(placedObjectsOfType("file").at(0, 1), "sound.txt");
}

// Options of thousands of characters, an unknown one and a link id that is none, are repeated in
// the alert on one short line each.
TEST_F(E2E, AnOverlongOptionOrValueIsRepeatedOnOneShortLine)
{
    start();
    alerts.clear();
    EXPECT_EQ(
        secondStart({"--" + QString(5000, u'q'), QStringLiteral("--link-browser"), QString(5000, u'7') + "\n8"}, home),
        0);
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 2.0));
    ASSERT_EQ(alerts.size(), 1u);
    const QStringList lines = alerts[0].informative.split(u'\n');
    ASSERT_EQ(lines.size(), 2) << alerts[0].informative.left(400).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Unknown option --qqq"))) << lines[0].left(400).toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("--link-browser: \"777"))) << lines[1].left(400).toStdString();
    for (const QString& line : lines)
        EXPECT_LT(line.size(), 100) << line.left(400).toStdString();
}

// A terminal left in a folder that was removed since: a name given there names nothing, and is
// said to be missing in that folder, not at the root of the disk; what else was given opens.
TEST_F(E2E, ANameGivenInAFolderRemovedSinceIsSaidToBeMissingThere)
{
    start();
    alerts.clear();
    const QString plan = writeFile(home + "/plan.md", "# plan");
    const QString gone = home + "/gone";
    ASSERT_TRUE(QDir().mkpath(gone));
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && rmdir \"$1\" && exec \"$0\" notes.txt \"$2\""),
                 q(test::buildDir() + "/bin/tallomer"), gone, plan});
    EXPECT_EQ(endOf(other), 0);
    ASSERT_FALSE(QFileInfo::exists(gone));
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 2.0));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("\u201cnotes.txt\u201d could not be opened."));
    EXPECT_EQ(alerts[0].informative, QStringLiteral("There is no file at %1 (deleted)/notes.txt.").arg(gone));
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.at(0, 1), "plan.md");
}

// "file:notes.txt" names notes.txt of the folder it was given in, as "notes.txt" would, escapes
// and all; a caller on the bus, whose folder is not known, is refused it.
TEST_F(E2E, AFileAddressWithARelativePathIsAFileOfTheFolderItWasGivenIn)
{
    start();
    alerts.clear();
    const QString folder = home + "/work";
    writeFile(folder + "/notes.txt", "notes");
    writeFile(folder + "/sub/my plan.md", "# plan");
    EXPECT_EQ(secondStart({QStringLiteral("file:notes.txt"), QStringLiteral("file:sub/my%20plan.md")}, folder), 0);
    ASSERT_TRUE(advanceUntil([&] { return placedObjectsOfType("file").size() == 2 || !alerts.empty(); }, 0.05, 2.0));
    for (const ZEVAlertRequest& a : alerts)
        ADD_FAILURE() << a.message.toStdString() << " " << a.informative.toStdString();
    const Rows files = placedObjectsOfType("file");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at(0, 1), "notes.txt");
    EXPECT_EQ(files.at(1, 1), "my plan.md");

    QDBusMessage call = QDBusMessage::createMethodCall(tallomer::SingleInstance::serviceName(),
                                                       tallomer::SingleInstance::objectPath(),
                                                       tallomer::SingleInstance::interfaceName(), QStringLiteral("Open"));
    call << QStringList{QStringLiteral("file:notes.txt")};
    QDBusPendingCall pending = bus.connection().asyncCall(call);
    ASSERT_TRUE(pumpUntil([&] { return pending.isFinished(); }));
    const QDBusMessage reply = pending.reply();
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorMessage(),
              QStringLiteral("\"file:notes.txt\" is a relative path: files are given with absolute paths"));
    advance(0.5);
    EXPECT_EQ(placedObjectsOfType("file").size(), 2u);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(E2E, ALinkWhoseTargetIsGoneIsSaidToBeOne)
{
    start();
    alerts.clear();
    const QString link = home + "/report.pdf";
    ASSERT_TRUE(QFile::link(home + "/moved/report.pdf", link));
    const QString loop = home + "/loop";
    ASSERT_TRUE(QFile::link(loop, loop));
    EXPECT_EQ(secondStart({link, loop}), 0);
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 1.0));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].informative.split(u'\n'),
              (QStringList{QStringLiteral("\u201creport.pdf\u201d: %1 is a link to %2/moved/report.pdf, where there is "
                                          "nothing.")
                               .arg(link, home),
                           QStringLiteral("\u201cloop\u201d: %1 cannot be read: Too many levels of symbolic links.")
                               .arg(loop)}));
    EXPECT_TRUE(placedObjectsOfType("file").empty());
}

// Paths an alert names bare, one through a folder named in Hebrew, one whose name holds an
// override: each keeps its direction to itself (the override closed in it), so the words after it
// are not turned around.
TEST_F(E2E, APathAnAlertNamesBareKeepsItsDirectionToItself)
{
    start();
    alerts.clear();
    const QString hebrew = home + QStringLiteral("/\u05e9\u05dc\u05d5\u05dd/notes.txt");
    const QString turnedName = QStringLiteral("invoice\u202Efdp.txt");
    const QString turned = home + "/" + turnedName;
    EXPECT_EQ(secondStart({hebrew, turned}), 0);
    ASSERT_TRUE(advanceUntil([&] { return !alerts.empty(); }, 0.05, 1.0));
    ASSERT_EQ(alerts.size(), 1u);
    const QChar fsi(0x2068), pdi(0x2069), pdf(0x202C), lrm(0x200E);
    EXPECT_EQ(alerts[0].informative.split(u'\n'),
              (QStringList{lrm + QStringLiteral("\u201cnotes.txt\u201d: There is no file at %1.").arg(fsi + hebrew + pdi),
                           lrm + QStringLiteral("\u201c%1\u201d: There is no file at %2.")
                                     .arg(fsi + turnedName + pdf + pdi, fsi + turned + pdf + pdi)}));
}

} // namespace
} // namespace e2e
