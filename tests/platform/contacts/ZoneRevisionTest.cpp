// A card's revision written with its offset from UTC names one instant, in whatever zone the
// program runs.

#include "platform/contacts/VCard.h"
#include "runtime/Clock.h"
#include "tests/support/TimeZone.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using namespace tallomer;

namespace {

std::optional<KELDate> zoneRevisionOf(const QByteArray& value)
{
    return parseVCards("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nREV:" + value + "\r\nEND:VCARD\r\n").value(0).revision;
}

KELDate zoneRevisionUtc(int y, int mo, int d, int h, int mi, int s)
{
    return dateFromUnix(double(QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toSecsSinceEpoch()));
}

} // namespace

TEST(ZoneRevision, BasicAndExtendedOffsets)
{
    for (const char* zone : {"Asia/Kolkata", "Australia/Lord_Howe", "UTC"}) {
        if (!test::ScopedTimeZone::installed(zone))
            continue;
        const test::ScopedTimeZone tz(zone);
        EXPECT_EQ(zoneRevisionOf("20240102T030405-0500"), zoneRevisionUtc(2024, 1, 2, 8, 4, 5)) << zone;
        EXPECT_EQ(zoneRevisionOf("20240102T030405+0530"), zoneRevisionUtc(2024, 1, 1, 21, 34, 5)) << zone;
        EXPECT_EQ(zoneRevisionOf("20240102T030405+01"), zoneRevisionUtc(2024, 1, 2, 2, 4, 5)) << zone;
        EXPECT_EQ(zoneRevisionOf("2024-01-02T03:04:05-05:00"), zoneRevisionUtc(2024, 1, 2, 8, 4, 5)) << zone;
        EXPECT_EQ(zoneRevisionOf("2024-01-02T03:04:05+1030"), zoneRevisionUtc(2024, 1, 1, 16, 34, 5)) << zone;
        // A day with no time keeps its dashes as a date's; a broken offset reads as nothing.
        EXPECT_EQ(zoneRevisionOf("2024-01-02"), zoneRevisionUtc(2024, 1, 2, 0, 0, 0)) << zone;
        EXPECT_FALSE(zoneRevisionOf("20240102T030405+2500")) << zone;
        EXPECT_FALSE(zoneRevisionOf("20240102T030405+05:3")) << zone;
    }
}
