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

char16_t LowerUnit(char16_t u)
{
    if ((u >= 0x41 && u <= 0x5A) || (u >= 0xC0 && u <= 0xD6))
        return static_cast<char16_t>(u + 0x20);
    return u;
}

char16_t UpperUnit(char16_t u)
{
    if ((u >= 0x61 && u <= 0x7A) || (u >= 0xE0 && u <= 0xF6))
        return static_cast<char16_t>(u - 0x20);
    return u;
}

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
    char16_t scratch[160];
    int n = 0;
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
        frac = static_cast<uint64_t>(m) >> (90 - e);
    }

    char16_t digits[kMaxDecimals];
    const bool exactWhole = frac == 0;
    for (int k = 0; k < decimals; ++k) {
        frac *= 10;
        digits[k] = static_cast<char16_t>('0' + (frac >> 60));
        frac &= kOne - 1;
    }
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

uint64_t ArgMagnitudeBits(const TorvelFormatArg& arg)
{
    uint64_t v = static_cast<uint64_t>(arg.i);
    if (arg.bytes < 8) v &= (uint64_t(1) << (arg.bytes * 8)) - 1;
    return v;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lengths

int TorvelStrLen(const char* text)
{
    int n = 0;
    if (text)
        while (n < TE_STRING_MAX_LENGTH && text[n]) ++n;
    return n;
}

int TorvelStrLen16(const char16_t* text)
{
    int n = 0;
    if (text)
        while (n < TE_STRING_MAX_LENGTH && text[n]) ++n;
    return n;
}

int TorvelStrLen32(const wchar_t* text)
{
    int n = 0;
    if (text)
        while (n < TE_STRING_MAX_LENGTH && text[n]) ++n;
    return n;
}

// ---------------------------------------------------------------------------------------
// Construction and assignment

CTorvelString& CTorvelString::operator=(CTorvelString&& other) noexcept
{
    if (this != &other) {
        Free();
        m_data = other.m_data;
        m_count = other.m_count;
        other.m_data = nullptr;
        other.m_count = 0;
    }
    return *this;
}

void CTorvelString::Free()
{
    delete[] m_data;
    m_data = nullptr;
    m_count = 0;
}

bool CTorvelString::Take(char16_t* data, int count)
{
    delete[] m_data;
    m_data = data;
    m_count = data ? count : 0;
    return data != nullptr;
}

char16_t* CTorvelString::Allocate(int n)
{
    if (n <= 1) {
        Free();
        return nullptr;
    }
    char16_t* data = new (std::nothrow) char16_t[n]();
    Take(data, n);
    return m_data;
}

void CTorvelString::AssignUnits(const char16_t* units, int length)
{
    if (!units || length <= 0) {
        Free();
        return;
    }
    char16_t* data = new (std::nothrow) char16_t[length + 1];
    if (data) {
        std::memcpy(data, units, sizeof(char16_t) * length);
        data[length] = 0;
    }
    Take(data, length + 1);
}

namespace {
// Units of a zero-terminated text of any width, each cut to 16 bits; null when empty.
template <class Unit>
char16_t* CopyUnits(const Unit* text, int length)
{
    char16_t* data = length ? new (std::nothrow) char16_t[length + 1] : nullptr;
    if (data) {
        for (int k = 0; k < length; ++k)
            data[k] = static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(text[k]));
        data[length] = 0;
    }
    return data;
}
} // namespace

void CTorvelString::AssignWide(const wchar_t* text)
{
    const int length = TorvelStrLen32(text);
    Take(CopyUnits(text, length), length + 1);
}

void CTorvelString::AssignChars(const char* text)
{
    const int length = TorvelStrLen(text);
    Take(CopyUnits(text, length), length + 1);
}

void CTorvelString::AssignUtf16(const char16_t* text)
{
    if (text == m_data && text) return;
    AssignUnits(text, TorvelStrLen16(text));
}

CTorvelString& CTorvelString::Assign(const CTorvelString& other)
{
    if (&other != this) AssignUnits(other.m_data, other.Length());
    return *this;
}

void CTorvelString::InitSubstring(const CTorvelString& source, int start, int count)
{
    const int length = source.Length();
    if (start < 0) start = 0;
    if (start > length) start = length;
    if (count < 0 || count > length - start) count = length - start;
    // AssignUnits copies before it frees, so the source may be this string.
    AssignUnits(source.m_data ? source.m_data + start : nullptr, count);
}

