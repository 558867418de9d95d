// The one reader of the desktop's key files, on what such files hold in the wild: keys outside
// any group, headers that do not close, locales and flags, CRLF ends, and files that are no key
// files at all (binary, huge).

#include "platform/files/KeyFile.h"

#include "tests/platform/PlatformFixture.h"

#include <sys/stat.h>

namespace tallomer::test {
namespace {

// Every lookup through entryValue reads this group. Most cases here ask only about the one group a
// desktop entry must have.
const QString kEntry = QStringLiteral("Desktop Entry");

std::optional<QString> entryValue(const QByteArray& bytes, const char* key)
{
    return KeyFile::parse(bytes).value(kEntry, QString::fromLatin1(key));
}

TEST(KeyFile, KeysBelongToTheGroupTheyFollow)
{
    EXPECT_FALSE(entryValue("Icon=nogroup\n", "Icon")) << "no group at all";
    // A key before any header joins no group, not even one with an empty name.
    EXPECT_FALSE(KeyFile::parse("Icon=nogroup\n").hasGroup(QString()));
    EXPECT_FALSE(entryValue("Icon=early\n[Desktop Entry]\nName=x\n", "Icon")) << "a key before any group";
    // The commented line and the action group's Icon do not count. Spaces around the key and the
    // value are trimmed, which leaves "editor".
    EXPECT_EQ(entryValue("# Icon=no\n[Desktop Action x]\nIcon=other\n[Desktop Entry]\n  Icon = editor  \n", "Icon"),
              "editor");
    EXPECT_FALSE(entryValue("[Desktop Entry]\nName=x\n[Other]\nIcon=theirs\n", "Icon")) << "another group's key";
    // "[Broken" never closes, yet it still ends Desktop Entry. Icon=after therefore lands in no
    // group that can be asked for.
    EXPECT_FALSE(entryValue("[Desktop Entry]\nName=x\n[Broken\nIcon=after\n", "Icon"))
        << "a header that does not close ends the group before it";
    // With the same key twice in one group, the first one is kept.
    EXPECT_EQ(entryValue("[Desktop Entry]\nIcon=first\nIcon=second\n", "Icon"), "first");
    EXPECT_EQ(entryValue("[Desktop Entry]\nIcon=first\n[Other]\n[Desktop Entry]\nIcon=second\nName=n\n", "Icon"),
              "first");
    EXPECT_EQ(entryValue("[Desktop Entry]\nIcon=first\n[Other]\n[Desktop Entry]\nName=n\n", "Name"), "n");
    // "=novalue" has an empty key and "Icon" has no '=', so both lines are skipped.
    EXPECT_FALSE(entryValue("[Desktop Entry]\n=novalue\nIcon\n", "Icon")) << "a line without a key or a '='";
    EXPECT_EQ(entryValue("[Desktop Entry]\nIcon=\n", "Icon"), "") << "an empty value is a value";
    // Only the first '=' splits the line, so the value keeps every later one.
    EXPECT_EQ(entryValue("[Desktop Entry]\nExec=a=b\n", "Exec"), "a=b");

    // Exactly as written, but where asked to ignore case.
    const KeyFile shortcut = KeyFile::parse("[internetshortcut]\nurl=https://a.example/\n");
    // The default match is exact, so lower-case names written in the file miss here.
    EXPECT_FALSE(shortcut.value(QStringLiteral("InternetShortcut"), QStringLiteral("URL")));
    EXPECT_EQ(shortcut.value(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), KeyFile::Case::Insensitive),
              "https://a.example/");
}

TEST(KeyFile, LocalisedKeysAreReadOnlyWhenAskedAndFlagsStandForTheKey)
{
    const KeyFile f = KeyFile::parse("[Desktop Entry]\nName[de]=Bild\nName=Picture\nName[sr@latin]=Slika\n"
                                     "Name[pt_BR]=Imagem\nExec[$e]=viewer %f\nExec=other\nIcon[de]=bild\n"
                                     "Comment[fr][$e]=Voir\n");
    EXPECT_EQ(f.value(kEntry, QStringLiteral("Name")), "Picture");
    // value() never reads a localised key, and Icon appears only as Icon[de].
    EXPECT_FALSE(f.value(kEntry, QStringLiteral("Icon"))) << "only a localised Icon";
    // Exec[$e] stands for Exec and comes first, so it wins over Exec=other.
    EXPECT_EQ(f.value(kEntry, QStringLiteral("Exec")), "viewer %f");
    EXPECT_EQ(f.localized(kEntry, QStringLiteral("Name"), QStringLiteral("de_DE")), "Bild");
    // The ".UTF-8" codeset is dropped and de_AT has no key of its own, so the lookup falls back to
    // the language "de".
    EXPECT_EQ(f.localized(kEntry, QStringLiteral("Name"), QStringLiteral("de_AT.UTF-8")), "Bild");
    EXPECT_EQ(f.localized(kEntry, QStringLiteral("Name"), QStringLiteral("pt_BR")), "Imagem");
    // There is no Name[pt_PT] and no Name[pt], so the plain Name is answered.
    EXPECT_EQ(f.localized(kEntry, QStringLiteral("Name"), QStringLiteral("pt_PT")), "Picture");
    // The modifier is matched: "sr_RS@latin" finds Name[sr@latin].
    EXPECT_EQ(f.localized(kEntry, QStringLiteral("Name"), QStringLiteral("sr_RS@latin")), "Slika");
    EXPECT_EQ(f.localized(kEntry, QStringLiteral("Comment"), QStringLiteral("fr_FR")), "Voir");
    // Here neither a French Icon nor a plain Icon exists, so nothing falls back.
    EXPECT_EQ(f.localized(kEntry, QStringLiteral("Icon"), QStringLiteral("fr_FR")), std::nullopt);

    const KeyFile list = KeyFile::parse("[Default Applications]\ntext/plain=a.desktop;\ntext/plain[de]=b.desktop\n"
                                        "image/png=c.desktop\ntext/plain=d.desktop\n");
    const QList<std::pair<QString, QString>> expected{{"text/plain", "a.desktop;"}, {"image/png", "c.desktop"}};
    // Entries keep file order and the first of a duplicated key. Localised keys are left out, and
    // the ';' is kept as written.
    EXPECT_EQ(list.entries(QStringLiteral("Default Applications")), expected);
}

TEST(KeyFile, MalformedBytesLoseNothingReadable)
{
    // CRLF ends, as files written on another system have them.
    const KeyFile crlf = KeyFile::parse("[InternetShortcut]\r\nURL=https://a.example/\r\nIconIndex=0\r\n");
    // The '\r' of each CRLF end is removed from the value.
    EXPECT_EQ(crlf.value(QStringLiteral("InternetShortcut"), QStringLiteral("URL")), "https://a.example/");
    EXPECT_EQ(KeyFile::parse("[Desktop Entry]\r\nIcon=x\r\n").value(kEntry, QStringLiteral("Icon")), "x");

    // Binary bytes: a picture under a key file's name is no key file, whatever text it holds.
    QByteArray binary("\x89PNG\r\n\x1a\n");
    binary.append('\0');
    binary.append("\n[Desktop Entry]\nIcon=inside\n");
    // The NUL byte makes the whole input count as no key file, even the readable group after it.
    EXPECT_FALSE(KeyFile::parse(binary).hasGroup(kEntry));
    // A line that is no UTF-8 is skipped; the lines around it are read.
    const KeyFile mixed = KeyFile::parse("[Desktop Entry]\nName=\xff\xfe broken\nName=Good\nIcon=i\n");
    EXPECT_EQ(mixed.value(kEntry, QStringLiteral("Name")), "Good");
    EXPECT_EQ(mixed.value(kEntry, QStringLiteral("Icon")), "i");

    // A huge file: what lies past the bound, and the line the bound cuts, are not read.
    QByteArray huge = "[Desktop Entry]\nIcon=early\n";
    // Before this line the text is 27 bytes, so the filler brings the total to the bound minus 4.
    // The bound then falls just after "\nNam", cutting the Name line.
    huge.append(QByteArray(kMaxKeyFileBytes - huge.size() - 4, '#'));
    huge.append("\nName=cut-by-the-bound\nExec=late\n");
    const KeyFile big = KeyFile::parse(huge);
    EXPECT_EQ(big.value(kEntry, QStringLiteral("Icon")), "early");
    EXPECT_FALSE(big.value(kEntry, QStringLiteral("Name")));
    EXPECT_FALSE(big.value(kEntry, QStringLiteral("Exec")));
    // A single line eight times the bound yields no group at all.
    EXPECT_FALSE(KeyFile::parse(QByteArray(8 * kMaxKeyFileBytes, 'x')).hasGroup(QStringLiteral("x")));
}

TEST(KeyFile, OnlyAPlainFileIsReadAndOnlyUpToTheBound)
{
    const QString root = tempFolder("keyfiles");
    EXPECT_EQ(KeyFile::read(writeFile(root + "/a.desktop", "[Desktop Entry]\nIcon=a\n")).value(kEntry, "Icon"), "a");
    // A path that is not there answers an empty KeyFile rather than an error.
    EXPECT_FALSE(KeyFile::read(root + "/gone.desktop").hasGroup(kEntry));
    EXPECT_FALSE(KeyFile::read(root).hasGroup(kEntry)) << "a folder";
    const QString pipe = root + "/pipe.desktop";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Opening a pipe that has no writer would wait. Refusing anything that is not a regular file
    // keeps read from waiting.
    EXPECT_FALSE(KeyFile::read(pipe).hasGroup(kEntry)) << "a pipe is never opened";

    QByteArray huge = "[Desktop Entry]\nIcon=early\n";
    // Read from disk, the bound still holds. Exec lies past three bounds of filler and is never
    // seen.
    huge.append(QByteArray(3 * kMaxKeyFileBytes, '#'));
    huge.append("\nExec=late\n");
    const KeyFile big = KeyFile::read(writeFile(root + "/big.desktop", huge));
    EXPECT_EQ(big.value(kEntry, "Icon"), "early");
    EXPECT_FALSE(big.value(kEntry, "Exec"));
}

} // namespace
} // namespace tallomer::test
