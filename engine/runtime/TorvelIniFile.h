#pragma once
// Settings from ini text: [sections], key=number and key="text" lines, ';' and "//"
// comment lines, CR, LF or CR LF line ends. A stream with a line reader and lookups on top;
// nothing is ever written back.
#include "engine/runtime/TorvelFile.h"
#include "engine/runtime/TorvelString.h"

// Bytes the line reader looks at for one line.
constexpr int TE_INI_LINE_MAX = 1500;

class CTorvelIniFile : public CTorvelFile {
public:
    CTorvelIniFile() = default;
    ~CTorvelIniFile() override = default;

    static CTorvelIniFile* Create();

    // An empty section continues from the section found last (or the start of the text).
    int GetInt(const CTorvelString& section, const CTorvelString& key, int defaultValue);
    float GetFloat(const CTorvelString& section, const CTorvelString& key, float defaultValue);
    CTorvelString* GetString(CTorvelString* out, const CTorvelString& section,
                             const CTorvelString& key, const CTorvelString& defaultValue);

    // The first header line holding the name (and a ']'); 1 found, 0 not.
    int FindSection(const CTorvelString& section);
    // 1 when a line was read, 0 at the end of the text.
    int ReadLine(CTorvelString* line);

    // Searches run from the section position to the next section header. A key matches a
    // line that begins with it, followed by blanks and '='.
    int FindIntInSection(const CTorvelString& key, int* value);
    int FindFloatInSection(const CTorvelString& key, float* value);
    int FindStringInSection(const CTorvelString& key, CTorvelString* value);

private:
    // Seeks to where the section's keys start; false when a named section is missing.
    bool EnterSection(const CTorvelString& section);
    // Reads on to the next line of the section holding the key; the index just after its
    // '=' in the line, or -1 when the section ends first.
    int FindKeyLine(const CTorvelString& key);

    int32_t m_sectionPosition = 0;
    CTorvelString m_line;
};
