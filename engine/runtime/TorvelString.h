#pragma once
// The text value of every interface: 16-bit code units with a terminating zero, owning an
// exactly sized buffer, copied by value.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/runtime/TorvelTypes.h"

class CTorvelFile;
class CTorvelString;

// Text taken from a zero-terminated buffer is counted up to this many characters.
constexpr int TE_STRING_MAX_LENGTH = 511999;

int TorvelStrLen(const char* text);
int TorvelStrLen16(const char16_t* text);
int TorvelStrLen32(const wchar_t* text);

// One argument of the formatter. Arguments keep their own type and width, so "%x" of a
// pointer prints the whole address and a missing argument prints nothing.
struct TorvelFormatArg {
    enum Kind : uint8_t { KIND_NONE, KIND_INT, KIND_FLOAT, KIND_TEXT };
    Kind kind = KIND_NONE;
    bool isSigned = false;
    uint8_t bytes = 0;
    int64_t i = 0;
    double f = 0.0;
    const char16_t* s = nullptr;

    TorvelFormatArg() = default;
    template <class T>
    requires(std::is_integral_v<T> || std::is_enum_v<T>) TorvelFormatArg(T v)
        : kind(KIND_INT), isSigned(std::is_signed_v<T> || std::is_enum_v<T>), bytes(sizeof(T)),
          i(static_cast<int64_t>(v))
    {}
    template <class T>
    requires std::is_floating_point_v<T> TorvelFormatArg(T v)
        : kind(KIND_FLOAT), f(static_cast<double>(v))
    {}
    TorvelFormatArg(const char16_t* text) : kind(KIND_TEXT), s(text) {}
    TorvelFormatArg(char16_t* text) : kind(KIND_TEXT), s(text) {}
    TorvelFormatArg(std::nullptr_t) : kind(KIND_TEXT) {}
    TorvelFormatArg(const CTorvelString& text);
    TorvelFormatArg(const CTorvelString* text);
    TorvelFormatArg(CTorvelString* text);
    template <class T>
    TorvelFormatArg(T* p)
        : kind(KIND_INT), bytes(sizeof(void*)),
          i(static_cast<int64_t>(reinterpret_cast<uintptr_t>(p)))
    {
        static_assert(!std::is_same_v<std::remove_cv_t<T>, char> &&
                          !std::is_same_v<std::remove_cv_t<T>, wchar_t>,
                      "%s takes 16-bit text: pass a CTorvelString or its Data()");
    }
};

// One destination of the parser. Text goes into a CTorvelString or into a char16_t array
// whose size the parser knows; an unbounded raw buffer is refused at compile time.
struct TorvelScanTarget {
    enum Kind : uint8_t { KIND_NONE, KIND_INT, KIND_UINT, KIND_FLOAT, KIND_STRING, KIND_BUFFER };
    Kind kind = KIND_NONE;
    void* p = nullptr;
    int capacity = 0;

    TorvelScanTarget() = default;
    TorvelScanTarget(std::nullptr_t) {}
    TorvelScanTarget(int* v) : kind(v ? KIND_INT : KIND_NONE), p(v) {}
    TorvelScanTarget(unsigned* v) : kind(v ? KIND_UINT : KIND_NONE), p(v) {}
    TorvelScanTarget(float* v) : kind(v ? KIND_FLOAT : KIND_NONE), p(v) {}
    TorvelScanTarget(CTorvelString* v) : kind(v ? KIND_STRING : KIND_NONE), p(v) {}
    template <std::size_t N>
    TorvelScanTarget(char16_t (&buffer)[N])
        : kind(KIND_BUFFER), p(buffer), capacity(static_cast<int>(N))
    {}
    template <class P>
    requires std::same_as < std::remove_cvref_t<P>,
    char16_t* > TorvelScanTarget(P&&) = delete; // the buffer's size would be unknown
};

class CTorvelString {
public:
    // Construction, assignment and release (a null source always gives the empty string).
    CTorvelString() = default;
    CTorvelString(const wchar_t* text) { AssignWide(text); }
    CTorvelString(const char* text) { AssignChars(text); }
    CTorvelString(const char16_t* text) { AssignUtf16(text); }
    CTorvelString(const CTorvelString& other) { Assign(other); }
    CTorvelString(CTorvelString&& other) noexcept : m_data(other.m_data), m_count(other.m_count)
    {
        other.m_data = nullptr;
        other.m_count = 0;
    }
    CTorvelString(const CTorvelString& source, int start, int count)
    {
        InitSubstring(source, start, count);
    }
    ~CTorvelString() { Free(); }

    CTorvelString& operator=(const CTorvelString& other) { return Assign(other); }
    CTorvelString& operator=(CTorvelString&& other) noexcept;
    CTorvelString& operator=(const wchar_t* text)
    {
        AssignWide(text);
        return *this;
    }
    bool operator==(const CTorvelString& other) const { return Compare(other) == 0; }

    static CTorvelString* CreateEmpty() { return new CTorvelString; }
    void InitEmpty() { Free(); }
    void InitFromWide(const wchar_t* text) { AssignWide(text); }
    void InitFromChars(const char* text) { AssignChars(text); }
    void InitFromUtf16(const char16_t* text) { AssignUtf16(text); }
    void InitCopy(const CTorvelString& other) { Assign(other); }
    // Start and count are clamped to the source; count -1 takes the rest.
    void InitSubstring(const CTorvelString& source, int start, int count);

    void AssignWide(const wchar_t* text);
    void AssignChars(const char* text);
    void AssignUtf16(const char16_t* text);
    // byteLimit -1 reads to the zero byte; a group cut by the limit or the zero is dropped.
    void AssignUtf8(const char* text, int byteLimit = -1);
    void Copy(const CTorvelString& other) { Assign(other); }
    CTorvelString& Assign(const CTorvelString& other);
    // A buffer of n units, the last one 0 and the others 0 as well; null when n <= 1.
    char16_t* Allocate(int n);
    void Free();
    void Clear() { Free(); }

