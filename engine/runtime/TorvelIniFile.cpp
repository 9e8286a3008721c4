/*
 * Looks up settings by scanning the text afresh for each request; no table of keys is built. A
 * getter enters the section, which places the stream at its first key, and a finder then reads
 * lines until the key or the next header turns up. The current line is shared through m_line, and
 * m_sectionPosition remembers the section found last, so calls depend on the ones before them.
 */
#include "engine/runtime/TorvelIniFile.h"

#include <new>

namespace {

bool IsBlank(char16_t c) { return c == ' ' || c == '\t'; }

bool IsComment(const CTorvelString& line)
{
    const char16_t* d = line.Data();
    const int n = line.Length();
    // The marks count only at the very start of a line; an indented one is not seen as a comment.
    return n >= 1 && (d[0] == ';' || (n >= 2 && d[0] == '/' && d[1] == '/'));
}

bool IsSectionHeader(const CTorvelString& line)
{
    return line.Length() > 0 && line.Data()[0] == '[';
}

// Index just after the '=' when the line is "key", blanks, '='; else -1.
int MatchKey(const CTorvelString& line, const CTorvelString& key)
{
    const int n = line.Length();
    const int k = key.Length();
    // A line no longer than the key has no room for the '='.
    if (k == 0 || n <= k) return -1;
    const char16_t* d = line.Data();
    const char16_t* kd = key.Data();
    for (int i = 0; i < k; ++i)
        if (d[i] != kd[i]) return -1;
    int i = k;
    while (i < n && IsBlank(d[i])) ++i;
    // For key "Size", the line "Size = 3" has its '=' at 5 and gives 6, while "SizeX=3" stops at
    // the X and gives -1.
    return (i < n && d[i] == '=') ? i + 1 : -1;
}

} // namespace

CTorvelIniFile* CTorvelIniFile::Create() { return new (std::nothrow) CTorvelIniFile; }

int CTorvelIniFile::ReadLine(CTorvelString* line)
{
    char bytes[TE_INI_LINE_MAX + 1];
    m_line.Clear();
    if (line) line->Clear();
    const int start = Tell();
    const int got = Read(bytes, TE_INI_LINE_MAX);
    if (got <= 0) {
        Seek(start, 0);
        return 0;
    }
    int end = 0;
    while (end < got && bytes[end] != '\r' && bytes[end] != '\n' && bytes[end] != '\0') ++end;
    // A run of line breaks is skipped as one, so blank lines after a line are not reported. A zero
    // byte ends a line by itself. With no end mark in the bytes read, the rest of a long line
    // comes back as the next line.
    int next = end;
    if (next < got) {
        if (bytes[next] == '\0') {
            ++next;
        } else {
            while (next < got && (bytes[next] == '\r' || bytes[next] == '\n')) ++next;
        }
    }
    bytes[end] = '\0';
    m_line.AssignChars(bytes);
    if (line) line->Assign(m_line);
    // The read usually took more than one line, so the stream goes back to where the next one
    // starts: for "ab", CR, LF, "cd" that is start + 4.
    Seek(start + next, 0);
    return 1;
}

int CTorvelIniFile::FindSection(const CTorvelString& section)
{
    if (section.IsEmpty()) return 0;
    Seek(0, 0);
    while (ReadLine(nullptr)) {
        // The name may sit anywhere in the header, so "Sound" also matches "[SoundFX]" if that
        // comes first. When nothing matches, m_sectionPosition keeps its old value.
        if (IsSectionHeader(m_line) && m_line.Find(section) >= 0 && m_line.FindChar(']') >= 0) {
            m_sectionPosition = Tell();
            return 1;
        }
    }
    return 0;
}

bool CTorvelIniFile::EnterSection(const CTorvelString& section)
{
    if (section.IsEmpty()) {
        // Going back to the section start lets keys be asked for in any order.
        Seek(m_sectionPosition, 0);
        return true;
    }
    return FindSection(section) == 1;
}

int CTorvelIniFile::FindKeyLine(const CTorvelString& key)
{
    if (key.IsEmpty()) return -1;
    while (ReadLine(nullptr)) {
        if (IsComment(m_line)) continue;
        if (IsSectionHeader(m_line)) return -1;
        const int at = MatchKey(m_line, key);
        // m_line still holds the matching line, which the callers cut their value from using this
        // index.
        if (at >= 0) return at;
    }
    return -1;
}

int CTorvelIniFile::FindIntInSection(const CTorvelString& key, int* value)
{
    const int at = FindKeyLine(key);
    if (at < 0 || !value) return 0;
    CTorvelString rest(m_line, at, -1);
    return rest.Scan(L"%d", value) == 1 ? 1 : 0;
}

int CTorvelIniFile::FindFloatInSection(const CTorvelString& key, float* value)
{
    const int at = FindKeyLine(key);
    if (at < 0 || !value) return 0;
    CTorvelString rest(m_line, at, -1);
    return rest.Scan(L"%f", value) == 1 ? 1 : 0;
}

int CTorvelIniFile::FindStringInSection(const CTorvelString& key, CTorvelString* value)
{
    const int at = FindKeyLine(key);
    if (at < 0) return 0;
    // A key line without a quoted value ends the search.
    const int open = m_line.FindChar('"', at);
    if (open < 0) return 0;
    int close = m_line.FindChar('"', open + 1);
    // Without a closing quote the value runs to the end of the line.
    if (close < 0) close = m_line.Length();
    if (value) *value = CTorvelString(m_line, open + 1, close - open - 1);
    return 1;
}

int CTorvelIniFile::GetInt(const CTorvelString& section, const CTorvelString& key, int defaultValue)
{
    int value = defaultValue;
    if (EnterSection(section)) FindIntInSection(key, &value);
    return value;
}

float CTorvelIniFile::GetFloat(const CTorvelString& section, const CTorvelString& key,
                               float defaultValue)
{
    float value = defaultValue;
    if (EnterSection(section)) FindFloatInSection(key, &value);
    return value;
}

CTorvelString* CTorvelIniFile::GetString(CTorvelString* out, const CTorvelString& section,
                                         const CTorvelString& key,
                                         const CTorvelString& defaultValue)
{
    if (!out) return out;
    // The lookup fills a local string, so out is not changed until the search is over.
    CTorvelString value;
    if (EnterSection(section) && FindStringInSection(key, &value))
        *out = value;
    else
        *out = defaultValue;
    return out;
}
