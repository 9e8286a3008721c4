#pragma once
// The UTF-8 source of a language pack: a header of four lines (NAME=, CODE=, FLAGS=,
// SPECIAL_CHARS=) and then the texts "0=..", "1=.." numbered from 0 without gaps. Blank
// lines and lines starting with # are skipped. Read checks every rule the pack's reader
// relies on and refuses the first line that breaks one.
#include <string>
#include <vector>

class CLanguageSource {
public:
    // False with "line N: message" for a source that would make a bad pack.
    bool Read(const std::string& utf8, std::string* error);
    // Per number, the placeholders (%d, %s) must be those of the reference, in order, and
    // both must hold the same numbers.
    bool MatchPlaceholders(const CLanguageSource& reference, std::string* error) const;
    // The pack's text: UTF-16 little-endian, every line ended by CR LF.
    std::string ToPackText() const;

    const std::string& Name() const { return m_name; }
    const std::string& Code() const { return m_code; }
    const std::vector<std::string>& Texts() const { return m_texts; }
    // The placeholders of text n in order, as "ds" for "%d .. %s".
    const std::string& Placeholders(size_t n) const { return m_placeholders[n]; }

private:
    std::string m_name, m_code, m_flags, m_special;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_placeholders;
};
