// Outside bytes through the string's readers: the file form, the UTF-8 decoder, and the
// decoded text used as scan input and as a format.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/runtime/TorvelFile.h"
#include "engine/runtime/TorvelString.h"

// Feeds one input through storage reading, UTF-8 decoding, encoding, scanning, formatting and
// editing. Broken length or round-trip promises trap, while the remaining calls only have to
// return. The scans run before the edits because the number they may store is printed at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly 1048576 bytes still pass; the bound also keeps the casts of size to int in range.
    if (size > 1 << 20) return 0;
    std::vector<uint8_t> bytes(data, data + size);

    if (size > 0) {
        CTorvelFile file;
        if (file.OpenMemory(bytes.data(), static_cast<int>(size), 1) == TE_OK) {
            CTorvelString stored;
            const int read = stored.ReadFromFile(file);
            if (read < 0 || read > static_cast<int>(size)) __builtin_trap();
        }
    }

    CTorvelString text;
    text.AssignUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(size));
    // A second copy with a zero at its end, since the length of -1 below gives the decoder no byte
    // count.
    std::vector<char> terminated(bytes.begin(), bytes.end());
    terminated.push_back(0);
    CTorvelString whole;
    whole.AssignUtf8(terminated.data(), -1);

    // What the encoder writes, the decoder reads back unit for unit.
    std::vector<char> utf8(static_cast<size_t>(text.ToUtf8(nullptr, 0)));
    if (text.ToUtf8(utf8.data(), static_cast<int>(utf8.size())) != static_cast<int>(utf8.size()))
        __builtin_trap();
    CTorvelString back;
    back.AssignUtf8(utf8.data(), -1);
    if (back.Compare(text) != 0) __builtin_trap();
    // Deliberately tiny, so longer texts exercise both encoders with too little room.
    char small[7];
    text.ToUtf8(small, sizeof small);
    text.ToNarrow(small, sizeof small);

    int i = 0, j = 0;
    float f = 0;
    unsigned x = 0;
    CTorvelString s1, s2;
    char16_t buffer[8];
    text.Scan(L"%d.%d %f", &i, &j, &f);
    text.Scan(L"%s:%d", &s1, &i);
    text.Scan(L"%s %s=%x", &s1, &s2, &x);
    text.Scan(L"CODE=%s", buffer);
    if (text.Length() > 0) {
        text.ScanUtf16(text.Data(), &i, &f, &s1, buffer, &x);
        CTorvelString formatted;
        formatted.FormatUtf16(text.Data(), 7, -3.25, s1, 0xABCDu, static_cast<const void*>(&i));
    }
    CTorvelString edited(whole);
    // The replacement contains the searched letter: "aa" must become "baba", and a search resuming
    // inside inserted text would never finish.
    edited.ReplaceAll(CTorvelString(L"a"), CTorvelString(L"ba"));
    // The second argument ranges from 0 to 209; f is still 0 if no scan stored a number.
    edited.SetFloat(f, static_cast<int>(size % 210));
    return 0;
}
