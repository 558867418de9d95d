#include "platform/DefaultsInitial.h"
#include "platform/Keys.h"
#include "platform/UserDefaults.h"
#include "tests/platform/PlatformFixture.h"
#include "tests/support/RefusedFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace tallomer;

namespace {

QString freshFile() { return test::tempFolder("defaults") + QStringLiteral("/Tallomer.conf"); }

// Records each call of an observer as "key=value".
DefaultsObserver recorder(QStringList& seen)
{
    return [&seen](const QString& k, const QVariant& v) { seen << k + '=' + v.toString(); };
}

} // namespace

TEST(UserDefaults, WrittenValuesComeBackInTheRegisteredTypeAndRegisteredOnesAreNeverWritten)
{
    // The standard file follows XDG_CONFIG_HOME, which keeps it in the test home.
    EXPECT_EQ(UserDefaults::standard().fileName(),
              QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Tallomer/Tallomer.conf"));

    const QString path = freshFile();
    const QVariantMap registered{{"ZEVInspectFileW", 420.0}, {"ZEVShowToolbar", true}, {"ZEVHideRuler", false}};
    const QVariantMap frame{{"width", 1200.0}, {"xRatio", 0.25}, {"yRatio", 0.5}};
    {
        UserDefaults d(path);
        d.registerDefaults(registered);
        EXPECT_FALSE(d.value("ZEVNeverSeen").isValid());
        d.setValue("ZEVInspectFileW", 512.5);
        d.setValue("ZEVShowToolbar", false);
        d.setValue("ZEVSpaceWindow", frame);
    }
    EXPECT_FALSE(test::readFile(path).contains("ZEVHideRuler"));

    // The file keeps numbers and booleans as text; equality of QVariants would convert.
    UserDefaults d(path);
    d.registerDefaults(registered);
    EXPECT_EQ(d.value("ZEVInspectFileW").metaType(), QMetaType::fromType<double>());
    EXPECT_DOUBLE_EQ(d.value("ZEVInspectFileW").toDouble(), 512.5);
    EXPECT_EQ(d.value("ZEVShowToolbar").metaType(), QMetaType::fromType<bool>());
    EXPECT_EQ(d.value("ZEVShowToolbar"), QVariant(false));
    EXPECT_EQ(d.value("ZEVSpaceWindow").toMap(), frame);

    // Removing the written value brings the registered one back.
    d.remove("ZEVShowToolbar");
    EXPECT_EQ(d.value("ZEVShowToolbar"), QVariant(true));

    // A value written on first read stays; a registered value counts as a value: nothing is written.
    EXPECT_EQ(d.valueWritingDefault("ZEVGotoChangeFiles", true), QVariant(true));
    EXPECT_EQ(d.valueWritingDefault("ZEVGotoChangeFiles", false), QVariant(true));
    EXPECT_EQ(d.valueWritingDefault("ZEVShowToolbar", false), QVariant(true));
    EXPECT_FALSE(d.isWritten("ZEVShowToolbar"));
    d.sync();
    EXPECT_EQ(UserDefaults(path).valueWritingDefault("ZEVGotoChangeFiles", false), QVariant(true));
}

// Values edited by hand or left by another version: a word that is no flag, text that is no
// number, a map where a flag was, bytes. They answer the registered (or initial) value, never a flag read
// as true from any word but "false"; the flags' own words read in any case. Nothing is rewritten.
TEST(UserDefaults, WrittenValuesNotOfTheRegisteredTypeAnswerTheRegisteredValue)
{
    const QString path = freshFile();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nZEVFullScreen=perhaps\nZEVShowRuler=2\nZEVShowToolbar=FALSE\nZEVShowTracks=1\n"
                "ZEVHideRuler= true \nZEVInspectFileW=wide\nZEVInspectFileX=123.5\n"
                "ZEVShowZevMenu=@Variant(\\0\\0\\0\\b\\0\\0\\0\\0)\n"
                "ZEVHideObjectTitle=@ByteArray(\\xff\\xfe)\nZEVShowObjectAnimation=@ByteArray(false)\n");
    }
    const QByteArray before = test::readFile(path);
    UserDefaults d(path);
    d.registerDefaults({{"ZEVShowRuler", false},
                        {"ZEVShowToolbar", true},
                        {"ZEVShowTracks", false},
                        {"ZEVHideRuler", false},
                        {"ZEVInspectFileW", 420.0},
                        {"ZEVInspectFileX", 10.0},
                        {"ZEVShowZevMenu", false},
                        {"ZEVHideObjectTitle", false},
                        {"ZEVShowObjectAnimation", true}});
    EXPECT_EQ(d.value("ZEVShowRuler"), QVariant(false)) << "2 is no flag";
    EXPECT_EQ(d.value("ZEVShowToolbar"), QVariant(false));
    EXPECT_EQ(d.value("ZEVShowTracks"), QVariant(true));
    EXPECT_EQ(d.value("ZEVHideRuler"), QVariant(true));
    EXPECT_EQ(d.value("ZEVInspectFileW"), QVariant(420.0));
    EXPECT_EQ(d.value("ZEVInspectFileX"), QVariant(123.5));
    EXPECT_EQ(d.value("ZEVShowZevMenu"), QVariant(false)) << "a map where a flag was";
    EXPECT_EQ(d.value("ZEVHideObjectTitle"), QVariant(false)) << "bytes that spell no word";
    EXPECT_EQ(d.value("ZEVShowObjectAnimation"), QVariant(false)) << "bytes read as the word they spell";
    EXPECT_EQ(d.valueWritingDefault("ZEVShowRuler", true), QVariant(false));

    UserDefaultsController c(d);
    c.setInitialValues({{"ZEVFullScreen", false}});
    EXPECT_EQ(c.values("ZEVFullScreen"), QVariant(false)) << "an initial value stands for a registered one";
    EXPECT_EQ(d.value("ZEVFullScreen"), QVariant(QStringLiteral("perhaps"))) << "unregistered: as written";
    d.sync();
    EXPECT_EQ(test::readFile(path), before);
}

