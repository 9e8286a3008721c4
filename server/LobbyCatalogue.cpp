// The catalogue's reader: sections "[shop]", "[texts]", "[group ID]", "[item ID]",
// "[advert ID]", "[link ID]", "[achievement ID]" and "[data ID]", each followed by
// "key = value" lines; "#" starts a comment line.
#include "server/LobbyCatalogue.h"

#include "engine/runtime/TorvelTypes.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// These limits fit in a 32-bit int, so Number and Header can narrow a checked long without loss.
constexpr long kMaxId = 999999999;
constexpr long kMaxAmount = 1000000000;
constexpr long kMaxMs = 3600000;

// kNone stands for the time before the first header, when "key = value" lines are refused, and for
// a header whose kind matched nothing.
enum class Section { kNone, kShop, kTexts, kGroup, kItem, kAdvert, kLink, kAchievement, kData };

using Catalogue = CLobbyCatalogue;

// Takes off blanks and tabs at both ends and keeps those inside. Text of nothing else becomes
// empty.
std::string Trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Whole UTF-8 sequences of characters a text widget can show: no control characters, no
// overlong forms, no surrogates.
bool IsPrintableUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            ++i;
            continue;
        }
        // `extra` is the number of continuation bytes and `code` collects the payload bits, six
        // from each of them. E2 82 AC starts with 0x2, becomes 0x82 and ends as 0x20AC.
        int extra = 0;
        unsigned long code = 0;
        if ((c & 0xe0) == 0xc0) {
            extra = 1;
            code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The lead byte and all its continuation bytes must be present: with two expected, at
        // least three bytes must be left. Without this test the loop below would read past the
        // end.
        if (s.size() - i <= static_cast<size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d & 0xc0) != 0x80) return false;
            code = (code << 6) | (d & 0x3f);
        }
        // The smallest code each length may carry, indexed by `extra`; a smaller one is an
        // overlong form. C0 AF decodes to 0x2F, below 0x80, and is refused. Index 0 is not
        // reached, as single bytes are handled above.
        const unsigned long least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Takes decimal digits with an optional minus and nothing else: no plus sign, blank or empty text.
// *out is written only on success. Eleven characters are enough for "-1000000000".
bool ParseLong(const std::string& text, long low, long high, long* out)
{
    if (text.empty() || text.size() > 11) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    // A minus without digits would otherwise be read as 0.
    if (i == text.size()) return false;
    long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    if (text[0] == '-') value = -value;
    if (value < low || value > high) return false;
    *out = value;
    return true;
}

// An empty address is accepted and stands for no link. rfind with position 0 looks at the start
// alone, so it is a prefix test.
bool IsLink(const std::string& s)
{
    if (s.empty()) return true;
    if (s.rfind("https://", 0) != 0 && s.rfind("http://", 0) != 0) return false;
    return std::none_of(s.begin(), s.end(), [](char c) {
        // The cast keeps bytes from 0x80 up above the bound; as negative chars they would be
        // refused together with blanks and control characters.
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '"' || c == '\\';
    });
}

// What a file holds, filled by the parser and taken by the catalogue once all of it is read.
struct Contents {
    int coins = 0;
    std::vector<Catalogue::Group> groups;
    std::vector<Catalogue::Item> items;
    std::vector<Catalogue::Advert> adverts;
    std::vector<Catalogue::Link> links;
    std::vector<Catalogue::DataPack> packs;
    std::vector<Catalogue::Achievement> achievements;
    // Starting from the English words lets a file give only those it changes.
    Catalogue::Words words = Catalogue::EnglishWords();
    Catalogue::Translations wordTranslations;
};

// Takes a file line by line, then Finish once after the last line. It writes through pointers into
// the Contents it was given, which must outlive it. The entry being filled is the last one of the
// current section's list. After a false answer the Contents may be half filled and must be
// dropped.
class Parser {
public:
    explicit Parser(Contents* c)
        : m_coins(&c->coins), m_groups(&c->groups), m_items(&c->items), m_adverts(&c->adverts),
          m_links(&c->links), m_packs(&c->packs), m_achievements(&c->achievements),
          m_words(&c->words), m_wordTranslations(&c->wordTranslations)
    {}