void CTorvelString::AssignUtf8(const char* text, int byteLimit)
{
    if (!text || byteLimit == 0 || byteLimit < -1) {
        Free();
        return;
    }
    // Decoding ends at a zero byte, so nothing past it is read or needs room.
    const int limit = static_cast<int>(
        strnlen(text, byteLimit == -1 ? 0x7FFFFFFF : static_cast<size_t>(byteLimit)));
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    char16_t* units = new (std::nothrow) char16_t[static_cast<size_t>(limit) + 1];
    if (!units) {
        Free();
        return;
    }
    int n = 0;
    int pos = 0;
    while (pos < limit && bytes[pos]) {
        const unsigned b0 = bytes[pos];
        const int size = b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
        if (pos + size > limit) break;
        if (size >= 2 && !bytes[pos + 1]) break;
        if (size == 3 && !bytes[pos + 2]) break;
        unsigned unit;
        if (size == 3)
            unit = b0 * 4096 + bytes[pos + 1] * 64u + bytes[pos + 2] - 0x2080;
        else if (size == 2)
            unit = b0 * 64 + bytes[pos + 1] - 0x3080;
        else
            unit = b0 & 0x7F;
        // A group that decodes to 0 ends the text as a zero byte does.
        if ((unit & 0xFFFF) == 0) break;
        units[n++] = static_cast<char16_t>(unit & 0xFFFF);
        pos += size;
    }
    AssignUnits(units, n);
    delete[] units;
}

// ---------------------------------------------------------------------------------------
// Queries

int CTorvelString::Compare(const CTorvelString& other) const
{
    static const char16_t kNone[1] = {0};
    const char16_t* a = m_data && m_count > 0 ? m_data : kNone;
    const char16_t* b = other.m_data && other.m_count > 0 ? other.m_data : kNone;
    const int n = std::min(m_data ? m_count : 1, other.m_data ? other.m_count : 1);
    for (int k = 0; k < n; ++k)
        if (a[k] != b[k]) return a[k] > b[k] ? 1 : -1;
    return 0;
}