    // Queries.
    char16_t* Data() { return m_data; }
    const char16_t* Data() const { return m_data; }
    int Length() const { return m_count > 1 ? m_count - 1 : 0; }
    bool IsEmpty() const { return Length() == 0; }
    int Compare(const CTorvelString& other) const;
    int CompareNoCase(const CTorvelString& other) const;
    int StartsWith(const CTorvelString& other) const;
    int EndsWith(const CTorvelString& other) const;
    int Find(const CTorvelString& other, int start = 0) const;
    int FindChar(char16_t unit, int start = 0) const;
    int FindCharReverse(char16_t unit, int start = -1) const;
    uint32_t Hash() const;

    // Editing, in place.
    void SetAt(int index, char16_t unit);
    void ToLower();
    void ToUpper();
    void Append(const CTorvelString& other);
    void AppendChar(char16_t unit);
    void SetLength(int n);
    int ReplaceFirst(const CTorvelString& find, const CTorvelString& replacement);
    int ReplaceAll(const CTorvelString& find, const CTorvelString& replacement);

    // Numbers to text; each replaces the whole string. Bases below 2 are taken as 10.
    void SetInt(int value, int base = 10);
    void SetUInt(unsigned value, unsigned base = 10);
    // Fixed-point text rounded to the nearest last digit; an exact integer writes a single
    // "0" decimal.
    void SetFloat(float value, int decimals);

    // Conversions out. Both write at most bufferSize bytes, the terminating zero included,
    // and never split a character; with a null buffer they only measure.
    // ToUtf8 returns the bytes written (or needed) including the terminator.
    int ToUtf8(char* buffer, int bufferSize) const;
    // ToNarrow returns the count with the terminator (0 for an empty string), or the bytes
    // written when the buffer was too small.
    int ToNarrow(char* buffer, int bufferSize) const;

    // The formatter: %d %u %x %X %f %s %S %%, with "0" fill, width, ".N" precision and an
    // "l" that is accepted and ignored (arguments carry their own width).
    template <class... A>
    void Format(const wchar_t* format, const A&... args)
    {
        if (!format || !*format) return;
        CTorvelString narrowed(format);
        const TorvelFormatArg list[] = {TorvelFormatArg(args)..., TorvelFormatArg()};
        FormatArgs(narrowed.Data(), list, static_cast<int>(sizeof...(A)));
    }
    template <class... A>
    void FormatUtf16(const char16_t* format, const A&... args)
    {
        if (!format) return;
        const TorvelFormatArg list[] = {TorvelFormatArg(args)..., TorvelFormatArg()};
        FormatArgs(format, list, static_cast<int>(sizeof...(A)));
    }
    void FormatArgs(const char16_t* format, const TorvelFormatArg* args, int argCount);

    // The parser: returns the number of values stored. %d and %x take int or unsigned
    // pointers, %f a float pointer, %s a CTorvelString pointer or a char16_t array. A
    // number takes one decimal separator ("." or ","), and none that the format names as
    // the text after it, so "aspect(%f,%f)" reads two numbers.
    template <class... A>
    int Scan(const wchar_t* format, A&&... args) const
    {
        if (!format || !*format) return 0;
        CTorvelString narrowed(format);
        const TorvelScanTarget list[] = {TorvelScanTarget(args)..., TorvelScanTarget()};
        return ScanArgs(narrowed.Data(), list, static_cast<int>(sizeof...(A)));
    }
    template <class... A>
    int ScanUtf16(const char16_t* format, A&&... args) const
    {
        if (!format) return 0;
        const TorvelScanTarget list[] = {TorvelScanTarget(args)..., TorvelScanTarget()};
        return ScanArgs(format, list, static_cast<int>(sizeof...(A)));
    }
    int ScanArgs(const char16_t* format, const TorvelScanTarget* targets, int targetCount) const;

    // File form: a little-endian 32-bit character count, then the units. Both return the
    // bytes the file reported; a read that is too long or cut short leaves the string empty.
    int WriteToFile(CTorvelFile& file) const;
    int ReadFromFile(CTorvelFile& file);

    // Replaces the string by the lowercase hexadecimal MD5 of its 8-bit form.
    void HashMD5();

    // Path utilities, defined with the file stream.
    int FileExists() const;
    [[nodiscard]] int ClearFile() const;

private:
    bool Take(char16_t* data, int count);
    void AssignUnits(const char16_t* units, int length);

    char16_t* m_data = nullptr;
    int m_count = 0;
};

inline TorvelFormatArg::TorvelFormatArg(const CTorvelString& text) : kind(KIND_TEXT), s(text.Data())
{}
inline TorvelFormatArg::TorvelFormatArg(const CTorvelString* text)
    : kind(KIND_TEXT), s(text ? text->Data() : nullptr)
{}
inline TorvelFormatArg::TorvelFormatArg(CTorvelString* text)
    : kind(KIND_TEXT), s(text ? text->Data() : nullptr)
{}

// Formats its arguments and discards the text; it writes nothing anywhere.
template <class A1, class A2, class A3, class... A>
void TorvelTrace(const A1&, const A2&, const A3&, const char* format, const A&... args)
{
    CTorvelString text(format);
    if (!text.Data()) return;
    const TorvelFormatArg list[] = {TorvelFormatArg(args)..., TorvelFormatArg()};
    CTorvelString out;
    out.FormatArgs(text.Data(), list, static_cast<int>(sizeof...(A)));
}
