// The people picker's search finds names whatever the composition of their accents and the case
// they are typed in, as the inspectors' searches do.

#include "platform/contacts/PeoplePicker.h"
#include "platform/contacts/VCardFolder.h"
#include "tests/platform/PlatformFixture.h"

#include <QLineEdit>

namespace test = tallomer::test;

namespace {

class LeftoverPeopleSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto card = [](const QByteArray& uid, const QString& lines) {
            return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\n" + lines.toUtf8() + "END:VCARD\r\n";
        };
        // Written by two programs: one composes its accents, the other writes letter and mark.
        test::writeFile(folder + "/one.vcf", card("one", QStringLiteral("N:Caf\u00e9;Ana\r\n")));
        test::writeFile(folder + "/two.vcf", card("two", QStringLiteral("N:Cafe\u0301;Bea\r\nORG:\u00c9cole\r\n")));
        test::writeFile(folder + "/three.vcf", card("three", QStringLiteral("N:Cafeteria;Cy\r\n")));
        book.rescan();
        picker.resize(500, 400);
        picker.show();
    }
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < picker.listModel()->rowCount(); ++r)
            out << picker.listModel()->personAt(r).uid;
        out.sort();
        return out;
    }

    test::SharedManualScheduler scheduler;
    QString folder = test::tempFolder("leftoverpicker") + "/contacts";
    tallomer::VCardFolder book{folder};
    tallomer::PeoplePicker picker{&book};
};

TEST_F(LeftoverPeopleSearch, AccentsTypedEitherWayFindNamesWrittenEitherWay)
{
    ASSERT_EQ(listed(), (QStringList{"one", "three", "two"}));
    // Typed as an input method hands it: the field's text changes at once.
    picker.searchField()->insert(QStringLiteral("caf\u00e9"));
    EXPECT_EQ(listed(), (QStringList{"one", "two"})) << "typed composed";
    picker.setSearchText(QStringLiteral("CAFE\u0301"));
    EXPECT_EQ(listed(), (QStringList{"one", "two"})) << "typed as letter and mark, in capitals";
    picker.setSearchText(QStringLiteral("\u00e9cole bea"));
    EXPECT_EQ(listed(), QStringList{"two"}) << "an organization's capital accent";
    picker.setSearchText(QStringLiteral("cafe "));
    EXPECT_EQ(listed(), QStringList{"three"}) << "an accent is no plain letter";
}

} // namespace