    // False with the fault in error.
    bool Line(const std::string& raw, std::string* error);
    // The checks that need the whole file, then the sorting of the items.
    bool Finish(std::string* error);

private:
    bool Header(const std::string& line, std::string* error);
    bool Translation(const std::string& key, const std::string& value, std::string* error);
    bool Value(const std::string& key, const std::string& value, std::string* error);
    bool Shop(const std::string& key, const std::string& value, std::string* error);
    bool GroupValue(const std::string& key, const std::string& value, std::string* error);
    bool ItemValue(const std::string& key, const std::string& value, std::string* error);
    bool AdvertValue(const std::string& key, const std::string& value, std::string* error);
    bool LinkValue(const std::string& key, const std::string& value, std::string* error);
    bool DataValue(const std::string& key, const std::string& value, std::string* error);
    bool AchievementValue(const std::string& key, const std::string& value, std::string* error);
    bool WordValue(const std::string& key, const std::string& value, std::string* error);
    bool OptionTranslation(const std::string& code, const std::string& value, std::string* error);
    bool PlainName(const std::string& key, const std::string& value, std::string* out,
                   std::string* error);
    bool Address(const std::string& key, const std::string& value, std::string* out,
                 std::string* error);
    bool Text(const std::string& key, const std::string& value, size_t limit, std::string* out,
              std::string* error);
    bool Number(const std::string& key, const std::string& value, long low, long high, int* out,
                std::string* error);
    bool Unknown(const std::string& key, std::string* error);

    int* m_coins;
    std::vector<CLobbyCatalogue::Group>* m_groups;
    std::vector<CLobbyCatalogue::Item>* m_items;
    std::vector<CLobbyCatalogue::Advert>* m_adverts;
    std::vector<CLobbyCatalogue::Link>* m_links;
    std::vector<CLobbyCatalogue::DataPack>* m_packs;
    std::vector<CLobbyCatalogue::Achievement>* m_achievements;
    CLobbyCatalogue::Words* m_words;
    CLobbyCatalogue::Translations* m_wordTranslations;
    Section m_section = Section::kNone;
    // Emptied by each header, so the same key may appear in the next entry.
    std::set<std::string> m_keys; // of the current section
    bool m_shopSeen = false, m_textsSeen = false;
    // IDs are unique within one kind of section, so "[group 5]" and "[item 5]" can stand side by
    // side.
    std::set<std::pair<int, int>> m_ids; // (section, id)
};

bool Parser::Line(const std::string& raw, std::string* error)
{
    const std::string line = Trim(raw);
    // A "#" counts as a comment only at the start of a line; after a value it belongs to the
    // value.
    if (line.empty() || line[0] == '#') return true;
    if (line[0] == '[') return Header(line, error);
    // The first "=" splits the line, so a value such as a link's query may hold more of them.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
        *error = "expected \"key = value\" or a [section]";
        return false;
    }
    const std::string key = Trim(line.substr(0, equals));
    if (m_section == Section::kNone) {
        *error = "\"" + key.substr(0, CLobbyCatalogue::kMaxName) + "\" outside a section";
        return false;
    }
    // Options repeat, and so do their texts in other languages, one per option.
    const bool option = key == "option" || key.rfind("option.", 0) == 0;
    // "name" and "name.de" are different keys here, so each may be given once. Repeated option
    // texts are caught in OptionTranslation instead.
    if (!option && !m_keys.insert(key).second) {
        *error = "\"" + key.substr(0, CLobbyCatalogue::kMaxName) + "\" given twice";
        return false;
    }
    if (key.find('.') != std::string::npos)
        return Translation(key, Trim(line.substr(equals + 1)), error);
    return Value(key, Trim(line.substr(equals + 1)), error);
}