TEST(UserDefaults, ObserversAreToldOncePerChangeUntilUnobservedAndMayWriteOrLeaveWhileBeingTold)
{
    UserDefaults d(freshFile());
    QStringList seen, other;
    const DefaultsToken token = d.observe("ZEVShowRuler", recorder(seen));
    d.observe("ZEVShowTracks", recorder(other));
    EXPECT_NE(token, 0u);

    d.setValue("ZEVShowRuler", false);
    d.setValue("ZEVShowRuler", false); // no change, no call
    d.registerDefaults({{"ZEVShowRuler", true}}); // the written value still wins: no change
    d.remove("ZEVShowRuler"); // back to the registered true
    d.remove("ZEVShowRuler"); // nothing written any more
    EXPECT_EQ(seen, (QStringList{"ZEVShowRuler=false", "ZEVShowRuler=true"}));

    d.unobserve(token);
    d.unobserve(token); // twice is harmless
    d.setValue("ZEVShowRuler", false);
    EXPECT_EQ(seen.size(), 2);
    EXPECT_TRUE(other.isEmpty());

    int writerCalls = 0, onceCalls = 0;
    QStringList later;
    // Clamps its own key: writing inside the call must not recurse forever.
    d.observe("ZEVInspectFileH", [&](const QString& k, const QVariant& v) {
        ++writerCalls;
        if (v.toDouble() < 83.0)
            d.setValue(k, 83.0);
    });
    const DefaultsToken once = d.observe("ZEVInspectFileH", [&](const QString&, const QVariant&) {
        ++onceCalls;
        d.unobserve(once);
    });
    d.observe("ZEVInspectFileH", recorder(later));

    d.setValue("ZEVInspectFileH", 10.0);
    EXPECT_EQ(d.value("ZEVInspectFileH").toDouble(), 83.0);
    EXPECT_EQ(writerCalls, 2); // 10, then its own 83
    EXPECT_FALSE(later.isEmpty()) << "an observer after one that left was skipped";
    d.setValue("ZEVInspectFileH", 300.0);
    EXPECT_EQ(onceCalls, 1);
}

