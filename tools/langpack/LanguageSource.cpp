/*
 * Checks a language source in UTF-8 and converts it to the UTF-16 little-endian text of a pack.
 * Read() goes through it line by line, four header values in a fixed order and then the numbered
 * texts, and stops at the first broken rule. It keeps the placeholders of each text beside the
 * text itself, which is all that the comparison with a reference needs. The comparison and the
 * conversion work on what Read() stored, so they belong after a successful Read().
 */
#include "tools/langpack/LanguageSource.h"

#include <sstream>

namespace {

// A header value longer than this does not fit the reader's scan buffer.
constexpr size_t kMaxHeaderUnits = 4095;
// Used only to check the spelling; the pack receives the flags as the source wrote them.
const char* const kFlagNames[] = {"TE_TEXT_RIGHT", "TE_TEXT_RIGHT_TO_LEFT", "TE_BLT_CENTER_Y"};

// Decodes UTF-8 into code points; false at the first malformed or overlong sequence.
bool DecodeUtf8(const std::string& text, std::vector<unsigned>* out)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned cp = 0;
        size_t extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // The last byte of the sequence must still lie inside the text, which keeps the loop below
        // from reading past the end.
        if (i + extra >= text.size() && extra > 0) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest code point that needs each length; anything lower is overlong, as C0 80 for
        // 0. Surrogates are refused too, since UTF-16 reserves them for pairs.
        static const unsigned kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out->push_back(cp);
        i += extra + 1;
    }
    return true;
}

size_t Utf16Units(const std::string& utf8)
{
    std::vector<unsigned> cps;
    // The result can be ignored: Read() has decoded the whole source before, and its values are
    // cut only at ASCII bytes.
    DecodeUtf8(utf8, &cps);
    size_t n = 0;
    for (unsigned cp : cps) n += cp >= 0x10000 ? 2 : 1;
    return n;
}

bool Digits(const std::string& s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

bool CLanguageSource::Read(const std::string& utf8, std::string* error)
{
    // A failed Read() leaves the object partly filled, so it should not be used then.
    m_texts.clear();
    m_placeholders.clear();
    std::vector<unsigned> all;
    if (!DecodeUtf8(utf8, &all)) {
        *error = "the source is not UTF-8";
        return false;
    }
    static const char* const kKeys[] = {"NAME=", "CODE=", "FLAGS=", "SPECIAL_CHARS="};
    // In the same order as kKeys; header is the index into both and counts the lines found so far.
    std::string* const values[] = {&m_name, &m_code, &m_flags, &m_special};
    size_t header = 0;
    std::istringstream in(utf8);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& message) {
        *error = "line " + std::to_string(number) + ": " + message;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // Lines may end in LF or CR LF. A carriage return elsewhere is refused below, as the pack
        // ends its lines with CR LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.find('\r') != std::string::npos) return fail("a carriage return inside a line");
        if (header < 4) {
            const std::string key = kKeys[header];
            if (line.compare(0, key.size(), key) != 0) return fail("expected " + key);
            *values[header] = line.substr(key.size());
            if (Utf16Units(*values[header]) > kMaxHeaderUnits) return fail(key + " is too long");
            ++header;
            continue;
        }
        const size_t equals = line.find('=');
        // Only the first = separates, so a text may contain more of them. Without any, the key is
        // empty and Digits() refuses it.
        const std::string key = line.substr(0, equals == std::string::npos ? 0 : equals);
        // Leading zeros are refused, and six digits at most keep stoul within its range.
        if (!Digits(key) || (key.size() > 1 && key[0] == '0') || key.size() > 6)
            return fail("expected a text number and =");
        const size_t n = std::stoul(key);
        // Numbers run from 0 without gaps or repeats, so a text's number is also its index in
        // m_texts.
        if (n != m_texts.size())
            return fail("text " + key + " where " + std::to_string(m_texts.size()) + " comes next");
        const std::string text = line.substr(equals + 1);
        if (text.empty()) return fail("text " + key + " is empty");
        // Collects the placeholder letters in order: "%d of %s, 100%%" gives "ds".
        std::string found;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '%') continue;
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            if (next == 'd' || next == 's')
                found += next;
            else if (next != '%')
                return fail("text " + key + " holds a placeholder other than %d, %s or %%");
            // Steps over the character after the %, so "%%d" is a percent sign and a plain d. A %
            // at the end of the text has been refused above.
            ++i;
        }
        m_texts.push_back(text);
        m_placeholders.push_back(found);
    }
    if (header < 4) return fail("the header is incomplete");
    if (m_name.empty()) return fail("NAME is empty");
    if (m_code.empty()) return fail("CODE is empty");
    for (char c : m_code) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok) return fail("CODE holds a character other than a-z, 0-9 and -");
    }
    std::istringstream flags(m_flags);
    std::string flag;
    // Blanks around a name and empty parts are accepted, so FLAGS may be left empty.
    while (std::getline(flags, flag, '|')) {
        while (!flag.empty() && flag.front() == ' ') flag.erase(0, 1);
        while (!flag.empty() && flag.back() == ' ') flag.pop_back();
        if (flag.empty()) continue;
        bool known = false;
        for (const char* name : kFlagNames) known = known || flag == name;
        if (!known) return fail("unknown flag " + flag);
    }
    if (!Digits(m_special)) return fail("SPECIAL_CHARS is not a number");
    if (m_texts.empty()) return fail("no texts");
    return true;
}

bool CLanguageSource::MatchPlaceholders(const CLanguageSource& reference, std::string* error) const
{
    if (reference.m_texts.size() != m_texts.size()) {
        *error = "the source holds " + std::to_string(m_texts.size()) + " texts, the reference " +
                 std::to_string(reference.m_texts.size());
        return false;
    }
    for (size_t n = 0; n < m_texts.size(); ++n) {
        // Kind and order both count: "ds" does not match "sd". %% is not recorded and may differ.
        if (m_placeholders[n] != reference.m_placeholders[n]) {
            *error = "text " + std::to_string(n) + " has other placeholders than the reference";
            return false;
        }
    }
    return true;
}

std::string CLanguageSource::ToPackText() const
{
    // Rebuilt from the stored values, so comments and blank lines of the source do not reach the
    // pack.
    std::string lines = "NAME=" + m_name + "\r\nCODE=" + m_code + "\r\nFLAGS=" + m_flags +
                        "\r\nSPECIAL_CHARS=" + m_special + "\r\n";
    for (size_t n = 0; n < m_texts.size(); ++n)
        lines += std::to_string(n) + "=" + m_texts[n] + "\r\n";
    std::vector<unsigned> cps;
    DecodeUtf8(lines, &cps);
    std::string out;
    auto unit = [&out](unsigned u) {
        // Low byte first; no byte order mark is written.
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>((u >> 8) & 0xFF);
    };
    for (unsigned cp : cps) {
        if (cp >= 0x10000) {
            // Above 0xFFFF a pair is needed: 0x1F600 becomes 0xF600, whose upper bits give 0xD83D
            // and whose lower ten give 0xDE00.
            cp -= 0x10000;
            unit(0xD800 | (cp >> 10));
            unit(0xDC00 | (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}