// "KEY.CODE = text": a text of the entry in another language, for the keys that hold texts.
bool Parser::Translation(const std::string& key, const std::string& value, std::string* error)
{
    // Splits at the first dot. A second one would fall into the code, where the test below refuses
    // it.
    const size_t dot = key.find('.');
    const std::string base = key.substr(0, dot), code = key.substr(dot + 1);
    const bool codeOk = code.size() >= 2 && code.size() <= 8 &&
                        std::all_of(code.begin(), code.end(),
                                    [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
    // The comma operator stores the message and then yields false, so one return does both.
    if (!codeOk) return *error = "a language code is 2 to 8 of a-z and -", false;
    // Options are taken first because their value starts with an ID, which the plain texts below
    // do not have.
    if (m_section == Section::kItem && base == "option")
        return OptionTranslation(code, value, error);
    if (m_section == Section::kTexts) {
        const int word = CLobbyCatalogue::WordOf(base);
        if (word < 0) return Unknown(base, error);
        // The index creates the entry before its text is checked. A refused text may leave an
        // empty one behind, which does no harm because Read drops the Contents on any fault.
        std::string* out = &(*m_wordTranslations)[code][base];
        if (!Text(key, value, CLobbyCatalogue::kMaxText, out, error)) return false;
        if (!CLobbyCatalogue::KeepsNames(static_cast<CLobbyCatalogue::Word>(word), *out))
            return *error = key + " must name what \"" +
                            CLobbyCatalogue::EnglishWords()[static_cast<size_t>(word)] + "\" names",
                   false;
        return true;
    }
    // The keys with texts in other languages, by section. A key missing here, such as "price", or
    // a section missing here, such as [shop] or [data], ends in the error below.
    static const std::pair<Section, std::set<std::string>> texts[] = {
        {Section::kGroup, {"name"}},
        {Section::kItem, {"name", "display", "short", "full"}},
        {Section::kAdvert, {"name", "title", "image"}},
        {Section::kLink, {"label", "image"}},
        {Section::kAchievement, {"title", "text"}}};
    CLobbyCatalogue::Translations* translations = nullptr;
    for (const auto& [section, keys] : texts) {
        if (section != m_section || !keys.count(base)) continue;
        // Each back() exists, because Header adds an entry when it enters one of these sections.
        // The default is the link section, the last one in the table.
        switch (m_section) {
        case Section::kGroup: translations = &m_groups->back().translations; break;
        case Section::kItem: translations = &m_items->back().translations; break;
        case Section::kAdvert: translations = &m_adverts->back().translations; break;
        case Section::kAchievement: translations = &m_achievements->back().translations; break;
        default: translations = &m_links->back().translations; break;
        }
    }
    if (!translations)
        return *error = "\"" + base.substr(0, CLobbyCatalogue::kMaxName) +
                        "\" has no texts in other languages here",
               false;
    // A picture in another language is a file name as the picture itself is.
    if (base == "image") return PlainName(key, value, &(*translations)[code][base], error);
    return Text(key, value, CLobbyCatalogue::kMaxText, &(*translations)[code][base], error);
}

// "option.CODE = ID TEXT": the text of the item's option ID, given above, in that language.
bool Parser::OptionTranslation(const std::string& code, const std::string& value,
                               std::string* error)
{
    CLobbyCatalogue::Item& it = m_items->back();
    const size_t blank = value.find(' ');
    int id = 0;
    // Number leaves its own message in *error, and the return replaces it with one about the whole
    // line. The test for a missing blank comes first, so substr has a valid length.
    if (blank == std::string::npos ||
        !Number("option", value.substr(0, blank), 0, kMaxId, &id, error))
        return *error = "option." + code + " must be an ID and a text", false;
    // Only options already read are known, so an option's line must come before its translations.
    const bool known = std::any_of(it.options.begin(), it.options.end(),
                                   [id](const CLobbyCatalogue::Option& o) { return o.id == id; });
    if (!known) return *error = "option." + code + " names no option given above", false;
    // The ID becomes part of the key: option 7 is stored as "option 7", the form that Translated
    // and Untranslated build again. The index creates an empty text for a new key, so a text that
    // is not empty shows a repeat.
    std::string& text = it.translations[code]["option " + std::to_string(id)];
    if (!text.empty())
        return *error = "option." + code + " " + std::to_string(id) + " given twice", false;
    if (!Text("option." + code, Trim(value.substr(blank)), CLobbyCatalogue::kMaxText, &text, error))
        return false;
    if (text.empty()) return *error = "option." + code + " must be an ID and a text", false;
    return true;
}

// Closes the previous section and opens the next. Sections with an ID get a new entry with its
// defaults, which the value methods then fill through back().
bool Parser::Header(const std::string& line, std::string* error)
{
    if (line.back() != ']') {
        *error = "a section header ends with ]";
        return false;
    }
    // A line of "[" alone has failed the test above, so there are at least two characters and the
    // length cannot wrap. "[]" gives an empty name and is refused further down.
    const std::string inner = Trim(line.substr(1, line.size() - 2));
    m_keys.clear();
    if (inner == "texts") {
        if (m_textsSeen) return *error = "[texts] given twice", false;
        m_textsSeen = true;
        m_section = Section::kTexts;
        return true;
    }
    if (inner == "shop") {
        if (m_shopSeen) {
            *error = "[shop] given twice";
            return false;
        }
        m_shopSeen = true;
        m_section = Section::kShop;
        return true;
    }
    const size_t blank = inner.find(' ');
    const std::string kind = inner.substr(0, blank);
    long id = 0;
    // The missing blank is tested first, since substr throws on a position past the end. The inner
    // Trim allows several blanks before the ID.
    if (blank == std::string::npos || !ParseLong(Trim(inner.substr(blank)), 1, kMaxId, &id)) {
        *error = "expected [shop], [texts] or [group|item|advert|link|achievement|data ID] with "
                 "an ID of 1 to 999999999";
        return false;
    }
    static const std::pair<const char*, Section> kinds[] = {{"group", Section::kGroup},
                                                            {"item", Section::kItem},
                                                            {"advert", Section::kAdvert},
                                                            {"link", Section::kLink},
                                                            {"achievement", Section::kAchievement},
                                                            {"data", Section::kData}};
    // Reset first, so that an unknown kind does not keep the previous section.
    m_section = Section::kNone;
    for (const auto& [name, section] : kinds)
        if (kind == name) m_section = section;
    if (m_section == Section::kNone) {
        *error = "unknown section \"" + kind.substr(0, CLobbyCatalogue::kMaxName) + "\"";
        return false;
    }
    // insert answers false in `second` when the pair is already there, so the test and the
    // recording are one step.
    if (!m_ids.insert({static_cast<int>(m_section), static_cast<int>(id)}).second) {
        *error = "[" + kind + " " + std::to_string(id) + "] given twice";
        return false;
    }
    // Counted over all six lists before the new entry is added, so the total stays within the
    // limit. [shop] and [texts] add no entry and do not count.
    if (m_groups->size() + m_items->size() + m_adverts->size() + m_links->size() + m_packs->size() +
            m_achievements->size() >=
        CLobbyCatalogue::kMaxEntries) {
        *error = "more than 1000 sections";
        return false;
    }
    const int value = static_cast<int>(id);
    switch (m_section) {
    case Section::kGroup: m_groups->emplace_back().id = value; break;
    case Section::kItem: m_items->emplace_back().id = value; break;
    case Section::kAdvert: m_adverts->emplace_back().id = value; break;
    case Section::kLink: m_links->emplace_back().id = value; break;
    case Section::kAchievement: m_achievements->emplace_back().id = value; break;
    // The default is the data section, as the checks above let no other kind through.
    default: m_packs->push_back({value, 0}); break;
    }
    return true;
}

// Hands the line to the method of the current section. Line refuses values before the first
// header, so the default is not reached from there.
bool Parser::Value(const std::string& key, const std::string& value, std::string* error)
{
    switch (m_section) {
    case Section::kShop: return Shop(key, value, error);
    case Section::kTexts: return WordValue(key, value, error);
    case Section::kAchievement: return AchievementValue(key, value, error);
    case Section::kGroup: return GroupValue(key, value, error);
    case Section::kItem: return ItemValue(key, value, error);
    case Section::kAdvert: return AdvertValue(key, value, error);
    case Section::kLink: return LinkValue(key, value, error);
    case Section::kData: return DataValue(key, value, error);
    default: return Unknown(key, error);
    }
}

bool Parser::Shop(const std::string& key, const std::string& value, std::string* error)
{
    if (key == "coins") return Number(key, value, 0, kMaxAmount, m_coins, error);
    return Unknown(key, error);
}

bool Parser::GroupValue(const std::string& key, const std::string& value, std::string* error)
{
    CLobbyCatalogue::Group& g = m_groups->back();
    if (key == "name") return Text(key, value, CLobbyCatalogue::kMaxText, &g.name, error);
    if (key == "type") return Number(key, value, 0, kMaxId, &g.type, error);
    // The one number in the file that may be -1; the others start at 0 or 1.
    if (key == "value") return Number(key, value, -1, kMaxId, &g.value, error);
    return Unknown(key, error);
}

bool Parser::ItemValue(const std::string& key, const std::string& value, std::string* error)
{
    CLobbyCatalogue::Item& it = m_items->back();
    const size_t text = CLobbyCatalogue::kMaxText;
    if (key == "name") return Text(key, value, text, &it.name, error);
    if (key == "display") return Text(key, value, text, &it.displayName, error);
    if (key == "short") return Text(key, value, text, &it.shortText, error);
    if (key == "full") return Text(key, value, text, &it.fullText, error);
    // The table points into the current item, so it is built anew on each call.
    const std::pair<const char*, int*> numbers[] = {
        {"group", &it.groupId},      {"price", &it.price},   {"gift", &it.giftPrice},
        {"refill", &it.refillPrice}, {"amount", &it.amount}, {"pack", &it.packId},
        {"kind", &it.kind}};
    // Only the range is checked here. Whether the group exists is left to Finish, since the group
    // may come later in the file.
    for (const auto& [name, field] : numbers)
        if (key == name) return Number(key, value, 0, kMaxAmount, field, error);
    if (key == "enabled") return Number(key, value, 0, 1, &it.enabled, error);
    if (key == "icon") return PlainName(key, value, &it.icon, error);
    if (key == "option") {
        if (it.options.size() >= CLobbyCatalogue::kMaxList) {
            *error = "more than 32 options";
            return false;
        }
        // "7 Large box" gives ID 7 and the text "Large box": the first blank splits, and later
        // ones belong to the text.
        const size_t blank = value.find(' ');
        CLobbyCatalogue::Option option;
        if (blank == std::string::npos ||
            !Number(key, value.substr(0, blank), 0, kMaxId, &option.id, error))
            return *error = "option must be an ID and a text", false;
        if (!Text(key, Trim(value.substr(blank)), text, &option.text, error)) return false;
        // Added only when both parts are valid, so a refused line leaves no half-filled option.
        it.options.push_back(option);
        return true;
    }
    return Unknown(key, error);
}

bool Parser::AdvertValue(const std::string& key, const std::string& value, std::string* error)
{
    CLobbyCatalogue::Advert& ad = m_adverts->back();
    const size_t text = CLobbyCatalogue::kMaxText;
    if (key == "name") return Text(key, value, text, &ad.name, error);
    if (key == "title") return Text(key, value, text, &ad.title, error);
    if (key == "display") return Number(key, value, 0, kMaxMs, &ad.displayMs, error);
    if (key == "close") return Number(key, value, 0, kMaxMs, &ad.closeMs, error);
    if (key == "image") return PlainName(key, value, &ad.image, error);
    const std::pair<const char*, std::string*> links[] = {
        {"link", &ad.link}, {"second_link", &ad.secondLink}, {"forward_link", &ad.forwardLink}};
    for (const auto& [name, field] : links)
        if (key == name) return Address(key, value, field, error);
    // One duration per frame, in milliseconds: "100 100 250" makes three frames. Zero is refused,
    // and an empty value adds none, which Finish then reports.
    if (key == "frames") {
        std::istringstream words(value);
        std::string word;
        while (words >> word) {
            int ms = 0;
            // Tested before each frame is added, so exactly 32 pass and the 33rd is the fault.
            if (ad.frameMs.size() >= CLobbyCatalogue::kMaxList)
                return *error = "more than 32 frames", false;
            if (!Number(key, word, 1, kMaxMs, &ms, error)) return false;
            ad.frameMs.push_back(ms);
        }
        return true;
    }
    return Unknown(key, error);
}

bool Parser::LinkValue(const std::string& key, const std::string& value, std::string* error)
{
    CLobbyCatalogue::Link& l = m_links->back();
    // Only the form of the key is checked here; Finish makes sure that no two links share it.
    if (key == "key") return PlainName(key, value, &l.key, error);
    if (key == "image") return PlainName(key, value, &l.image, error);
    if (key == "link") return Address(key, value, &l.link, error);
    if (key == "label") return Text(key, value, CLobbyCatalogue::kMaxText, &l.label, error);
    return Unknown(key, error);
}

bool Parser::AchievementValue(const std::string& key, const std::string& value, std::string* error)
{
    // The requirements left at their defaults are not an error; Finish asks only for a key and a
    // title.
    CLobbyCatalogue::Achievement& a = m_achievements->back();
    if (key == "key") return PlainName(key, value, &a.key, error);
    if (key == "title") return Text(key, value, CLobbyCatalogue::kMaxText, &a.title, error);
    if (key == "text") return Text(key, value, CLobbyCatalogue::kMaxText, &a.text, error);
    if (key == "matches") return Number(key, value, 0, kMaxAmount, &a.matches, error);
    if (key == "wins") return Number(key, value, 0, kMaxAmount, &a.wins, error);
    return Unknown(key, error);
}

bool Parser::WordValue(const std::string& key, const std::string& value, std::string* error)
{
    const int word = CLobbyCatalogue::WordOf(key);
    if (word < 0) return Unknown(key, error);
    // Read into a local first, so the default word stays until the new one has passed all the
    // checks.
    std::string text;
    if (!Text(key, value, CLobbyCatalogue::kMaxText, &text, error)) return false;
    if (text.empty()) return *error = key + " must not be empty", false;
    // A text must also pass KeepsNames for its word. The message quotes the English word, so that
    // whoever edits the file sees what to keep.
    if (!CLobbyCatalogue::KeepsNames(static_cast<CLobbyCatalogue::Word>(word), text))
        return *error = key + " must name what \"" +
                        CLobbyCatalogue::EnglishWords()[static_cast<size_t>(word)] + "\" names",
               false;
    (*m_words)[static_cast<size_t>(word)] = text;
    return true;
}

bool Parser::PlainName(const std::string& key, const std::string& value, std::string* out,
                       std::string* error)
{
    // Unlike Text and Address, this refuses an empty value. Dots and slashes are refused too, so a
    // picture is named without folder or extension.
    if (!CLobbyCatalogue::IsPlainName(value))
        return *error = key + " must be 1 to 64 of a-z, 0-9, _ and -", false;
    *out = value;
    return true;
}

bool Parser::Address(const std::string& key, const std::string& value, std::string* out,
                     std::string* error)
{
    // The length is limited here because IsLink looks only at the form.
    if (value.size() > CLobbyCatalogue::kMaxText || !IsLink(value))
        return *error = key + " must be empty or an http(s) address", false;
    *out = value;
    return true;
}

bool Parser::DataValue(const std::string& key, const std::string& value, std::string* error)
{
    if (key == "version") return Number(key, value, 0, kMaxId, &m_packs->back().version, error);
    return Unknown(key, error);
}

// The limit counts bytes, not characters: a letter that takes two bytes in UTF-8 counts twice.
// Empty text passes, and the callers that need some test for it themselves. *out stays as it was
// on a fault.
bool Parser::Text(const std::string& key, const std::string& value, size_t limit, std::string* out,
                  std::string* error)
{
    if (value.size() > limit || !IsPrintableUtf8(value)) {
        *error = key + " must be UTF-8 text of at most " + std::to_string(limit) +
                 " bytes without control characters";
        return false;
    }
    *out = value;
    return true;
}

// Callers pass bounds within the range of int, which the cast below relies on.
bool Parser::Number(const std::string& key, const std::string& value, long low, long high, int* out,
                    std::string* error)
{
    long number = 0;
    if (!ParseLong(value, low, high, &number)) {
        *error = key + " must be a whole number from " + std::to_string(low) + " to " +
                 std::to_string(high);
        return false;
    }
    *out = static_cast<int>(number);
    return true;
}

// The answer is false in every case, so a value method can end by returning this call. The key is
// cut to keep the message short.
bool Parser::Unknown(const std::string& key, std::string* error)
{
    *error = "unknown key \"" + key.substr(0, CLobbyCatalogue::kMaxName) + "\"";
    return false;
}

// Runs after the last line, when references between entries can be followed in either direction.
// An empty file has nothing to fault and passes. The first fault found is the one reported.
bool Parser::Finish(std::string* error)
{
    for (const CLobbyCatalogue::Group& g : *m_groups)
        if (g.name.empty()) return *error = "group " + std::to_string(g.id) + " has no name", false;
    for (const CLobbyCatalogue::Item& it : *m_items) {
        const std::string which = "item " + std::to_string(it.id);
        if (it.name.empty()) return *error = which + " has no name", false;
        // Each item must name an existing group. The sorting below depends on this, because an
        // item without one would drop out of the list.
        const bool known = std::any_of(m_groups->begin(), m_groups->end(),
                                       [&](const auto& g) { return g.id == it.groupId; });
        if (!known) return *error = which + " names no known group", false;
    }
    for (const CLobbyCatalogue::Advert& ad : *m_adverts) {
        const std::string which = "advert " + std::to_string(ad.id);
        if (ad.image.empty()) return *error = which + " has no image", false;
        // A missing "frames" line and an empty one look the same here.
        if (ad.frameMs.empty()) return *error = which + " has no frames", false;
    }
    // The IDs differ already; this keeps the keys apart as well. Links have their own set, so a
    // link and an achievement may share a key.
    std::set<std::string> achievements;
    for (const CLobbyCatalogue::Achievement& a : *m_achievements) {
        const std::string which = "achievement " + std::to_string(a.id);
        if (a.key.empty()) return *error = which + " has no key", false;
        if (a.title.empty()) return *error = which + " has no title", false;
        if (!achievements.insert(a.key).second)
            return *error = which + ": key " + a.key + " given twice", false;
    }
    std::set<std::string> keys;
    for (const CLobbyCatalogue::Link& l : *m_links) {
        const std::string which = "link " + std::to_string(l.id);
        if (l.key.empty()) return *error = which + " has no key", false;
        if (l.image.empty()) return *error = which + " has no image", false;
        if (!keys.insert(l.key).second)
            return *error = which + ": key " + l.key + " given twice", false;
    }
    // The client's lists take the items group by group, in the groups' order.
    std::vector<CLobbyCatalogue::Item> sorted;
    // With groups in the order 20, 10 and items 1 (group 10), 2 (group 20), 3 (group 10), the
    // result is 2, 1, 3: within a group the file's order stays. Group IDs are unique, so no item
    // is copied twice.
    for (const CLobbyCatalogue::Group& g : *m_groups)
        for (const CLobbyCatalogue::Item& it : *m_items)
            if (it.groupId == g.id) sorted.push_back(it);
    m_items->swap(sorted);
    return true;
}

} // namespace

// Compares with fixed character ranges, so the locale has no influence. Capitals, blanks and dots
// are refused.
bool CLobbyCatalogue::IsPlainName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxName) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// All or nothing: the text is parsed into a separate Contents, and the members change only after
// Finish has passed. On a fault the earlier catalogue stays and only the error is replaced.
int CLobbyCatalogue::Read(const std::string& text)
{
    if (text.size() > kMaxBytes) {
        m_error = "the catalogue is larger than 256 KiB";
        return TE_ERR_ARGUMENT;
    }
    Contents contents;
    Parser parser(&contents);
    // Skips a UTF-8 byte order mark, which would otherwise stick to the first line and spoil its
    // header.
    size_t start = text.rfind("\xef\xbb\xbf", 0) == 0 ? 3 : 0;
    int number = 0;
    std::string error;
    // "<=" lets the text after the last line break be read as one more line. "a\n" gives "a" and
    // an empty line, which Line accepts; then start is 3, past the size of 2, and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Files with CR LF line ends leave a CR, which Trim does not take off and the checks would
        // refuse.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++number;
        if (!parser.Line(line, &error)) {
            // Lines count from 1, with blank and comment lines included, so the number matches
            // what an editor shows.
            m_error = "line " + std::to_string(number) + ": " + error;
            return TE_ERR_MALFORMED;
        }
        start = end + 1;
    }
    if (!parser.Finish(&error)) {
        // These faults concern entries, not lines, so the message names the entry and no line
        // number.
        m_error = error;
        return TE_ERR_MALFORMED;
    }
    m_startCoins = contents.coins;
    // The swaps exchange contents without copying; the old lists go when `contents` leaves scope.
    m_groups.swap(contents.groups);
    m_items.swap(contents.items);
    m_adverts.swap(contents.adverts);
    m_links.swap(contents.links);
    m_dataPacks.swap(contents.packs);
    m_achievements.swap(contents.achievements);
    m_words.swap(contents.words);
    m_wordTranslations.swap(contents.wordTranslations);
    m_error.clear();
    return TE_OK;
}