TEST(UserDefaultsController, InitialValuesAreAnsweredObservedAndNeverWritten)
{
    const QString path = freshFile();
    UserDefaults(path).setValue("ZEVInspectFileW", 555.0);
    UserDefaults d(path);
    UserDefaultsController c(d);
    c.setInitialValues({{"ZEVShowMacMenu", true}, {"ZEVShowZevMenu", false}});
    // A second class adds its own keys; the first class's keys stay.
    c.setInitialValues({{"ZEVInspectFileX", 400.0}, {"ZEVInspectFileW", 420.0f}});
    EXPECT_EQ(c.values("ZEVShowMacMenu"), QVariant(true));
    // Written, answered in the initial value's type (the second class's).
    EXPECT_EQ(c.values("ZEVInspectFileW").metaType(), QMetaType::fromType<float>());
    EXPECT_FLOAT_EQ(c.values("ZEVInspectFileW").toFloat(), 555.0f);
    EXPECT_FALSE(d.value("ZEVShowMacMenu").isValid()) << "the defaults answer no initial values";

    QStringList seen, none;
    const DefaultsToken token = c.observe("ZEVShowMacMenu", recorder(seen));
    c.setValue("ZEVShowMacMenu", true); // same as the initial value: no change
    c.setValue("ZEVShowMacMenu", false);
    d.remove("ZEVShowMacMenu"); // back to the initial value, seen through the controller
    c.setInitialValues({{"ZEVShowMacMenu", false}});
    EXPECT_EQ(seen, (QStringList{"ZEVShowMacMenu=false", "ZEVShowMacMenu=true", "ZEVShowMacMenu=false"}));

    c.unobserve(token);
    c.setValue("ZEVShowMacMenu", true);
    EXPECT_EQ(seen.size(), 3);

    // A dying controller leaves no observer behind to call into.
    UserDefaultsController(d).observe("ZEVShowRuler", recorder(none));
    d.setValue("ZEVShowRuler", false);
    EXPECT_TRUE(none.isEmpty());
}

// The flags a class reads with the value it starts from: a missing one is written for the user to
// find, a word edited in by hand answers that value (as long as it stays) and is never written over,
// and its observers are told flags, not words.
TEST(UserDefaultsController, AFlagReadWithItsInitialValueAnswersItForAWordThatIsNoFlag)
{
    const QString path = freshFile();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nZEVGotoTitleFileChanges=perhaps\nZEVGotoRecallFileChanges=false\n");
    }
    UserDefaults d(path);
    UserDefaultsController c(d);
    EXPECT_EQ(valueWritingInitial(c, "ZEVGotoTitleFileChanges", false), QVariant(false));
    EXPECT_EQ(valueWritingInitial(c, "ZEVGotoRecallFileChanges", true), QVariant(false)) << "a written flag stands";
    EXPECT_EQ(valueWritingInitial(c, "ZEVGotoReleaseFileChanges", true), QVariant(true));
    EXPECT_TRUE(d.isWritten("ZEVGotoReleaseFileChanges"));
    EXPECT_EQ(d.value("ZEVGotoTitleFileChanges"), QVariant(QStringLiteral("perhaps"))) << "the user's word is kept";

    QStringList seen;
    c.observe("ZEVGotoReleaseFileChanges", recorder(seen));
    d.setValue("ZEVGotoReleaseFileChanges", QStringLiteral("maybe"));
    d.setValue("ZEVGotoReleaseFileChanges", QStringLiteral("no idea"));
    d.setValue("ZEVGotoReleaseFileChanges", QStringLiteral("0"));
    EXPECT_EQ(seen, QStringList{"ZEVGotoReleaseFileChanges=false"}) << "words that are no flag read as the initial value";
    d.sync();
    EXPECT_TRUE(test::readFile(path).contains("ZEVGotoTitleFileChanges=perhaps"));
}

