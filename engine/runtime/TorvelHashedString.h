#pragma once
// A string with a 32-bit hash of its code units: the key of name-keyed tables, ordered by
// the hash as an unsigned number and then by CTorvelString::Compare, so not alphabetically.
#include <cstdint>

#include "engine/runtime/TorvelSortedArray.h"
#include "engine/runtime/TorvelString.h"

uint32_t TorvelHashBytes(const void* bytes, unsigned length);

class CTorvelHashedString {
public:
    CTorvelHashedString() { InitEmpty(); }
    CTorvelHashedString(const CTorvelString& text) : m_text(text), m_hash(text.Hash()) {}
    CTorvelHashedString(const wchar_t* text) : CTorvelHashedString(CTorvelString(text)) {}
    CTorvelHashedString(const CTorvelHashedString& other) = default;
    CTorvelHashedString& operator=(const CTorvelHashedString& other) = default;

    void InitEmpty()
    {
        m_text.Clear();
        m_hash = CTorvelString().Hash();
    }
    void InitCopy(const CTorvelHashedString& other) { *this = other; }
    CTorvelHashedString& Assign(const CTorvelHashedString& other) { return *this = other; }
    uint32_t GetHash() const { return m_hash; }
    CTorvelString GetText() const { return m_text; }
    const CTorvelString& Text() const { return m_text; }

    // Hash first, then text.
    int Compare(const CTorvelHashedString& other) const
    {
        if (m_hash != other.m_hash) return m_hash < other.m_hash ? -1 : 1;
        return m_text.Compare(other.m_text);
    }
    bool operator==(const CTorvelHashedString& other) const { return Compare(other) == 0; }

private:
    CTorvelString m_text;
    uint32_t m_hash = 0;
};

template <>
struct TorvelKeyOrder<CTorvelHashedString> {
    static bool Less(const CTorvelHashedString& a, const CTorvelHashedString& b)
    {
        return a.Compare(b) < 0;
    }
};