int CLobbyCatalogue::ReadFile(const std::string& path)
{
    // Binary mode hands the bytes over as they are, so the size limit counts what is in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        m_error = "cannot open " + path;
        return TE_ERR_OPEN;
    }
    std::string text;
    char buffer[4096];
    // The last, partly filled read fails but still has bytes, which gcount reports. A file of 5000
    // bytes comes as 4096 and then 904.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        // Stops soon after the limit is passed, so a huge file is not taken into memory; Read then
        // reports the size.
        if (text.size() > kMaxBytes) break;
    }
    // bad() tells a real read error from the end of the file, which sets only the other flags.
    if (in.bad()) {
        m_error = "cannot read " + path;
        return TE_ERR_OPEN;
    }
    const int result = Read(text);
    if (result != TE_OK) m_error = path + ": " + m_error;
    return result;
}

// The pointer leads into the catalogue's own list: a later successful Read makes it stale, while a
// failed one leaves it valid. An unknown ID gives null.
const CLobbyCatalogue::Group* CLobbyCatalogue::FindGroup(int id) const
{
    for (const Group& g : m_groups)
        if (g.id == id) return &g;
    return nullptr;
}

// Searches in the sorted order; IDs are unique, so the order does not affect the answer. The
// pointer lasts as long as one from FindGroup.
const CLobbyCatalogue::Item* CLobbyCatalogue::FindItem(int id) const
{
    for (const Item& it : m_items)
        if (it.id == id) return &it;
    return nullptr;
}

