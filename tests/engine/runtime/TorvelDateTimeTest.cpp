/*
 * Checks calendar arithmetic in which months count from 0 and days from 1. Helpers fill or compare
 * all six fields, and the tests push single fields out of range to see the excess carried into the
 * larger ones. The same type also serves as a duration, so a difference passes through the same
 * carrying and can come out as an odd-looking date.
 */
#include "engine/runtime/TorvelDateTime.h"
#include "engine/runtime/TorvelString.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {
// Writes the fields directly, with no carrying, so a test can build values that are no dates, such
// as the duration of one day, Date(0, 0, 1).
CTorvelDateTime Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    CTorvelDateTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    return t;
}

void ExpectDate(const CTorvelDateTime& t, int y, int mo, int d, int h, int mi, int s)
{
    EXPECT_EQ(t.year, y);
    EXPECT_EQ(t.month, mo);
    EXPECT_EQ(t.day, d);
    EXPECT_EQ(t.hour, h);
    EXPECT_EQ(t.minute, mi);
    EXPECT_EQ(t.second, s);
}
} // namespace

TEST(TorvelDateTime, StartsAtZero)
{
    // Heap memory is not cleared by new, so the zeros have to come from the type itself.
    CTorvelDateTime* t = new CTorvelDateTime;
    ExpectDate(*t, 0, 0, 0, 0, 0, 0);
    delete t;
}

TEST(TorvelDateTime, DayCarries)
{
    struct Case {
        int year;
        int month;
        int setDay;
        int year2;
        int month2;
        int day2;
    };
    // Day 0 is the last day of the month before. 146097 days are 400 Gregorian years, so day
    // 146098 of January 2011 is 1 January 2411; with three such spans and 40 days, the 40 runs
    // past January's 31 to 9 February 3211.
    const Case cases[] = {
        {2012, 1, 29, 2012, 1, 29},
        {2011, 1, 29, 2011, 2, 1},
        {2000, 1, 29, 2000, 1, 29},
        {1900, 1, 29, 1900, 2, 1},
        {2011, 2, 0, 2011, 1, 28},
        {2012, 2, 0, 2012, 1, 29},
        {2011, 2, -1, 2011, 1, 27},
        {2011, 11, 32, 2012, 0, 1},
        {2011, 0, 0, 2010, 11, 31},
        {2011, 0, 365, 2011, 11, 31},
        {2012, 0, 366, 2012, 11, 31},
        {2011, 0, 146097 + 1, 2411, 0, 1},
        {2011, 0, 146097 * 3 + 40, 3211, 1, 9},
        {2011, 0, -146097 * 2 + 1, 1211, 0, 1},
    };
    for (const Case& c : cases) {
        CTorvelDateTime t = Date(c.year, c.month, 1);
        t.SetDay(c.setDay);
        ExpectDate(t, c.year2, c.month2, c.day2, 0, 0, 0);
    }
}

TEST(TorvelDateTime, MonthAndTimeCarries)
{
    CTorvelDateTime t = Date(2011, 5, 1);
    t.SetMonth(12);
    ExpectDate(t, 2012, 0, 1, 0, 0, 0);
    t.SetMonth(-1);
    ExpectDate(t, 2011, 11, 1, 0, 0, 0);
    // From December 2011, -25 is three years back plus month 11, which gives December 2008.
    t.SetMonth(-25);
    ExpectDate(t, 2008, 11, 1, 0, 0, 0);

    CTorvelDateTime s = Date(2011, 11, 31, 23, 0, 0);
    // 3661 seconds are 1 h 1 min 1 s. Added to 23:00 they pass midnight, and the day carries on
    // through the month into the new year.
    s.SetSecond(3661);
    ExpectDate(s, 2012, 0, 1, 0, 1, 1);
    s.SetSecond(-1);
    ExpectDate(s, 2012, 0, 1, 0, 0, 59);
    s.SetMinute(-1);
    ExpectDate(s, 2011, 11, 31, 23, 59, 59);
    s.SetHour(48);
    ExpectDate(s, 2012, 0, 2, 0, 59, 59);
}

TEST(TorvelDateTime, SetMeasuresTheDayInItsOwnMonth)
{
    CTorvelDateTime t = Date(2011, 0, 1); // January: 31 days
    // The new year and month must be in place before the day is measured. Against the old January,
    // day 30 would count as valid and no carry into March would happen.
    t.Set(2012, 1, 30, 25, 0, 0);         // 30 February 2012 is 1 March; 25 h is the next day
    ExpectDate(t, 2012, 2, 2, 1, 0, 0);
    CTorvelDateTime u = Date(2011, 1, 1); // February: 28 days
    u.Set(2012, 0, 31, 23, 59, 60);
    ExpectDate(u, 2012, 1, 1, 0, 0, 0);
}

TEST(TorvelDateTime, ArithmeticAsDurations)
{
    CTorvelDateTime t = Date(2012, 2, 1);
    t.Subtract(Date(0, 0, 1));
    ExpectDate(t, 2012, 1, 29, 0, 0, 0);
    // Days are added before months and years: 29 + 1 is day 30 of February 2012, which carries to
    // 1 March, and a month and a year later it is 1 April 2013. Adding the month first would give
    // 30 March.
    t.Add(Date(1, 1, 1, 1, 1, 1));
    ExpectDate(t, 2013, 3, 1, 1, 1, 1);
    CTorvelDateTime d;
    // The result is the second date minus the first: one day and -1 h 30 min become 0 days and 23
    // h 30 min.
    CTorvelDateTime::Difference(d, Date(2011, 0, 1, 10, 0, 0), Date(2011, 0, 2, 9, 30, 0));
    // A day count of 0 is not a date: it carries back into the month before.
    ExpectDate(d, -1, 11, 31, 23, 30, 0);
    CTorvelDateTime::Difference(d, Date(2011, 0, 1, 10, 0, 0), Date(2012, 3, 15, 10, 0, 5));
    ExpectDate(d, 1, 3, 14, 0, 0, 5);
}

TEST(TorvelDateTime, TextIsOneBasedMonth)
{
    CTorvelString text;
    Date(2011, 0, 15, 9, 5, 3).Format(text);
    EXPECT_EQ(text, CTorvelString(L"2011-01-15, 09:05:03"));
}

TEST(TorvelDateTime, NowIsLocalTime)
{
    const time_t before = time(nullptr);
    CTorvelDateTime t;
    t.SetNow();
    EXPECT_GE(TorvelTimeNow(), static_cast<int>(before));
    struct tm local {};
    localtime_r(&before, &local);
    EXPECT_EQ(t.year, local.tm_year + 1900);
    // The clock moves between the two readings, so the smaller fields are checked only for their
    // range.
    EXPECT_GE(t.month, 0);
    EXPECT_LE(t.month, 11);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, t.DaysInMonth());
}
