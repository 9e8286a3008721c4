// A language pack's text (UTF-16LE): its header, its numbered table and every text used as
// a format with arguments of both kinds.
#include "platform/application/QuorLanguage.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char16_t> units(size / 2 + 1, 0);
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t u = (char16_t)(data[i] | (data[i + 1] << 8));
        units[i / 2] = u ? u : u' ';
    }
    CTorvelString text;
    text.AssignUtf16(units.data());
    CQuorLanguage::Pack pack;
    (void)CQuorLanguage::ParseHeader(text, pack); // the input decides; only a crash is a finding
    CTorvelStringArray table;
    CQuorLanguage::ParseTable(text, table);
    for (int i = 0; i < table.Count() && i < 64; ++i)
        CQuorLanguage::FormatText(table.At(i), {CQuorLanguage::Arg(7), CQuorLanguage::Arg("x")});
    return 0;
}
