#pragma once
// What the server sells and shows, read from the text file catalogue.txt of its content
// folder: the coins a new account starts with, the shop's groups and items with their
// prices, options and icon names, the advertisements, the own page's picture links and the
// versions of the game's data packs, the achievements and the server's own words, each text
// in any number of languages. content/lobby/README.md describes the format. Read takes any
// bytes: a file that breaks a rule is refused whole, with a status and one line naming the
// first fault, and the catalogue keeps what it held before.
#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

class CLobbyCatalogue {
public:
    // A text of an entry in other languages: "KEY.CODE = text" in the file, kept here by the
    // code and then the key ("de" -> "name" -> text).
    using Translations = std::map<std::string, std::map<std::string, std::string>>;
    // A choice the buy-options answer offers for an item; its texts in other languages are
    // the item's, under the key "option ID".
    struct Option {
        int id = 0;
        std::string text;
    };
    struct Group {
        int id = 0;
        std::string name;
        int type = 0;
        int value = 0; // copied into the owned items of the group
        Translations translations;
    };
    struct Item {
        int id = 0;
        int groupId = 0;
        std::string name, displayName, shortText, fullText;
        int price = 0, giftPrice = 0, refillPrice = 0;
        int amount = 0;  // pieces, or seconds for a group of durations
        int enabled = 0; // the state a bought item starts in
        int packId = 0;  // the data pack the item stands for, 0 for none
        int kind = 0;
        std::string icon; // icons/small/ICON.png and icons/large/ICON.png
        std::vector<Option> options;
        Translations translations;
    };
    // Its picture may have one per language ("image.de"), for the words on it.
    struct Advert {
        int id = 0;
        std::string name, title, image; // ads/IMAGE.png, its frames stacked downwards
        std::string link, secondLink, forwardLink;
        int displayMs = 0, closeMs = 0;
        std::vector<int> frameMs;
        Translations translations;
    };
    // A picture with a link that the client asks for by name ("moregames", "tournaments");
    // a picture with words on it may have one per language ("image.de").
    struct Link {
        int id = 0;
        std::string key;   // the name the client asks for
        std::string image; // links/IMAGE.png
        std::string link, label;
        Translations translations;
    };
    struct DataPack {
        int id = 0;
        int version = 0; // 0: needed only by the owners of an item with this pack id
    };
    // What a player earns after so many matches and wins; the store keeps the key.
    struct Achievement {
        int id = 0;
        std::string key, title, text;
        int matches = 0, wins = 0;
        Translations translations;
    };
    // The server's own words a player reads, in "[texts]" by key: the players' group of the
    // player lists, the tournament's columns, the shop's refusals and the notices. Each has
    // its English here, which the file may change; "{player}" and "{item}" stand for names.
    enum Word : int {
        kWordPlayers,
        kWordPoints,
        kWordWins,
        kWordNoItem,
        kWordNoCoins,
        kWordNoPlayer,
        kWordNotOwned,
        kWordNoFriends,
        kWordNotGiftable,
        kWordTooMany,
        kWordGiftNotKept,
        kWordPurchaseNotKept,
        kWordGaveYou,
        kWordFollowsYou,
        kWordCount
    };
    using Words = std::array<std::string, kWordCount>;
    static const char* WordKey(Word word);
    // The word of a key, or -1.
    static int WordOf(const std::string& key);
    static const Words& EnglishWords();
    // Whether a text of the word holds exactly the names its English holds, each once: a
    // translation that drops the giver's name, or names one never filled, is refused.
    static bool KeepsNames(Word word, const std::string& text);
    // The text with "{player}" and "{item}" replaced in one pass, so that a name holding
    // either is left as it is.
    static std::string Fill(const std::string& text, const std::string& player,
                            const std::string& item = std::string());

    // Beyond these the file is refused: a catalogue is small and typed by hand.
    static constexpr size_t kMaxBytes = 256 * 1024;
    static constexpr size_t kMaxText = 1000;
    static constexpr size_t kMaxName = 64;
    static constexpr size_t kMaxEntries = 1000;
    static constexpr size_t kMaxList = 32;

    // TE_OK, or TE_ERR_MALFORMED (TE_ERR_ARGUMENT for a file above kMaxBytes) with Error().
    [[nodiscard]] int Read(const std::string& text);
    // As Read, from a file; TE_ERR_OPEN when it cannot be read.
    [[nodiscard]] int ReadFile(const std::string& path);
    // "line N: what is wrong", for the server's log.
    const std::string& Error() const { return m_error; }

    int StartCoins() const { return m_startCoins; }
    const std::vector<Group>& Groups() const { return m_groups; }
    // In the order of their groups, then of the file: the order the client's lists show.
    const std::vector<Item>& Items() const { return m_items; }
    const std::vector<Advert>& Adverts() const { return m_adverts; }
    const std::vector<Link>& Links() const { return m_links; }
    const std::vector<DataPack>& DataPacks() const { return m_dataPacks; }
    const std::vector<Achievement>& Achievements() const { return m_achievements; }
    const std::string& GetWord(Word word) const { return m_words[word]; }
    // The language codes any text is given in, besides the file's own texts.
    std::set<std::string> Languages() const;
    // The catalogue with the texts of that language where the file gives them, the file's
    // own texts elsewhere.
    CLobbyCatalogue Translated(const std::string& code) const;
    // The texts the file gives in its own words but not in that language ("item 101
    // short", "texts players"), in the file's order: what a player of it would read in
    // English.
    std::vector<std::string> Untranslated(const std::string& code) const;
    const Group* FindGroup(int id) const;
    const Item* FindItem(int id) const;
    int ItemCount(int groupId) const;

    // A name the server may put into a file name: 1 to kMaxName of a-z, 0-9, '_', '-'.
    static bool IsPlainName(const std::string& name);

private:
    int m_startCoins = 0;
    std::vector<Group> m_groups;
    std::vector<Item> m_items;
    std::vector<Advert> m_adverts;
    std::vector<Link> m_links;
    std::vector<DataPack> m_dataPacks;
    std::vector<Achievement> m_achievements;
    Words m_words = EnglishWords();
    Translations m_wordTranslations;
    std::string m_error;
};
