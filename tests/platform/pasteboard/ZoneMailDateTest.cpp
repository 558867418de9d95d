// A dropped message's Date field read as the one instant it names, whatever zone it was written
// in and whatever zone the program runs in.

#include "platform/pasteboard/MailHeaders.h"
#include "runtime/Clock.h"
#include "tests/support/TimeZone.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using namespace tallomer;

namespace {

// Builds the expected instant from wall-clock fields read as UTC, so each expectation below is
// written in UTC whatever offset the parsed field carries.
KELDate zoneMailUtc(int y, int mo, int d, int h, int mi, int s = 0)
{
    // Goes through whole seconds since the epoch and dateFromUnix, so the expected value has the
    // same type as the parsed date. Seconds default to 0 for fields written without them.
    return dateFromUnix(double(QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toSecsSinceEpoch()));
}

std::optional<KELDate> zoneMailDateOf(const QByteArray& field)
{
    // Wraps the field in a minimal message (a Subject, CRLF line ends, the blank line and a body)
    // so only the Date text varies. An empty optional means the field was not read.
    return readMailHeaders("Subject: s\r\nDate: " + field + "\r\n\r\nbody").date;
}

} // namespace

TEST(ZoneMailDate, NamedZonesReadAsTheirOffsets)
{
    EXPECT_EQ(zoneMailDateOf("Tue, 1 Dec 2026 10:00:00 GMT"), zoneMailUtc(2026, 12, 1, 10, 0));
    EXPECT_EQ(zoneMailDateOf("Tue, 1 Dec 2026 10:00:00 UT"), zoneMailUtc(2026, 12, 1, 10, 0));
    EXPECT_EQ(zoneMailDateOf("Tue, 1 Dec 2026 10:00:00 utc"), zoneMailUtc(2026, 12, 1, 10, 0));
    // EST is five hours behind UTC, so 10:00 reads as 15:00. PDT and CDT below, at seven and five
    // hours behind, give 17:00 and 15:00, with the parenthesised comment ignored.
    EXPECT_EQ(zoneMailDateOf("Tue, 1 Dec 2026 10:00:00 EST"), zoneMailUtc(2026, 12, 1, 15, 0));
    EXPECT_EQ(zoneMailDateOf("Wed, 1 Jul 2026 10:00:00 PDT"), zoneMailUtc(2026, 7, 1, 17, 0));
    EXPECT_EQ(zoneMailDateOf("Wed, 1 Jul 2026 10:00:00 CDT (Central)"), zoneMailUtc(2026, 7, 1, 15, 0));
    // A military letter says nothing sure: -0000.
    EXPECT_EQ(zoneMailDateOf("Tue, 1 Dec 2026 10:00:00 Z"), zoneMailUtc(2026, 12, 1, 10, 0));
    EXPECT_EQ(zoneMailDateOf("Tue, 1 Dec 2026 10:00:00 A"), zoneMailUtc(2026, 12, 1, 10, 0));
    // Half-hour and far offsets as written.
    EXPECT_EQ(zoneMailDateOf("Tue, 1 Dec 2026 10:00:00 +0530"), zoneMailUtc(2026, 12, 1, 4, 30));
    // 10:00 minus 13:45 is -3:45, which lands on the previous day at 20:15.
    EXPECT_EQ(zoneMailDateOf("Tue, 1 Dec 2026 10:00:00 +1345"), zoneMailUtc(2026, 11, 30, 20, 15));
    // Names that are no zone leave the field unread rather than guessed.
    EXPECT_FALSE(zoneMailDateOf("Tue, 1 Dec 2026 10:00:00 CET"));
    EXPECT_FALSE(zoneMailDateOf("Tue, 1 Dec 2026 10:00:00 J"));
    EXPECT_FALSE(zoneMailDateOf("GMT"));
}

TEST(ZoneMailDate, ShortYearsAreOfTheirCentury)
{
    EXPECT_EQ(zoneMailDateOf("Fri, 31 Dec 99 23:59:59 +0000"), zoneMailUtc(1999, 12, 31, 23, 59, 59));
    EXPECT_EQ(zoneMailDateOf("Tue, 1 Jul 03 10:52:37 +0200"), zoneMailUtc(2003, 7, 1, 8, 52, 37));
    EXPECT_EQ(zoneMailDateOf("1 jan 49 00:00 GMT"), zoneMailUtc(2049, 1, 1, 0, 0));
    // Two-digit years 00 to 49 land in 20xx and 50 to 99 in 19xx. A three-digit year adds 1900, so
    // 103 is 2003.
    EXPECT_EQ(zoneMailDateOf("1 Jan 50 00:00 GMT"), zoneMailUtc(1950, 1, 1, 0, 0));
    EXPECT_EQ(zoneMailDateOf("Tue, 1 Jul 103 10:52:37 +0000"), zoneMailUtc(2003, 7, 1, 10, 52, 37));
    // Four digits stand as written, leap day included.
    EXPECT_EQ(zoneMailDateOf("Sun, 29 Feb 2004 23:59:59 -1200"), zoneMailUtc(2004, 3, 1, 11, 59, 59));
    // Midnight at +0100 is an hour before the epoch, so the expected instant is a negative count
    // of seconds.
    EXPECT_EQ(zoneMailDateOf("Thu, 1 Jan 1970 00:00:00 +0100"), zoneMailUtc(1969, 12, 31, 23, 0));
}

TEST(ZoneMailDate, TheInstantDoesNotFollowTheLocalZone)
{
    for (const char* zone : {"Asia/Kolkata", "Australia/Lord_Howe", "America/New_York", "UTC"}) {
        if (!test::ScopedTimeZone::installed(zone))
            continue;
        const test::ScopedTimeZone tz(zone);
        // 02:30 on this date is a time New York's clocks skip, yet the written EST offset alone
        // fixes it at 07:30 UTC.
        EXPECT_EQ(zoneMailDateOf("Sun, 8 Mar 2026 02:30:00 EST"), zoneMailUtc(2026, 3, 8, 7, 30)) << zone;
        EXPECT_EQ(zoneMailDateOf("Sun, 5 Apr 2026 01:45:00 +1100"), zoneMailUtc(2026, 4, 4, 14, 45)) << zone;
    }
}
