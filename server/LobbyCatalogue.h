#pragma once
// What the server sells and shows, read from the text file catalogue.txt of its content
// folder: the coins a new account starts with, the shop's groups and items with their
// prices, options and icon names, the advertisements, the own page's picture links and the
// versions of the game's data packs. content/lobby/README.md describes the format. Read takes any bytes: a file that
// breaks a rule is refused whole, with a status and one line naming the first fault, and
// the catalogue keeps what it held before.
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
    // A choice the buy-options answer offers for an item.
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
    struct Advert {
        int id = 0;
        std::string name, title, image; // ads/IMAGE.png, its frames stacked downwards
        std::string link, secondLink, forwardLink;
        int displayMs = 0, closeMs = 0;
        std::vector<int> frameMs;
        Translations translations;
    };
    // A picture with a link that the client asks for by name ("moregames", "tournaments").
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
    // The language codes any text is given in, besides the file's own texts.
    std::set<std::string> Languages() const;
    // The catalogue with the texts of that language where the file gives them, the file's
    // own texts elsewhere.
    CLobbyCatalogue Translated(const std::string& code) const;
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
    std::string m_error;
};
