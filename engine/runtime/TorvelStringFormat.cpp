// The string's numbers, its formatter and its parser: text made from typed arguments by a
// format, and values read back from text by one.
#include "engine/runtime/TorvelString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// A scratch buffer that grows by doubling; the finished text is handed to the string once.
class UnitBuilder {
public:
    ~UnitBuilder() { delete[] m_units; }
    // The buffer grows while it still has one free slot. Once growth has failed, each later Put is
    // refused too, so callers may ignore single results and test Failed() at the end.
    bool Put(char16_t unit)
    {
        if (m_length + 1 >= m_capacity && !Grow()) return false;
        m_units[m_length++] = unit;
        return true;
    }
    bool PutAscii(const char* text)
    {
        for (; *text; ++text)
            if (!Put(static_cast<char16_t>(*text))) return false;
        return true;
    }
    bool PutRepeated(char16_t unit, int n)
    {
        for (int k = 0; k < n; ++k)
            if (!Put(unit)) return false;
        return true;
    }
    const char16_t* Units() const { return m_units; }
    int Length() const { return m_length; }
    bool Failed() const { return m_failed; }

private:
    bool Grow()
    {
        if (m_failed) return false;
        int capacity = m_capacity ? m_capacity * 2 : 512;
        char16_t* units = new (std::nothrow) char16_t[capacity];
        if (!units) {
            m_failed = true;
            return false;
        }
        if (m_length) std::memcpy(units, m_units, sizeof(char16_t) * m_length);
        delete[] m_units;
        m_units = units;
        m_capacity = capacity;
        return true;
    }
    char16_t* m_units = nullptr;
    int m_length = 0;
    int m_capacity = 0;
    bool m_failed = false;
};

bool IsDigit(char16_t u) { return u >= '0' && u <= '9'; }

int HexValue(char16_t u)
{
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Digits of a magnitude in a base; base 16 uses letters, other bases "0" plus the remainder.
template <class U>
bool PutDigits(UnitBuilder& out, U magnitude, unsigned base, bool upper)
{
    if (base < 2) base = 10;
    // Enough for the longest case, a 128-bit magnitude in base 2 with its 128 digits.
    char16_t scratch[160];
    int n = 0;
    // The digits come out lowest first and are then written backwards: 305 in base 10 fills 5, 0,
    // 3. Running the body before the test lets a magnitude of 0 give "0".
    do {
        unsigned digit = static_cast<unsigned>(magnitude % base);
        magnitude /= base;
        if (base == 16 && digit >= 10)
            scratch[n++] = static_cast<char16_t>((upper ? 'A' : 'a') + digit - 10);
        else
            scratch[n++] = static_cast<char16_t>('0' + digit);
    } while (magnitude != 0 && n < 160);
    while (n > 0)
        if (!out.Put(scratch[--n])) return false;
    return true;
}

constexpr int kMaxDecimals = 199;

// The float is split into a whole part and a 60-bit fraction, and both are turned into digits with
// integers alone. Taking 1.5: e is 127 and m is 0xC00000, so whole is 1 and frac is 2^59, one
// half.
bool PutFloat(UnitBuilder& out, float value, int decimals)
{
    if (decimals < 0) decimals = 0;
    if (decimals > kMaxDecimals) decimals = kMaxDecimals;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 31) != 0;
    int e = static_cast<int>((bits >> 23) & 0xFF);
    uint32_t m = bits & 0x7FFFFF;
    if (e == 255) return out.PutAscii(m ? "nan" : negative ? "-inf" : "inf");
    if (e == 0)
        e = 1; // subnormal: no hidden bit
    else
        m |= 0x800000;

    // value = m * 2^(e - 150); the fraction is kept in units of 2^-60.
    constexpr uint64_t kOne = uint64_t(1) << 60;
    // The largest finite e is 254, which shifts the 24-bit m by 104: exactly 128 bits.
    unsigned __int128 whole = 0;
    uint64_t frac = 0;
    if (e >= 150) {
        whole = static_cast<unsigned __int128>(m) << (e - 150);
    } else if (e >= 127) {
        whole = m >> (150 - e);
        frac = static_cast<uint64_t>(m & ((uint32_t(1) << (150 - e)) - 1)) << (e - 90);
    } else if (e >= 90) {
        frac = static_cast<uint64_t>(m) << (e - 90);
    } else if (90 - e < 64) {
        // Bits below 2^-60 fall away here. The test above keeps the shift under 64, since a larger
        // one is undefined; still smaller values keep a fraction of 0.
        frac = static_cast<uint64_t>(m) >> (90 - e);
    }

    char16_t digits[kMaxDecimals];
    // Taken before the loop, which uses frac up. It makes 3 come out as "3.0" even when six
    // decimals are asked for.
    const bool exactWhole = frac == 0;
    for (int k = 0; k < decimals; ++k) {
        // frac is below 2^60, so ten times it still fits in 64 bits, and the part from bit 60 up
        // is the next digit.
        frac *= 10;
        digits[k] = static_cast<char16_t>('0' + (frac >> 60));
        frac &= kOne - 1;
    }
    // What is left of frac lies behind the last digit; half or more rounds up, away from zero for
    // either sign. The carry runs through nines: 9.96 with one decimal has the digit 9, which
    // becomes 0 and lifts whole to 10, giving "10.0". With no decimals it goes straight to whole.
    if (frac >= kOne / 2) {
        int k = decimals - 1;
        while (k >= 0 && digits[k] == '9') digits[k--] = '0';
        if (k >= 0)
            ++digits[k];
        else
            ++whole;
    }

    if (negative && !out.Put('-')) return false;
    if (!PutDigits(out, whole, 10, false)) return false;
    if (decimals == 0) return true;
    if (!out.Put('.')) return false;
    if (exactWhole) return out.Put('0');
    for (int k = 0; k < decimals; ++k)
        if (!out.Put(digits[k])) return false;
    return true;
}