// An unknown group has no items and gives 0, the same as an empty one.
int CLobbyCatalogue::ItemCount(int groupId) const
{
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(),
                                          [&](const Item& it) { return it.groupId == groupId; }));
}

// A code is listed as soon as one entry or word has a text in it, so a listed language may still
// be incomplete. The set removes repeats and sorts the codes.
std::set<std::string> CLobbyCatalogue::Languages() const
{
    std::set<std::string> codes;
    auto add = [&codes](const Translations& t) {
        for (const auto& [code, texts] : t) codes.insert(code);
    };
    for (const Group& g : m_groups) add(g.translations);
    for (const Item& i : m_items) add(i.translations);
    for (const Advert& a : m_adverts) add(a.translations);
    for (const Link& l : m_links) add(l.translations);
    for (const Achievement& a : m_achievements) add(a.translations);
    add(m_wordTranslations);
    return codes;
}

namespace {
// The entry's text of that key in the language, when the file gives one.
void Take(const CLobbyCatalogue::Translations& t, const std::string& code, const std::string& key,
          std::string* text)
{
    const auto language = t.find(code);
    // Without a text in the language, *text keeps its value, so the entry's own text shows
    // through.
    if (language == t.end()) return;
    const auto found = language->second.find(key);
    if (found != language->second.end()) *text = found->second;
}
} // namespace

