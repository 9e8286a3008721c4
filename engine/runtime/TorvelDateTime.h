#pragma once
// A broken-down local date and time with carrying setters. month is 0-based (0 January);
// the text form writes it 1-based.
class CTorvelString;

class CTorvelDateTime {
public:
    CTorvelDateTime() = default;
    CTorvelDateTime(const CTorvelDateTime&) = default;
    CTorvelDateTime& operator=(const CTorvelDateTime&) = default;
    virtual ~CTorvelDateTime() = default;

    void Assign(const CTorvelDateTime& other) { *this = other; }
    void SetYear(int value) { year = value; }
    void SetMonth(int value);
    void SetDay(int value);
    void SetHour(int value);
    void SetMinute(int value);
    void SetSecond(int value);
    // Year and month first, so the day is measured against the month it ends up in.
    void Set(int newYear, int newMonth, int newDay, int newHour, int newMinute, int newSecond);
    int DaysInMonth() const;
    void SetNow();

    // The other value is a duration: its month counts months and its year years.
    void Add(const CTorvelDateTime& other);
    void Subtract(const CTorvelDateTime& other);
    static void Difference(CTorvelDateTime& result, const CTorvelDateTime& a,
                           const CTorvelDateTime& b);

    // "2011-01-15, 09:05:03"
    void Format(CTorvelString& result) const;

    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Seconds since the epoch, as the C library's time gives them.
int TorvelTimeNow();
