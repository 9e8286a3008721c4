/*
 * Normalises calendar and clock fields by carrying overflow upward: seconds into minutes, minutes
 * into hours, hours into days, and days through the month lengths into months and years. Each
 * clock setter keeps the remainder in its own field and passes the carry to the next setter, so
 * one call can change every larger field. Sums and differences run through the same setters,
 * starting with the seconds.
 */
#include "engine/runtime/TorvelDateTime.h"

#include <ctime>

#include "engine/runtime/TorvelString.h"

namespace {
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Any 400 consecutive years hold this many days, wherever they start.
constexpr int kDaysPer400Years = 146097;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Floor division, so that negative values carry the way repeated steps would.
int FloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
} // namespace

int CTorvelDateTime::DaysInMonth() const
{
    // The second remainder step brings a negative month into range: -1 becomes 11, December.
    const int m = ((month % 12) + 12) % 12;
    return m == 1 && IsLeap(year) ? 29 : kMonthDays[m];
}

void CTorvelDateTime::SetMonth(int value)
{
    const int carry = FloorDiv(value, 12);
    month = value - carry * 12;
    year += carry;
}

void CTorvelDateTime::SetDay(int value)
{
    // Whole 400-year blocks go first, so a huge day count does not walk month by month. The leap
    // pattern repeats after 400 years, so month needs no change.
    day = value;
    while (day > kDaysPer400Years + 31) {
        day -= kDaysPer400Years;
        year += 400;
    }
    while (day < -kDaysPer400Years) {
        day += kDaysPer400Years;
        year -= 400;
    }
    while (day > DaysInMonth()) {
        day -= DaysInMonth();
        SetMonth(month + 1);
    }
    // The month steps back before its length is added, because the days are borrowed from the
    // earlier month: day 0 of March 2023 becomes day 28 of February.
    while (day < 1) {
        SetMonth(month - 1);
        day += DaysInMonth();
    }
}

void CTorvelDateTime::SetHour(int value)
{
    // The floor makes the remainder non-negative: hour -1 gives carry -1 and hour 23 on the day
    // before.
    const int carry = FloorDiv(value, 24);
    hour = value - carry * 24;
    if (carry) SetDay(day + carry);
}

void CTorvelDateTime::SetMinute(int value)
{
    const int carry = FloorDiv(value, 60);
    minute = value - carry * 60;
    if (carry) SetHour(hour + carry);
}

void CTorvelDateTime::SetSecond(int value)
{
    const int carry = FloorDiv(value, 60);
    second = value - carry * 60;
    if (carry) SetMinute(minute + carry);
}

void CTorvelDateTime::Set(int newYear, int newMonth, int newDay, int newHour, int newMinute,
                          int newSecond)
{
    year = newYear;
    SetMonth(newMonth);
    SetDay(newDay);
    SetHour(newHour);
    SetMinute(newMinute);
    SetSecond(newSecond);
}

void CTorvelDateTime::SetNow()
{
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    year = local.tm_year + 1900;
    month = local.tm_mon;
    day = local.tm_mday;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
}

void CTorvelDateTime::Add(const CTorvelDateTime& other)
{
    SetSecond(second + other.second);
    SetMinute(minute + other.minute);
    SetHour(hour + other.hour);
    SetDay(day + other.day);
    SetMonth(month + other.month);
    year += other.year;
}

void CTorvelDateTime::Subtract(const CTorvelDateTime& other)
{
    SetSecond(second - other.second);
    SetMinute(minute - other.minute);
    SetHour(hour - other.hour);
    SetDay(day - other.day);
    SetMonth(month - other.month);
    year -= other.year;
}

void CTorvelDateTime::Difference(CTorvelDateTime& result, const CTorvelDateTime& a,
                                 const CTorvelDateTime& b)
{
    // The result is overwritten before a is read, so it must not be the same object as a.
    result = b;
    result.Subtract(a);
}

void CTorvelDateTime::Format(CTorvelString& result) const
{
    result.Format(L"%04d-%02d-%02d, %02d:%02d:%02d", year, month + 1, day, hour, minute, second);
}

int TorvelTimeNow() { return static_cast<int>(time(nullptr)); }