// The copy keeps all the translations, but its texts are already replaced. Translating a copy
// again would fall back to the first language where the second has no text, so each language
// should start from the catalogue as read.
CLobbyCatalogue CLobbyCatalogue::Translated(const std::string& code) const
{
    CLobbyCatalogue out(*this);
    for (Group& g : out.m_groups) Take(g.translations, code, "name", &g.name);
    for (Item& i : out.m_items) {
        Take(i.translations, code, "name", &i.name);
        Take(i.translations, code, "display", &i.displayName);
        Take(i.translations, code, "short", &i.shortText);
        Take(i.translations, code, "full", &i.fullText);
        // The key must be built exactly as OptionTranslation stores it, or the option's text would
        // stay untranslated.
        for (Option& o : i.options)
            Take(i.translations, code, "option " + std::to_string(o.id), &o.text);
    }
    for (Advert& a : out.m_adverts) {
        Take(a.translations, code, "name", &a.name);
        Take(a.translations, code, "title", &a.title);
        Take(a.translations, code, "image", &a.image);
    }
    for (Link& l : out.m_links) {
        Take(l.translations, code, "label", &l.label);
        Take(l.translations, code, "image", &l.image);
    }
    for (Achievement& a : out.m_achievements) {
        Take(a.translations, code, "title", &a.title);
        Take(a.translations, code, "text", &a.text);
    }
    // The words lie in an array by number while their translations are stored by key; WordKey
    // leads from one to the other.
    for (int w = 0; w < kWordCount; ++w)
        Take(m_wordTranslations, code, WordKey(static_cast<Word>(w)),
             &out.m_words[static_cast<size_t>(w)]);
    return out;
}

