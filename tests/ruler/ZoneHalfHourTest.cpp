// Hour marks in a zone whose daylight-saving shift is half an hour: each mark stands where the
// local clock shows what its title says, on the days of the changes as well.

#include "platform/CalendarDate.h"
#include "ruler/ZEVTlineType.h"
#include "tests/support/TestHome.h"
#include "tests/support/TimeZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tallomer;

namespace {

struct ZoneHalfHourMark {
    std::string title;
    std::string clock; // the local clock at the mark's start
    double hours;      // the mark's length in elapsed hours
};

std::vector<ZoneHalfHourMark> zoneHalfHourMarks(const char* unitName, KELDate a, KELDate b)
{
    auto axis = ZEVTlineType::RulerWithSpaceName(QStringLiteral("zevDate"),
                                                 QString::fromStdString(test::buildDir() + "/share/tallomer"));
    ZEVTlineUnit& unit = *axis->unitNamed(QString::fromLatin1(unitName));
    axis->setInDate(a, b);
    std::vector<ZoneHalfHourMark> out;
    for (const ZEVTlineMark& m : unit.eventsIntersectingInDate(a, b))
        out.push_back({m.title().toStdString(),
                       CalendarDate::fromDate(m.inDate())->format(QStringLiteral("%d %H:%M")).toStdString(),
                       std::round((m.outDate() - m.inDate()) / 36.0) / 100.0});
    return out;
}

KELDate zoneHalfHourAt(int y, int mo, int d, int h, int mi)
{
    return CalendarDate::fromFields(y, mo, d, h, mi, 0)->date();
}

} // namespace

TEST(ZoneHalfHour, HourMarksAfterAHalfHourChangeStayOnWholeHours)
{
    if (!test::ScopedTimeZone::installed("Australia/Lord_Howe"))
        GTEST_SKIP() << "Australia/Lord_Howe is not installed (package tzdata)";
    const test::ScopedTimeZone zone("Australia/Lord_Howe");
    // 6 October 2024: at 02:00 the clocks go to 02:30.
    {
        const KELDate a = zoneHalfHourAt(2024, 10, 6, 0, 30);
        const std::vector<ZoneHalfHourMark> m = zoneHalfHourMarks("hour", a, a + 4 * 3600);
        ASSERT_EQ(m.size(), 6u);
        const char* clocks[] = {"06 00:00", "06 01:00", "06 02:30", "06 03:00", "06 04:00", "06 05:00"};
        const char* titles[] = {"00:00", "01:00", "02:00", "03:00", "04:00", "05:00"};
        const double hours[] = {1, 1, 0.5, 1, 1, 1};
        for (std::size_t i = 0; i < m.size(); ++i) {
            EXPECT_EQ(m[i].clock, clocks[i]) << i;
            EXPECT_EQ(m[i].title, titles[i]) << i;
            EXPECT_EQ(m[i].hours, hours[i]) << i;
        }
        // A range that starts in the hour the change shortened.
        const KELDate b = zoneHalfHourAt(2024, 10, 6, 2, 45);
        const std::vector<ZoneHalfHourMark> n = zoneHalfHourMarks("hour", b, b + 2 * 3600);
        ASSERT_GE(n.size(), 3u);
        EXPECT_EQ(n[0].clock, "06 02:30");
        EXPECT_EQ(n[1].clock, "06 03:00");
        EXPECT_EQ(n[2].clock, "06 04:00");
    }
    // 7 April 2024: at 02:00 the clocks go back to 01:30; the 01:00 mark lasts an hour and a half.
    {
        const KELDate a = zoneHalfHourAt(2024, 4, 7, 0, 30);
        const std::vector<ZoneHalfHourMark> m = zoneHalfHourMarks("hour", a, a + 4 * 3600);
        ASSERT_GE(m.size(), 4u);
        EXPECT_EQ(m[0].clock, "07 00:00");
        EXPECT_EQ(m[1].clock, "07 01:00");
        EXPECT_EQ(m[1].hours, 1.5);
        EXPECT_EQ(m[2].clock, "07 02:00");
        EXPECT_EQ(m[3].clock, "07 03:00");
    }
}
