/*
 * Stores text as 16-bit units in one owned block. m_count includes the terminating zero, and an
 * empty string is normally a null block with count 0. Operations that change the length build a
 * new block first and pass it to Take, which frees the old one, so their source may be the
 * string's own text. If the allocation fails, the string ends up empty instead of keeping its old
 * text. Searching and comparing work unit by unit, without regard to surrogate pairs.
 */
#include "engine/runtime/TorvelString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Covers A to Z and the units 0xC0 to 0xD6, whose lower-case forms lie 0x20 higher: 0xC4 becomes
// 0xE4. All other units come back unchanged.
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

} // namespace

// ---------------------------------------------------------------------------------------
// Lengths

int TorvelStrLen(const char* text)
{
    // Null counts as empty. The scan stops at TE_STRING_MAX_LENGTH, so the assignments that
    // measure with it cut longer text there.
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
    // Without this test a self-move would free the text and then take the null pointer back.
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

// Takes ownership of data, which must not be the current block, as that is deleted first. Null
// data sets the count to 0 whatever count says, so callers pass the planned size without checking
// their allocation.
bool CTorvelString::Take(char16_t* data, int count)
{
    delete[] m_data;
    m_data = data;
    m_count = data ? count : 0;
    return data != nullptr;
}

// n includes the terminator, so the caller fills at most n - 1 units of the zeroed block. The old
// text is lost. Null means either a failed allocation or n <= 1, which leaves room for no text.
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
        // Going through the unsigned type stops a signed char from being sign-extended: byte 0xE9
        // becomes 0x00E9, not 0xFFE9. A wide 0x1F600 is cut to 0xF600.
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
    // Out-of-range requests are clamped, and a negative count means the rest of the text. With
    // length 5, start 3 and count 9 give the last 2 units; a start past the end gives an empty
    // string.
    const int length = source.Length();
    if (start < 0) start = 0;
    if (start > length) start = length;
    if (count < 0 || count > length - start) count = length - start;
    // AssignUnits copies before it frees, so the source may be this string.
    AssignUnits(source.m_data ? source.m_data + start : nullptr, count);
}

void CTorvelString::AssignUtf8(const char* text, int byteLimit)
{
    // A limit of -1 reads up to the zero byte; 0 or anything lower than -1 yields an empty string.
    if (!text || byteLimit == 0 || byteLimit < -1) {
        Free();
        return;
    }
    // Decoding ends at a zero byte, so nothing past it is read or needs room.
    const int limit = static_cast<int>(
        strnlen(text, byteLimit == -1 ? 0x7FFFFFFF : static_cast<size_t>(byteLimit)));
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // Each group of one to three bytes yields one unit, so one unit per input byte is always
    // enough.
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
        // A group cut off by the limit is dropped whole: "a" followed by C3 A9 with a limit of 2
        // gives just "a".
        if (pos + size > limit) break;
        if (size >= 2 && !bytes[pos + 1]) break;
        if (size == 3 && !bytes[pos + 2]) break;
        // The subtracted constants remove the marker bits of the UTF-8 bytes. C3 A9 gives 195 * 64
        // + 169 - 0x3080 = 0xE9. For three bytes the lead byte's marker lies above bit 15 and goes
        // with the 0xFFFF mask, so E2 82 AC gives 0x20AC.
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
    // A single zero stands in for a missing block, so two empty strings are equal and an empty one
    // sorts before any text.
    static const char16_t kNone[1] = {0};
    const char16_t* a = m_data && m_count > 0 ? m_data : kNone;
    const char16_t* b = other.m_data && other.m_count > 0 ? other.m_data : kNone;
    // The counts include the terminator, which settles prefixes: for "ab" and "abc" n is 3, and at
    // index 2 the zero is less than 'c', giving -1.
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
        // Folding to lower case affects the order too: 'Z' sorts after '_' here (0x7A against
        // 0x5F) but before it in Compare.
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
    // An empty search text is never found, not even at 0; ReplaceFirst and ReplaceAll therefore
    // never match one.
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
    // The range includes the terminator, so searching "ab" for 0 returns 2.
    for (int i = start; i < m_count; ++i)
        if (m_data[i] == unit) return i;
    return -1;
}

int CTorvelString::FindCharReverse(char16_t unit, int start) const
{
    if (!m_data) return -1;
    // -1 starts at the last unit before the terminator. An empty string is left with -1 and fails
    // the next test.
    if (start == -1) start = Length() - 1;
    if (start < 0 || start >= m_count) return -1;
    for (int i = start; i >= 0; --i)
        if (m_data[i] == unit) return i;
    return -1;
}

int CTorvelString::StartsWith(const CTorvelString& other) const
{
    // An empty prefix answers 0. The length test also guarantees that both blocks exist before
    // memcmp reads them.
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
    // The terminator's index is outside the accepted range, so it cannot be overwritten; other bad
    // indices are ignored.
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
        // Both parts are copied before Take frees the old block, so a string can be appended to
        // itself: "ab" needs 2 + 2 + 1 units.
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

// Cuts the text or pads it with spaces: "abc" becomes "ab" for 2, and gains two spaces for 5.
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
    // The result is put together from the part before the match, the replacement and the rest, and
    // moved in last, so find and replacement stay readable even when one of them is this string.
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
    // Replacing "aa" with "a" in "aaaa" takes this branch and leaves "a" after 3 replacements,
    // since each result is searched again.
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
        // Skips the inserted text. Replacing "a" with "ab" in "aa" gives "aba", goes on from 2 and
        // ends with "abab" after 2 replacements.
        from = i + replacement.Length();
        ++replaced;
    }
    return replaced;
}

// ---------------------------------------------------------------------------------------
// Conversions out

int CTorvelString::ToUtf8(char* buffer, int bufferSize) const
{
    const int length = Length();
    // Without a buffer only the size needed is returned, terminator included, so a caller can
    // measure first and convert in a second call.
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
        // The extra 1 reserves room for the terminator, and a unit that does not fit is left out
        // whole. For 'a' and 0xE9 in 3 bytes, 1 + 2 + 1 exceeds 3, so only "a" is written and 2
        // returned.
        if (written + size + 1 > bufferSize) break;
        if (size == 1) {
            buffer[written++] = static_cast<char>(u);
        } else if (size == 2) {
            buffer[written++] = static_cast<char>(0xC0 | (u >> 6));
            buffer[written++] = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // Each half of a surrogate pair is written as its own three-byte group, a form that
            // AssignUtf8 reads back to the same units.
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
    // Only the low byte is kept, so units below 0x100 survive while 0x20AC becomes 0xAC.
    for (int k = 0; k < n; ++k) buffer[k] = static_cast<char>(m_data[k] & 0xFF);
    buffer[n] = 0;
    // An empty string returns 0 although the terminator was written, whereas ToUtf8 returns 1 for
    // it.
    if (length == 0) return 0;
    return n == length ? m_count : n + 1;
}