namespace {
// Tests whether the key is there, not what it holds: a translation given as empty counts as
// present, and Take would use it.
bool Has(const CLobbyCatalogue::Translations& t, const std::string& code, const std::string& key)
{
    const auto language = t.find(code);
    return language != t.end() && language->second.count(key) > 0;
}
} // namespace

// Lists what still lacks a text in the language, as the entry followed by the key, for example
// "item 12 short" or "item 12 option 3". Pictures are not listed; without one of their own,
// Translated keeps the entry's picture.
std::vector<std::string> CLobbyCatalogue::Untranslated(const std::string& code) const
{
    std::vector<std::string> out;
    auto check = [&](const std::string& which, const Translations& t, const std::string& key,
                     const std::string& own) {
        // An empty text of the entry's own needs no translation and is left out.
        if (!own.empty() && !Has(t, code, key)) out.push_back(which + " " + key);
    };
    for (int w = 0; w < kWordCount; ++w)
        check("texts", m_wordTranslations, WordKey(static_cast<Word>(w)),
              m_words[static_cast<size_t>(w)]);
    for (const Group& g : m_groups)
        check("group " + std::to_string(g.id), g.translations, "name", g.name);
    for (const Item& i : m_items) {
        const std::string which = "item " + std::to_string(i.id);
        check(which, i.translations, "name", i.name);
        check(which, i.translations, "display", i.displayName);
        check(which, i.translations, "short", i.shortText);
        check(which, i.translations, "full", i.fullText);
        for (const Option& o : i.options)
            check(which, i.translations, "option " + std::to_string(o.id), o.text);
    }
    // An advertisement's name is kept by the client, not shown.
    for (const Advert& a : m_adverts)
        check("advert " + std::to_string(a.id), a.translations, "title", a.title);
    for (const Link& l : m_links)
        check("link " + std::to_string(l.id), l.translations, "label", l.label);
    for (const Achievement& a : m_achievements) {
        const std::string which = "achievement " + std::to_string(a.id);
        check(which, a.translations, "title", a.title);
        check(which, a.translations, "text", a.text);
    }
    return out;
}