int CTorvelString::CompareNoCase(const CTorvelString& other) const
{
    static const char16_t kNone[1] = {0};
    const char16_t* a = m_data ? m_data : kNone;
    const char16_t* b = other.m_data ? other.m_data : kNone;
    const int n = std::min(m_data ? m_count : 1, other.m_data ? other.m_count : 1);
    for (int k = 0; k < n; ++k) {
        const char16_t x = LowerUnit(a[k]);
        const char16_t y = LowerUnit(b[k]);
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

int CTorvelString::Find(const CTorvelString& other, int start) const
{
    const int length = Length();
    const int otherLength = other.Length();
    if (length == 0 || otherLength == 0 || otherLength > length) return -1;
    if (start < 0) start = 0;
    if (start >= m_count) return -1;
    for (int i = start; i + otherLength <= length; ++i)
        if (std::memcmp(m_data + i, other.m_data, sizeof(char16_t) * otherLength) == 0) return i;
    return -1;
}

int CTorvelString::FindChar(char16_t unit, int start) const
{
    if (start < 0) start = 0;
    if (!m_data || start >= m_count) return -1;
    for (int i = start; i < m_count; ++i)
        if (m_data[i] == unit) return i;
    return -1;
}

int CTorvelString::FindCharReverse(char16_t unit, int start) const
{
    if (!m_data) return -1;
    if (start == -1) start = Length() - 1;
    if (start < 0 || start >= m_count) return -1;
    for (int i = start; i >= 0; --i)
        if (m_data[i] == unit) return i;
    return -1;
}

int CTorvelString::StartsWith(const CTorvelString& other) const
{
    const int n = other.Length();
    if (n == 0 || n > Length()) return 0;
    return std::memcmp(m_data, other.m_data, sizeof(char16_t) * n) == 0 ? 1 : 0;
}

int CTorvelString::EndsWith(const CTorvelString& other) const
{
    const int n = other.Length();
    if (n == 0 || n > Length()) return 0;
    return std::memcmp(m_data + Length() - n, other.m_data, sizeof(char16_t) * n) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Editing

void CTorvelString::SetAt(int index, char16_t unit)
{
    if (index >= 0 && index < Length()) m_data[index] = unit;
}

void CTorvelString::ToLower()
{
    for (int k = 0; k < Length(); ++k) m_data[k] = LowerUnit(m_data[k]);
}

void CTorvelString::ToUpper()
{
    for (int k = 0; k < Length(); ++k) m_data[k] = UpperUnit(m_data[k]);
}

void CTorvelString::Append(const CTorvelString& other)
{
    const int add = other.Length();
    if (add == 0) return;
    const int length = Length();
    char16_t* data = new (std::nothrow) char16_t[length + add + 1];
    if (data) {
        if (length) std::memcpy(data, m_data, sizeof(char16_t) * length);
        std::memcpy(data + length, other.m_data, sizeof(char16_t) * add);
        data[length + add] = 0;
    }
    Take(data, length + add + 1);
}

void CTorvelString::AppendChar(char16_t unit)
{
    const int length = Length();
    char16_t* data = new (std::nothrow) char16_t[length + 2];
    if (data) {
        if (length) std::memcpy(data, m_data, sizeof(char16_t) * length);
        data[length] = unit;
        data[length + 1] = 0;
    }
    Take(data, length + 2);
}

void CTorvelString::SetLength(int n)
{
    if (n <= 0) {
        Free();
        return;
    }
    char16_t* data = new (std::nothrow) char16_t[n + 1];
    if (data) {
        for (int k = 0; k < n; ++k) data[k] = 0x20;
        data[n] = 0;
        const int keep = std::min(n, Length());
        if (keep) std::memcpy(data, m_data, sizeof(char16_t) * keep);
    }
    Take(data, n + 1);
}

int CTorvelString::ReplaceFirst(const CTorvelString& find, const CTorvelString& replacement)
{
    const int i = Find(find, 0);
    if (i < 0) return -1;
    CTorvelString result(*this, 0, i);
    result.Append(replacement);
    result.Append(CTorvelString(*this, i + find.Length(), -1));
    *this = static_cast<CTorvelString&&>(result);
    return i;
}

int CTorvelString::ReplaceAll(const CTorvelString& find, const CTorvelString& replacement)
{
    if (find.Compare(replacement) == 0 || find.Length() == 0) return 0;
    int replaced = 0;
    if (replacement.Length() <= find.Length() && replacement.Find(find, 0) < 0) {
        // Every pass searches from the start, so text made by a replacement can match
        // again. The text never grows here; the bound stops a cycle of equal lengths.
        while (replaced < (1 << 20) && ReplaceFirst(find, replacement) >= 0) ++replaced;
        return replaced;
    }
    // A longer replacement searched again from the start can match forever or grow without
    // end ("a" to "aa", "ab" to "bbaa"): search on after each inserted replacement.
    int from = 0;
    for (int i = Find(find, from); i >= 0; i = Find(find, from)) {
        CTorvelString result(*this, 0, i);
        result.Append(replacement);
        result.Append(CTorvelString(*this, i + find.Length(), -1));
        *this = static_cast<CTorvelString&&>(result);
        from = i + replacement.Length();
        ++replaced;
    }
    return replaced;
}

// ---------------------------------------------------------------------------------------
// Numbers to text

void CTorvelString::SetInt(int value, int base)
{
    UnitBuilder out;
    const bool negative = value < 0;
    const uint32_t magnitude =
        negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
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
// Conversions out

int CTorvelString::ToUtf8(char* buffer, int bufferSize) const
{
    const int length = Length();
    if (!buffer) {
        int needed = 1;
        for (int k = 0; k < length; ++k) needed += m_data[k] < 0x80 ? 1 : m_data[k] < 0x800 ? 2 : 3;
        return needed;
    }
    if (bufferSize <= 0) return 0;
    int written = 0;
    for (int k = 0; k < length; ++k) {
        const unsigned u = m_data[k];
        const int size = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (written + size + 1 > bufferSize) break;
        if (size == 1) {
            buffer[written++] = static_cast<char>(u);
        } else if (size == 2) {
            buffer[written++] = static_cast<char>(0xC0 | (u >> 6));
            buffer[written++] = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            buffer[written++] = static_cast<char>(0xE0 | (u >> 12));
            buffer[written++] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            buffer[written++] = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    buffer[written++] = 0;
    return written;
}

int CTorvelString::ToNarrow(char* buffer, int bufferSize) const
{
    const int length = Length();
    if (!buffer) return length ? m_count : 0;
    if (bufferSize <= 0) return 0;
    const int n = std::min(length, bufferSize - 1);
    for (int k = 0; k < n; ++k) buffer[k] = static_cast<char>(m_data[k] & 0xFF);
    buffer[n] = 0;
    if (length == 0) return 0;
    return n == length ? m_count : n + 1;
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
    UnitBuilder out;
    int next = 0;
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
            if (*f && *f != '%') {
                stop = *f++;
                hasStop = true;
            }
            const int begin = pos;
            while (pos < last && !(hasStop && in[pos] == stop)) ++pos;
            if (t.kind == TorvelScanTarget::KIND_STRING) {
                CTorvelString* s = static_cast<CTorvelString*>(t.p);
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
        if (pos >= last) return stored;
    }
}
