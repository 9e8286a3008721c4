// The server's own words: their keys in the catalogue's "[texts]" section, their English, and
// the filling of the names they hold.
#include "server/LobbyCatalogue.h"

#include <algorithm>

namespace {
// In the order of CLobbyCatalogue::Word.
struct WordEntry {
    const char* key;
    const char* english;
};
// The position in this table is the word's number, so a new word needs its row at the same place
// as in the enum. A row too many does not compile, but a missing one leaves null pointers at the
// end, which WordOf would compare with a string.
constexpr WordEntry kWords[CLobbyCatalogue::kWordCount] = {
    {"players", "Players"},
    {"points", "Points"},
    {"wins", "Wins"},
    {"no_item", "This item is not sold here."},
    {"no_coins", "You do not have enough coins."},
    {"no_player", "That player is not known here."},
    {"not_owned", "You do not own this item."},
    {"no_friends", "Follow a player first to give them a gift."},
    {"not_giftable", "This item cannot be given."},
    {"too_many", "No more of this item can be held."},
    {"gift_not_kept", "The gift could not be kept."},
    {"purchase_not_kept", "The purchase could not be kept."},
    {"gave_you", "{player} gave you {item}."},
    {"follows_you", "{player} follows you now."},
};
const char kPlayer[] = "{player}";
const char kItem[] = "{item}";
} // namespace

const char* CLobbyCatalogue::WordKey(Word word)
{
    // The range is checked because an enum can hold a cast number, and kWordCount itself has no
    // row.
    return word >= 0 && word < kWordCount ? kWords[word].key : "";
}

int CLobbyCatalogue::WordOf(const std::string& key)
{
    for (int w = 0; w < kWordCount; ++w)
        if (key == kWords[w].key) return w;
    return -1;
}

const CLobbyCatalogue::Words& CLobbyCatalogue::EnglishWords()
{
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const Words words = [] {
        Words w;
        for (int i = 0; i < kWordCount; ++i) w[static_cast<size_t>(i)] = kWords[i].english;
        return w;
    }();
    return words;
}

bool CLobbyCatalogue::KeepsNames(Word word, const std::string& text)
{
    if (word < 0 || word >= kWordCount) return false;
    const std::string english = kWords[word].english;
    for (const char* name : {kPlayer, kItem}) {
        // A name must be in both texts or in neither: "{item}" in a text for follows_you is
        // refused, as its English has only "{player}".
        const bool wanted = english.find(name) != std::string::npos;
        const size_t at = text.find(name);
        if (wanted != (at != std::string::npos)) return false;
        if (wanted && text.find(name, at + 1) != std::string::npos) return false;
    }
    // Catches names other than the two: "{player} follows {you}" has two opening braces where the
    // English has one.
    return std::count(text.begin(), text.end(), '{') ==
           std::count(english.begin(), english.end(), '{');
}

std::string CLobbyCatalogue::Fill(const std::string& text, const std::string& player,
                                  const std::string& item)
{
    const size_t playerSize = sizeof kPlayer - 1, itemSize = sizeof kItem - 1;
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // Near the end compare sees only the characters left, so a cut-off "{play" does not match
        // and is copied as it stands.
        if (text.compare(i, playerSize, kPlayer) == 0) {
            out += player;
            i += playerSize;
        } else if (text.compare(i, itemSize, kItem) == 0) {
            out += item;
            i += itemSize;
        } else {
            out += text[i++];
        }
    }
    return out;
}