// Beyond the single-precision range a double becomes an infinity rather than undefined.
float ToSingle(double d)
{
    if (d > 3.4028234663852886e38) return HUGE_VALF;
    if (d < -3.4028234663852886e38) return -HUGE_VALF;
    return static_cast<float>(d);
}

// The argument was widened to 64 bits with its sign; this cuts it back to its own width. An int of
// -1 gives 0xFFFFFFFF, so "%x" prints eight f's, not sixteen. Eight-byte arguments skip the mask
// because a shift by 64 is undefined.
uint64_t ArgMagnitudeBits(const TorvelFormatArg& arg)
{
    uint64_t v = static_cast<uint64_t>(arg.i);
    if (arg.bytes < 8) v &= (uint64_t(1) << (arg.bytes * 8)) - 1;
    return v;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Numbers to text

void CTorvelString::SetInt(int value, int base)
{
    UnitBuilder out;
    const bool negative = value < 0;
    // Negating as unsigned is defined even for the lowest int, whose magnitude 2147483648 no int
    // can hold.
    const uint32_t magnitude =
        negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // The base is checked before the cast: a negative one would turn into a huge unsigned base
    // that PutDigits accepts.
    if ((!negative || out.Put('-')) &&
        PutDigits(out, magnitude, base < 2 ? 10u : static_cast<unsigned>(base), false))
        AssignUnits(out.Units(), out.Length());
    else
        Free();
}

void CTorvelString::SetUInt(unsigned value, unsigned base)
{
    UnitBuilder out;
    if (PutDigits(out, value, base, false))
        AssignUnits(out.Units(), out.Length());
    else
        Free();
}

void CTorvelString::SetFloat(float value, int decimals)
{
    UnitBuilder out;
    if (PutFloat(out, value, decimals))
        AssignUnits(out.Units(), out.Length());
    else
        Free();
}

// ---------------------------------------------------------------------------------------
// Formatter

void CTorvelString::FormatArgs(const char16_t* format, const TorvelFormatArg* args, int argCount)
{
    if (!format) {
        Free();
        return;
    }
    static const TorvelFormatArg kMissing;
    // The result is built apart from this string, so the format and the arguments may point into
    // its own text; nothing of it is replaced before the end.
    UnitBuilder out;
    int next = 0;
    // Hands out arguments in order. Past the end it returns kMissing, whose kind matches no
    // conversion, so nothing is written.
    auto take = [&]() -> const TorvelFormatArg& {
        return next < argCount ? args[next++] : kMissing;
    };

    const char16_t* p = format;
    // Output past the longest string would be cut anyway.
    while (*p && !out.Failed() && out.Length() < TE_STRING_MAX_LENGTH) {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        char16_t fill = ' ';
        int width = 0;
        int precision = 9;
        if (*p == '0') {
            fill = '0';
            while (*p == '0') ++p;
        }
        while (IsDigit(*p)) {
            // Digits past the limit are read but no longer counted, so a long width cannot
            // overflow; the precision below is held the same way and PutFloat clamps it to 199.
            if (width < TE_STRING_MAX_LENGTH) width = width * 10 + (*p - '0');
            ++p;
        }
        if (*p == '.') {
            ++p;
            precision = 0;
            while (IsDigit(*p)) {
                if (precision <= kMaxDecimals) precision = precision * 10 + (*p - '0');
                ++p;
            }
        }
        while (*p == 'l') ++p;
        const char16_t conversion = *p;
        if (!conversion) break;
        ++p;
        switch (conversion) {
        case 'd':
        case 'u':
        case 'x':
        case 'X': {
            TorvelFormatArg arg = take();
            if (arg.kind == TorvelFormatArg::KIND_FLOAT) {
                // Truncated to a signed 64-bit number; NaN and values beyond it give 0.
                const double d = arg.f;
                const bool fits = d > -9.2e18 && d < 9.2e18;
                arg = TorvelFormatArg(fits ? static_cast<int64_t>(d) : int64_t(0));
            }
            UnitBuilder digits;
            bool negative = false;
            if (arg.kind == TorvelFormatArg::KIND_INT) {
                if (conversion == 'x' || conversion == 'X') {
                    PutDigits(digits, ArgMagnitudeBits(arg), 16, conversion == 'X');
                } else if (arg.isSigned) {
                    negative = arg.i < 0;
                    PutDigits(digits,
                              negative ? 0 - static_cast<uint64_t>(arg.i)
                                       : static_cast<uint64_t>(arg.i),
                              10, false);
                } else {
                    PutDigits(digits, ArgMagnitudeBits(arg), 10, false);
                }
            } else {
                break; // no number to write
            }
            const int length = digits.Length() + (negative ? 1 : 0);
            const int pad =
                width > length ? std::min(width - length, TE_STRING_MAX_LENGTH - out.Length()) : 0;
            if (fill == '0') {
                // Zeros go between sign and digits, spaces before the sign: -42 at width 5 gives
                // "-0042" with zero fill.
                if (negative) out.Put('-');
                out.PutRepeated('0', pad);
            } else {
                out.PutRepeated(' ', pad);
                if (negative) out.Put('-');
            }
            for (int k = 0; k < digits.Length(); ++k) out.Put(digits.Units()[k]);
            break;
        }
        case 'f': {
            // A whole-number argument is accepted too and passes through single precision:
            // 16777217 prints as 16777216.0.
            const TorvelFormatArg& arg = take();
            if (arg.kind == TorvelFormatArg::KIND_FLOAT)
                PutFloat(out, ToSingle(arg.f), precision);
            else if (arg.kind == TorvelFormatArg::KIND_INT)
                PutFloat(out,
                         arg.isSigned ? static_cast<float>(arg.i)
                                      : static_cast<float>(ArgMagnitudeBits(arg)),
                         precision);
            break;
        }
        case 's':
        case 'S': {
            const TorvelFormatArg& arg = take();
            if (arg.kind == TorvelFormatArg::KIND_TEXT && arg.s)
                for (const char16_t* t = arg.s;
                     *t && !out.Failed() && out.Length() < TE_STRING_MAX_LENGTH; ++t)
                    out.Put(*t);
            break;
        }
        case '%': out.Put('%'); break;
        default: break; // an unknown conversion is skipped
        }
    }
    if (out.Failed()) {
        Free();
        return;
    }
    AssignUnits(out.Units(), std::min(out.Length(), TE_STRING_MAX_LENGTH));
}

// ---------------------------------------------------------------------------------------
// Parser

int CTorvelString::ScanArgs(const char16_t* format, const TorvelScanTarget* targets,
                            int targetCount) const
{
    if (!format || Length() == 0) return 0;
    const char16_t* in = m_data;
    const int last = m_count - 1;
    int pos = 0;
    int stored = 0;
    int next = 0;
    static const TorvelScanTarget kMissing;
    // A missing target and a null pointer both have KIND_NONE: the input is still consumed, but
    // nothing is stored or counted, so nullptr skips a value.
    auto take = [&]() -> const TorvelScanTarget& {
        return next < targetCount ? targets[next++] : kMissing;
    };
    // Skips to the first digit; a "-" among the skipped units makes the value negative.
    auto skipToNumber = [&]() {
        bool negative = false;
        while (pos < last && !IsDigit(in[pos])) {
            if (in[pos] == '-') negative = true;
            ++pos;
        }
        return negative;
    };

    const char16_t* f = format;
    for (;;) {
        // Literal text is searched for, not required at pos: each unit moves pos behind its next
        // occurrence, or leaves it if there is none. So "x=%d" reads 12 from "max = 12". Blanks in
        // the format are passed over.
        while (*f && *f != '%') {
            const char16_t c = *f++;
            if (c <= 0x20) continue;
            for (int i = pos; i < last; ++i)
                if (in[i] == c) {
                    pos = i + 1;
                    break;
                }
        }
        while (pos < last && in[pos] <= 0x20) ++pos;
        if (!*f) return stored;
        ++f;
        const char16_t conversion = *f;
        if (!conversion) return stored;
        ++f;
        switch (conversion) {
        case 'd': {
            const TorvelScanTarget& t = take();
            const bool negative = skipToNumber();
            // Unsigned arithmetic makes an oversized number wrap instead of overflowing:
            // 4294967297 gives 1. If no digit is left, 0 is stored and counted.
            uint32_t value = 0;
            while (pos < last && IsDigit(in[pos])) value = value * 10 + (in[pos++] - '0');
            if (negative) value = 0u - value;
            if (t.kind == TorvelScanTarget::KIND_INT) {
                *static_cast<int*>(t.p) = static_cast<int>(value);
                ++stored;
            } else if (t.kind == TorvelScanTarget::KIND_UINT) {
                *static_cast<unsigned*>(t.p) = value;
                ++stored;
            }
            break;
        }
        case 'f': {
            const TorvelScanTarget& t = take();
            const bool negative = skipToNumber();
            float value = 0.0f;
            float scale = 0.1f;
            bool separator = false;
            while (pos < last && (IsDigit(in[pos]) || in[pos] == '.' || in[pos] == ',')) {
                const char16_t u = in[pos];
                if (u == '.' || u == ',') {
                    // f already points behind the conversion, so *f is the text that follows it.
                    // With "aspect(%f,%f)" and "aspect(4,3)" the comma ends the first number at 4;
                    // with a plain "%f" the input "4,3" reads as 4.3.
                    if (separator || u == *f) break;
                    separator = true;
                    ++pos;
                    continue;
                }
                ++pos;
                if (!separator) {
                    value = value * 10.0f + static_cast<float>(u - '0');
                } else {
                    value += static_cast<float>(u - '0') * scale;
                    scale *= 0.1f;
                }
            }
            if (negative) value = -value;
            if (t.kind == TorvelScanTarget::KIND_FLOAT) {
                *static_cast<float*>(t.p) = value;
                ++stored;
            }
            break;
        }
        case 's': {
            const TorvelScanTarget& t = take();
            char16_t stop = 0;
            bool hasStop = false;
            // The unit after "%s" ends the text, so "%s,%d" on "ab,12" stores "ab". It is taken
            // from the format but stays in the input, where pos rests on it. Without one, the text
            // runs to the end, blanks included.
            if (*f && *f != '%') {
                stop = *f++;
                hasStop = true;
            }
            const int begin = pos;
            while (pos < last && !(hasStop && in[pos] == stop)) ++pos;
            if (t.kind == TorvelScanTarget::KIND_STRING) {
                CTorvelString* s = static_cast<CTorvelString*>(t.p);
                // in points into this string's own buffer, so the piece is copied out before the
                // assignment replaces that buffer.
                if (s == this) {
                    CTorvelString copy;
                    copy.AssignUnits(in + begin, pos - begin);
                    *s = static_cast<CTorvelString&&>(copy);
                    return stored + 1; // the input is gone
                }
                s->AssignUnits(in + begin, pos - begin);
                ++stored;
            } else if (t.kind == TorvelScanTarget::KIND_BUFFER) {
                char16_t* buffer = static_cast<char16_t*>(t.p);
                // One unit is kept for the zero. Longer text is cut to fit, yet pos has moved past
                // all of it: a char16_t[4] gets "abc" from "abcdef".
                const int n = std::min(pos - begin, t.capacity - 1);
                if (n > 0) std::memcpy(buffer, in + begin, sizeof(char16_t) * n);
                buffer[n > 0 ? n : 0] = 0;
                ++stored;
            }
            break;
        }
        case 'x': {
            const TorvelScanTarget& t = take();
            uint32_t value = 0;
            // Reads from pos on without searching ahead as %d does; "1F" gives 1 * 16 + 15 = 31,
            // and beyond eight digits only the lowest 32 bits remain.
            while (pos < last && HexValue(in[pos]) >= 0)
                value = value * 16 + static_cast<uint32_t>(HexValue(in[pos++]));
            if (t.kind == TorvelScanTarget::KIND_INT) {
                *static_cast<int*>(t.p) = static_cast<int>(value);
                ++stored;
            } else if (t.kind == TorvelScanTarget::KIND_UINT) {
                *static_cast<unsigned*>(t.p) = value;
                ++stored;
            }
            break;
        }
        default: break; // nothing to convert, no argument taken
        }
        // With the input used up, remaining targets keep their old values; the returned count
        // tells the caller how many were set.
        if (pos >= last) return stored;
    }
}
