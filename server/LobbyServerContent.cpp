// The platform content the server hands out, loaded from its content folder: the catalogue
// (coins of a new player, shop groups and items with their icons, advertisements, the own
// page's picture links, data pack versions), the language packs, the theme, the players'
// pictures and the game's data packs. File names
// come from the catalogue's plain names or from a listing of the folder's own files, so
// nothing a client sends ever names a path.
#include "server/LobbyCatalogue.h"
#include "platform/network/QuorMessageTags.h"
#include "server/LobbyMessage.h"
#include "server/LobbyServer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/runtime/TorvelTypes.h"

namespace {
// The theme offered to every client: the client's own look, so a fresh client changes
// nothing, while one with an old copy of it is brought up to date.
const char kServedTheme[] = "quorhallix-white";
// The game's own texts travel as package "game".
const char kGameLanguageBase[] = "thornetlanguage";
const char kGamePackage[] = "game";
const char kPlatformLanguageBase[] = "quorlanguage";
// Data packs of this game: data_GAME_ID.tvp.
const int kGameId = 72;

bool ReadBytes(const std::filesystem::path& path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// The files of a folder whose names are PREFIX + a middle + SUFFIX, by that middle, in
// name order.
std::vector<std::pair<std::string, std::filesystem::path>>
Files(const std::filesystem::path& dir, const std::string& prefix, const std::string& suffix)
{
    std::vector<std::pair<std::string, std::filesystem::path>> out;
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(dir, failure)) {
        const std::string name = entry.path().filename().string();
        const size_t ends = prefix.size() + suffix.size();
        if (name.size() <= ends || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        out.push_back({name.substr(prefix.size(), name.size() - ends), entry.path()});
    }
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

void CLobbyServer::TakeCatalogue(const CLobbyCatalogue& catalogue, const std::string& dir)
{
    UseLanguage(std::string());
    shop.coins = catalogue.StartCoins();
    shop.shop = {};
    for (const CLobbyCatalogue::Group& g : catalogue.Groups())
        shop.shop.groups.push_back({g.id, g.name, g.type, g.value, catalogue.ItemCount(g.id)});
    for (const CLobbyCatalogue::Item& i : catalogue.Items()) {
        ShopItem item;
        item.id = i.id;
        item.name = i.name;
        item.shortText = i.shortText;
        item.fullText = i.fullText;
        item.price = i.price;
        item.giftPrice = i.giftPrice;
        item.refillPrice = i.refillPrice;
        item.groupId = i.groupId;
        item.amount = i.amount;
        item.packId = i.packId;
        item.displayName = i.displayName;
        item.kind = i.kind;
        item.startsEnabled = i.enabled != 0;
        for (const CLobbyCatalogue::Option& o : i.options) item.options.push_back({o.id, o.text});
        shop.shop.items.push_back(item);
        if (i.icon.empty() || !CLobbyCatalogue::IsPlainName(i.icon)) continue;
        const char* sizes[] = {"small", "large"};
        for (int kind = 0; kind < 2; ++kind) {
            std::string bytes;
            if (ReadBytes(std::filesystem::path(dir) / "icons" / sizes[kind] / (i.icon + ".png"),
                          &bytes))
                shop.icons[kind][i.id] = bytes;
        }
    }
    shop.imageLinks.clear();
    shop.imageLinkLabels.clear();
    for (const CLobbyCatalogue::Link& l : catalogue.Links()) {
        std::string image;
        if (!ReadBytes(std::filesystem::path(dir) / "links" / (l.image + ".png"), &image)) {
            Log("picture link " + l.key + " has no picture: left out");
            continue;
        }
        shop.imageLinks[l.key] = {image, l.link};
        shop.imageLinkLabels[l.key] = l.label;
    }
    // The catalogue's achievements take the place of the built-in ones; their keys are what
    // the store keeps, so a catalogue keeps the keys it gave before.
    if (!catalogue.Achievements().empty()) {
        shop.achievementRules.clear();
        for (const CLobbyCatalogue::Achievement& a : catalogue.Achievements())
            shop.achievementRules.push_back({a.key, a.title, a.matches, a.wins, a.text});
    }
    for (int w = 0; w < CLobbyCatalogue::kWordCount; ++w) {
        const auto word = static_cast<CLobbyCatalogue::Word>(w);
        m_words[word] = catalogue.GetWord(word);
    }
    m_adverts.clear();
    for (const CLobbyCatalogue::Advert& a : catalogue.Adverts()) {
        std::string image;
        if (!CLobbyCatalogue::IsPlainName(a.image) ||
            !ReadBytes(std::filesystem::path(dir) / "ads" / (a.image + ".png"), &image)) {
            Log("advertisement " + std::to_string(a.id) + " has no picture: left out");
            continue;
        }
        m_adverts.push_back({a, image});
    }
    // The same texts in each language the catalogue gives, for the clients that speak it:
    // only the texts differ, the pictures are those just read.
    m_localised.clear();
    for (const std::string& code : catalogue.Languages()) {
        const CLobbyCatalogue translated = catalogue.Translated(code);
        Localised& l = m_localised[code];
        for (const ShopGroup& g : shop.shop.groups) {
            ShopGroup group = g;
            if (const CLobbyCatalogue::Group* t = translated.FindGroup(g.id)) group.name = t->name;
            l.shop.groups.push_back(group);
        }
        for (const ShopItem& i : shop.shop.items) {
            ShopItem item = i;
            if (const CLobbyCatalogue::Item* t = translated.FindItem(i.id)) {
                item.name = t->name;
                item.displayName = t->displayName;
                item.shortText = t->shortText;
                item.fullText = t->fullText;
                item.options.clear();
                for (const CLobbyCatalogue::Option& o : t->options)
                    item.options.push_back({o.id, o.text});
            }
            l.shop.items.push_back(item);
        }
        l.imageLinks = shop.imageLinks;
        l.imageLinkLabels = shop.imageLinkLabels;
        for (const CLobbyCatalogue::Link& link : translated.Links()) {
            if (!l.imageLinkLabels.count(link.key)) continue;
            l.imageLinkLabels[link.key] = link.label;
            // A picture with words on it in the language, where the content has it.
            std::string image;
            if (ReadBytes(std::filesystem::path(dir) / "links" / (link.image + ".png"), &image))
                l.imageLinks[link.key].first = image;
            else
                Log("picture link " + link.key + " has no picture " + link.image +
                    ": the file's own shown in " + code);
        }
        for (const CLobbyCatalogue::Achievement& a : translated.Achievements())
            l.achievements[a.key] = {a.key, a.title, a.matches, a.wins, a.text};
        for (int w = 0; w < CLobbyCatalogue::kWordCount; ++w) {
            const auto word = static_cast<CLobbyCatalogue::Word>(w);
            l.words[word] = translated.GetWord(word);
        }
        for (const AdvertContent& a : m_adverts) {
            AdvertContent advert = a;
            for (const CLobbyCatalogue::Advert& t : translated.Adverts())
                if (t.id == a.advert.id) advert.advert = t;
            // Its picture in the language where the content has one: it has words on it.
            std::string image;
            if (advert.advert.image != a.advert.image &&
                ReadBytes(std::filesystem::path(dir) / "ads" / (advert.advert.image + ".png"),
                          &image))
                advert.image = image;
            l.adverts.push_back(advert);
        }
    }
}

void CLobbyServer::UseLanguage(const std::string& code)
{
    const std::string wanted = m_localised.count(code) ? code : std::string();
    if (wanted == m_textsInPlace) return;
    // Each swap puts a language's texts in place and keeps the ones they replace in its
    // stead, so swapping the same language again puts those back.
    auto swap = [this](Localised& l) {
        std::swap(shop.shop, l.shop);
        std::swap(shop.imageLinks, l.imageLinks);
        std::swap(shop.imageLinkLabels, l.imageLinkLabels);
        std::swap(m_adverts, l.adverts);
    };
    if (!m_textsInPlace.empty()) swap(m_localised[m_textsInPlace]);
    if (!wanted.empty()) swap(m_localised[wanted]);
    m_textsInPlace = wanted;
}

const CLobbyServer::ShopList& CLobbyServer::ShopIn(const std::string& code) const
{
    const std::string wanted = m_localised.count(code) ? code : std::string();
    if (wanted == m_textsInPlace) return shop.shop;
    // The file's own texts wait in the place of the language in place.
    return m_localised.at(wanted.empty() ? m_textsInPlace : wanted).shop;
}

const std::string& CLobbyServer::Word(const Client& client, CLobbyCatalogue::Word word) const
{
    const auto found = m_localised.find(client.language);
    return found == m_localised.end() ? m_words[word] : found->second.words[word];
}

CLobbyServer::Achievement CLobbyServer::AchievementIn(const Client& client,
                                                      const Achievement& rule) const
{
    const auto found = m_localised.find(client.language);
    if (found == m_localised.end()) return rule;
    const auto translated = found->second.achievements.find(rule.key);
    return translated == found->second.achievements.end() ? rule : translated->second;
}

int CLobbyServer::LoadContent(const std::string& dir)
{
    CLobbyCatalogue catalogue;
    const int status = catalogue.ReadFile(dir + "/catalogue.txt");
    if (status != TE_OK) {
        m_error = dir + "/catalogue.txt: " + catalogue.Error();
        return status;
    }
    TakeCatalogue(catalogue, dir);
    const std::filesystem::path root(dir);
    for (const char* base : {kPlatformLanguageBase, kGameLanguageBase})
        for (const auto& [code, path] :
             Files(root / "languages", std::string(base) + "_", ".tvp")) {
            std::string bytes;
            if (CLobbyCatalogue::IsPlainName(code) && ReadBytes(path, &bytes))
                AddLanguage(code, base == kGameLanguageBase ? kGamePackage : base, bytes);
        }
    for (const auto& [name, path] : Files(root / "themes", "quortheme_", ".tvp")) {
        std::string bytes;
        if (name == kServedTheme && ReadBytes(path, &bytes)) SetTheme(name, bytes);
    }
    m_avatarPictures.clear();
    for (const auto& [name, path] : Files(root / "avatars", "", ".png")) {
        std::string bytes;
        if (ReadBytes(path, &bytes)) m_avatarPictures.push_back(bytes);
    }
    ClearDataFiles();
    for (const CLobbyCatalogue::DataPack& pack : catalogue.DataPacks()) {
        DataFile file;
        file.id = pack.id;
        file.version = pack.version;
        const std::string name =
            "data_" + std::to_string(kGameId) + "_" + std::to_string(pack.id) + ".tvp";
        if (ReadBytes(root / "data" / name, &file.bytes))
            AddDataFile(file);
        else
            Log("data pack " + name + " is missing: left out");
    }
    return TE_OK;
}

void CLobbyServer::SendAdvertisement(Client& client)
{
    if (m_adverts.empty() || client.advertised) return;
    client.advertised = true;
    const AdvertContent& content =
        m_adverts[static_cast<size_t>(client.playerId) % m_adverts.size()];
    const CLobbyCatalogue::Advert& a = content.advert;
    std::string frames;
    for (int ms : a.frameMs)
        frames += std::string(1, '\x02') +
                  CLobbyMessage::Length(CLobbyMessage::IntOctets(ms).size()) +
                  CLobbyMessage::IntOctets(ms);
    Send(client, CLobbyMessage()
                     .Str(0, a.name)
                     .Str(1, a.link)
                     .Str(2, content.image)
                     .Int(3, a.displayMs)
                     .Int(4, a.closeMs)
                     .List(5, frames)
                     .Str(6, a.secondLink)
                     .Int(7, m_advertFlags)
                     .Str(8, a.title)
                     .Str(9, a.forwardLink)
                     .Message(QUOR_MSG_ADVERTISEMENT));
    Log("advertisement " + std::to_string(a.id) + " sent to player " +
        std::to_string(client.playerId) + (m_advertFlags ? " to be shown" : ""));
}