// Command is Ctrl, Option is Alt and Control is Meta (the Super key); other bits are dropped.
// A file that cannot be parsed is never written over: each one found is kept under a name of its
// own, told once, and the values start anew in a file that reads; a file that reads stays put.
TEST(UserDefaults, ADamagedFileIsKeptAsideUnderANameOfItsOwnAndNeverWrittenOver)
{
    const QString path = freshFile();
    const QByteArray damaged = QByteArray("[General]\nZEVShowRuler=false\n") + QByteArray("\0\0\x01\xff\n", 5);
    const auto bytesOf = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const QString& kept : {path + ".damaged", path + ".damaged-2"}) {
        test::writeFile(path, damaged);
        UserDefaults d(path);
        d.registerDefaults({{"ZEVShowRuler", true}});
        EXPECT_EQ(d.takeDamagedFileKeptAt(), kept);
        EXPECT_EQ(d.takeDamagedFileKeptAt(), QString()) << "told twice";
        EXPECT_EQ(d.value("ZEVShowRuler"), QVariant(true));
        d.setValue("ZEVShowToolbar", false);
        EXPECT_TRUE(d.sync());
        EXPECT_EQ(bytesOf(kept), damaged);
    }
    EXPECT_EQ(bytesOf(path + ".damaged"), damaged) << "an earlier kept file was written over";
    UserDefaults again(path);
    EXPECT_EQ(again.takeDamagedFileKeptAt(), QString());
    EXPECT_EQ(again.value("ZEVShowToolbar").toBool(), false);
}

TEST(Keys, ModifierFlagsAndQtModifiersMapBothWays)
{
    using namespace tallomer::keys;
    EXPECT_EQ(flagsFromModifiers(Qt::ControlModifier | Qt::KeypadModifier), kCommandFlag);
    EXPECT_EQ(flagsFromModifiers(Qt::AltModifier), kOptionFlag);
    EXPECT_EQ(modifiersFromFlags(kControlFlag | kShiftFlag | 0x1u), Qt::MetaModifier | Qt::ShiftModifier);
}

// A settings file whose folder refuses it: the change is written from the event loop, the
// refusal is told with the system's reason, and once however many changes follow, until a new
// listener comes. The file keeps what it held.
TEST(UserDefaults, ARefusedWriteIsToldOnceWithItsReasonAndTheFileKeepsWhatItHeld)
{
    const QString path = freshFile();
    UserDefaults d(path);
    std::vector<std::pair<QString, int>> told;
    d.onWriteFailure([&told](const QString& file, int systemError) { told.emplace_back(file, systemError); });
    d.setValue("ZEVShowRuler", true);
    ASSERT_TRUE(d.sync());
    const QByteArray before = test::readFile(path);
    {
        test::RefusedFolder refused(QFileInfo(path).absolutePath());
        ASSERT_TRUE(refused.ok());
        d.setValue("ZEVShowRuler", false);
        ASSERT_TRUE(test::pumpUntil([&] { return !told.empty(); })) << "the change's write was never checked";
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].first, path);
        // Root is not stopped by permissions: the folder stands aside with a file in its place.
        EXPECT_EQ(told[0].second, ::geteuid() == 0 ? ENOTDIR : EACCES) << std::strerror(told[0].second);

        d.setValue("ZEVShowTimebar", true);
        d.remove("ZEVShowRuler");
        EXPECT_FALSE(d.sync());
        EXPECT_EQ(told.size(), 1u) << "a refused disk is told of once, not at every change";

        d.onWriteFailure([&told](const QString& file, int systemError) { told.emplace_back(file, systemError); });
        d.setValue("ZEVShowTimebar", false);
        EXPECT_FALSE(d.sync());
        EXPECT_EQ(told.size(), 2u) << "a new listener has not heard of it yet";
    }
    EXPECT_EQ(test::readFile(path), before);
}
