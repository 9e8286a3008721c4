#pragma once
// A stand-in for the platform's servers, for tests and for local play: a lobby listener
// and a game listener on 127.0.0.1 that answer the client's messages with scripted
// replies (handshake, guest and password logins, key values, keep-alives, language and
// theme packs, match requests and challenges, the owned-items chain, the game room's relay)
// and switches that cut, drop, silence or inject what it sends. Single-threaded: Poll runs
// one pass of its event loop on the caller's thread; no socket ever blocks it.
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/LobbyCatalogue.h"
#include "server/LobbyLoginThrottle.h"
#include "server/LobbyMessageReader.h"
#include "server/LobbyStore.h"

class CLobbyServer {
public:
    // The answer to the Connect message.
    enum ConnectReply { CONNECT_ACCEPT, CONNECT_SERVER_MESSAGE, CONNECT_REDIRECT, CONNECT_REFUSE };
    // How the server cuts what it sends.
    enum Chunking { CHUNK_WHOLE, CHUNK_ONE_BYTE, CHUNK_SPLIT };

    static constexpr int kAcceptRelease = 5;
    static constexpr int kMaxRelay = 32768;
    // Limits that keep one client from stopping the others: the longest message a client
    // may send, its burst and its lasting rate, and how long it may stay silent (clients
    // send a keep-alive every 30 s). The rest are in Limits.
    static constexpr size_t kMaxClientMessage = 256 * 1024;
    static constexpr double kBurstMessages = 6000, kMessagesPerSecond = 2000;
    static constexpr double kBurstBytes = 16.0 * 1024 * 1024, kBytesPerSecond = 4.0 * 1024 * 1024;
    static constexpr int64_t kSilentMs = 150 * 1000;
    static constexpr int kDefaultGameId = 4545;

    // What one client may cost the others; the defaults suit players, tests shorten them.
    struct Limits {
        // Its answers waiting to go out: past maxQueue it is cut off, and its requests are
        // read only while less than queueRoom waits, so one answer at a time piles up.
        size_t maxQueue = 4 * 1024 * 1024;
        size_t queueRoom = 256 * 1024;
        // Answers waiting and none taken for this long: it reads nothing.
        int64_t stallMs = 5000;
        // The longest message before login (logins and name checks are short).
        size_t maxMessageBeforeLogin = 16 * 1024;
        // What all clients' unfinished input may hold together; once spent, a client may
        // hold no more than smallInput of it.
        size_t inputBudget = 64 * 1024 * 1024;
        size_t smallInput = 4096;
        // Before login a whole message at least this often (the client's keep-alives come
        // every 30 s), and a message begun must be whole within messageMs.
        int64_t idleBeforeLoginMs = 60 * 1000;
        int64_t messageMs = 15 * 1000;
        int64_t silentMs = kSilentMs;
        // Connections at once from one address.
        int perAddress = 64;
    };
    void SetLimits(const Limits& limits) { m_limits = limits; }
    const Limits& GetLimits() const { return m_limits; }

    CLobbyServer();
    ~CLobbyServer();
    CLobbyServer(const CLobbyServer&) = delete;
    CLobbyServer& operator=(const CLobbyServer&) = delete;

    // The IPv4 address Start listens on; 127.0.0.1 unless told otherwise.
    void SetListenAddress(const std::string& host) { m_host = host; }
    const std::string& ListenAddress() const { return m_host; }
    // Listens (port 0 picks a free one). False with LastError on failure.
    bool Start(int lobbyPort = 0, int gamePort = 0);
    void Stop();
    int LobbyPort() const { return m_lobbyPort; }
    int GamePort() const { return m_gamePort; }
    const std::string& LastError() const { return m_error; }

    // Waits up to timeoutMs for something to do, then accepts, reads and answers. A
    // signal ends the wait at once. False when waiting failed for another reason.
    bool Poll(int timeoutMs);

    // Scripted replies.
    void SetConnectReply(ConnectReply reply, const std::string& text = "", int code = -5);
    void SetRedirectPort(int port) { m_redirectPort = port; }
    // An own account; its logins must answer its fixed challenge text with the MD5 of the
    // password followed by that text.
    void AddAccount(const std::string& name, const std::string& password, int id,
                    const std::string& token);
    // Whether an account's login bringing this response is accepted.
    bool AcceptsResponse(const std::string& name, const std::string& response);
    bool HasAccount(const std::string& name);
    // The lasting state: in memory until OpenStore names a file.
    int OpenStore(const std::string& path);
    CLobbyStore& Store() { return m_store; }
    // The next logins are refused with this id (-8, -7, -4, -3, -2, -1) and text; 0 ends it.
    void SetLoginRefusal(int id, const std::string& text);
    void AddLanguage(const std::string& code, const std::string& package, const std::string& pack);
    // A pack sent in place of the announced one (whose digest it does not match).
    void SetLanguagePackOverride(const std::string& pack) { m_languageOverride = pack; }
    void SetTheme(const std::string& name, const std::string& pack);
    // The platform content of a folder (catalogue.txt, icons, ads, languages, themes, data
    // packs); TE_OK, or a TE_ error with LastError naming the fault.
    [[nodiscard]] int LoadContent(const std::string& dir);
    // Advertisements go out asking to be shown, which ends the client once it is closed: a
    // fixture for the pop-up's tests, off for players.
    void SetAdvertisementShown(bool shown) { m_advertFlags = shown ? kAdvertShowAndQuit : 0; }
    static constexpr int kAdvertShowAndQuit = 8;

    // Switches, for everything sent from now on.
    void SetChunking(Chunking chunking, int split = 1);
    // The next message goes out half, then the connection closes.
    void DropNextMidMessage() { m_dropNext = true; }
    // Nothing is sent while set.
    void SetSilent(bool silent) { m_silent = silent; }
    // Sends the bytes as they are to every lobby client (game clients with game set), at
    // once and waiting for each as a blocking socket would: a test's flood, never the
    // program's.
    void SendRaw(const std::string& bytes, bool game = false);
    // Closes the game connection of this player.
    void CloseGameConnection(int playerId);

    // Whether every message read is kept for ReceivedTags and ReceivedMessages (on for tests;
    // the program turns it off, or memory would grow with every message).
    void SetRecording(bool on) { m_recording = on; }
    // What arrived: the tags of every message read, in order, and their count.
    const std::vector<int>& ReceivedTags() const { return m_receivedTags; }
    const std::vector<std::string>& ReceivedMessages() const { return m_receivedMessages; }
    int Received(int tag) const;
    int LobbyClients() const;
    int GameClients() const;

    // A tiny media pack of the given entries (name, data).
    static std::string MakePack(const std::vector<std::pair<std::string, std::string>>& entries);
    static std::string Md5Hex(const std::string& bytes);

    // Game data packs: announced (87) on the own-items player state, sent in chunks (89) in
    // answer to chunk requests (88), at most kMaxDataChunk bytes each.
    static constexpr int kMaxDataChunk = 16384;
    struct DataFile {
        int id = 0;
        int version = 1;
        std::string bytes;
        std::string announcedMd5; // the raw 16 bytes announced; empty: those of bytes
        int announcedSize = -1;   // -1: the size of bytes
        int corruptAt = -1;       // the byte at this offset goes out altered
    };
    void AddDataFile(const DataFile& file);
    void ClearDataFiles() { m_dataFiles.clear(); }
    // Chunk requests are read but never answered while set.
    void SetDataSilent(bool silent) { m_dataSilent = silent; }
    // Chunks go out with their id and offset moved by these amounts.
    void SetDataChunkShift(int idShift, int offsetShift);
    // Announces the packs to every lobby client now.
    void AnnounceDataFiles();
    struct DataChunkRequest {
        int id, offset, size;
    };
    const std::vector<DataChunkRequest>& DataChunkRequests() const { return m_dataRequests; }
    // Shop, own items, own page and tournaments: what the server answers, set by a test.
    struct ShopGroup {
        int id = 0;
        std::string name;
        int type = 0;
        int value = 0; // copied into owned items
        int count = 0;
    };
    struct ShopItem {
        int id = 0;
        std::string name, shortText, fullText;
        int price = 0, giftPrice = 0, refillPrice = 0, groupId = 0, amount = 0, state = 0;
        int packId = 0;
        std::string displayName;
        int kind = 0;
        std::vector<std::pair<int, std::string>> options; // the buy options, id and text
        bool startsEnabled = false;                       // once bought
    };
    struct ShopList {
        std::vector<ShopGroup> groups;
        std::vector<ShopItem> items;
    };
    struct MatchResult {
        int outcome = 0;
        int points = 0;
        std::string opponent;
    };
    // A player id of -1 in the scores stands for the asking player.
    struct PlayerScores {
        int playerId = -1;
        std::vector<int> scores;
    };
    // An achievement a player earns after so many matches and wins.
    struct Achievement {
        std::string key, title;
        int matches = 0, wins = 0;
        std::string text; // what it was earned for
    };
    // The tournament the results' points add up in.
    static constexpr int kTournamentPoints = 0;
    // A result's room key: the room id above these bits, the match in the room below (all of
    // the match number: a room can hold any number of rematches).
    static constexpr int kRoomMatchBits = 32;
    // How long a match's reports and outcome are kept after its room closes: a survivor's
    // report, or a cut-off player coming back, still finds it. At most kKeptMatches are kept.
    static constexpr int64_t kKeptMatchMs = 10 * 60 * 1000;
    static constexpr size_t kKeptMatches = 4096;
    // A seated player of an undecided match from whom nothing came for this long is taken as
    // gone: players send a clock request every 2 s (every 6 s while unanswered), and a
    // partition that recovers is over well within it.
    static constexpr int64_t kMatchSilentMs = 15 * 1000;
    // Tests shorten it.
    void SetMatchSilence(int64_t ms) { m_matchSilentMs = ms; }
    struct ShopScript {
        int coins = 0;              // what a new player starts with
        ShopList shop, mine, owned; // list kinds 0, 1 and both owned-items chains
        int emptyOwnedBatchAt = -1; // the owned-items batch at this offset comes back empty
        std::map<int, std::string> icons[2]; // item id -> image bytes, small and large
        std::vector<std::pair<int, std::string>> buyOptions; // option type, text
        std::string buyOptionsError, buyError, stateError, giftError, giftBuyError;
        int otherItemOff = 0;            // the item an item-state answer switches off
        int giftValue = 0;               // the gift answer's player id or error code
        std::vector<ShopItem> giftItems; // items a player can be given
        std::vector<MatchResult> results;
        std::vector<std::string> achievements; // shown to every player before earned ones
        // The catalogue's achievements replace these.
        std::vector<Achievement> achievementRules{
            {"first-match", "First match", 1, 0, "Play a match online."},
            {"first-win", "First win", 1, 1, "Win a match online."},
            {"ten-matches", "Ten matches", 10, 0, "Play ten matches online."},
            {"ten-wins", "Ten wins", 10, 10, "Win ten matches online."}};
        std::vector<std::string> scoreNames;
        std::vector<PlayerScores> scores;
        int scoreMode = -1; // the mode the scores answer names; -1 echoes the request's
        std::map<std::string, std::pair<std::string, std::string>> imageLinks; // key -> image, link
        std::map<std::string, std::string> imageLinkLabels;                    // key -> label
        std::string imageLinkLabel; // when set, the label of every key
    };
    ShopScript shop;

    // Language changes: the codes the client announced, in order.
    const std::vector<std::string>& LanguageChanges() const { return m_languageChanges; }

    // Where the program prints what happens.
    std::function<void(const std::string&)> log;

    // Player lists, follows, blocks and avatars. The lists hold the logged-in players and
    // these listed ones, in group order; a search keeps the names holding its text.
    struct ListedPlayer {
        int id = 0;
        std::string name;
        std::string location;
        std::string comment;
        int flags = 0x1;
        int wins = 0, ties = 0, losses = 0;
        int followers = 0, followers2 = 0;
        int group = 0;
        bool stored = false; // a logged-in player, whose figures the store holds
    };
    void AddListedPlayer(const ListedPlayer& player);
    // Group names by index; the players logged in are in group 0, named in each client's
    // language unless set here.
    void SetPlayerGroups(const std::vector<std::string>& names) { m_playerGroups = names; }
    // Sent as message 85 after every batch (or room list) naming the player; a player without
    // one of its own gets one of the content's pictures, by id.
    void SetAvatar(int playerId, const std::string& image) { m_avatars[playerId] = image; }
    bool Follows(int follower, int target);
    bool Blocks(int player, int target);
    // Own page: the asking player's own record (list kind 32) shows these figures; its id
    // and name are the player's.
    ListedPlayer ownRecord;
    // Checks of what clients may do: the login throttle (its clock may be set by a test),
    // the requests answered only after a login, and the room chat's lines as the server
    // makes them from what the client sent.
    CLobbyLoginThrottle& LoginThrottle() { return m_loginThrottle; }
    static bool NeedsLogin(int tag);

    // The elements of a received message by number (the last of a number wins).
    static std::map<int, std::string> FieldsOf(const std::string& message);
    // The received messages of one tag, oldest first.
    std::vector<std::string> ReceivedOf(int tag) const;

private:
    struct Client {
        int fd = -1;
        bool game = false;
        std::string in;
        // Answers not yet taken, in the pieces they go out in, the front one sent up to
        // outFront; outBytes in all; drainedAt: when the queue last began or moved.
        std::deque<std::string> out;
        size_t outFront = 0, outBytes = 0;
        int64_t drainedAt = 0;
        int64_t partialSince = 0; // when the unfinished message at the front began; 0 none
        uint32_t address = 0;     // the peer's IPv4 address
        uint32_t events = 0;      // what the event loop waits for on it
        bool doomed = false;      // on the list of those to remove at the end of the pass
        bool resuming = false;    // on the list of those whose held requests go on
        bool flushing = false;    // answers queued in this pass, sent at its end
        std::list<Client>::iterator self;
        uint64_t seq = 0;        // the order it connected in, which lists keep
        int indexedPlayer = -1;  // as the lobby index holds it
        int64_t indexedRoom = 0; // as the room index holds it
        int playerId = -1;
        std::string name;
        int64_t room = 0;
        bool ready = false;
        bool matchWanted = false;
        int matchGame = 0, matchPlayers = 2; // of the last match request
        bool closing = false;
        bool advertised = false; // one advertisement per connection
        // Game data relayed from it in the current match, told once the match ends.
        int64_t relayedMessages = 0, relayedBytes = 0;
        // The flood budget: messages and bytes it may still send, refilled with time.
        double messageBudget = 0, byteBudget = 0;
        int64_t budgetAt = 0, heardAt = 0; // milliseconds of the steady clock
        // The player name that passed this connection's name check, and its account text.
        std::string registerName;
        std::string registerSalt;
        // The language the client told at connecting or changed to since.
        std::string language = "en";
    };
    using Elements = CLobbyMessageReader::Elements;
    struct Language {
        std::string code, package, pack;
    };
    struct Room {
        int64_t id = 0;
        std::vector<int> players;
        int match = 0;         // matches started in the room
        std::set<int> rematch; // players who asked for the next match
    };
    // One match's reports and how it ended; kept a while after its room closed.
    enum MatchState { MATCH_OPEN, MATCH_DECIDED, MATCH_DISPUTED };
    struct MatchRecord {
        int64_t room = 0;
        int match = 0;
        std::vector<int> players;
        std::map<int, std::string> names;
        std::map<int, int> reports; // reporter -> the winner it named, 0 for a tie
        std::set<int> gone;         // players out of the match: left, closed or silent
        MatchState state = MATCH_OPEN;
        int winner = 0;      // once decided; 0 a tie
        int64_t endedAt = 0; // steady-clock ms when decided or its room closed; 0 neither
    };

    // Connections: Connections.cpp.
    void Accept(int listener, bool game);
    bool ReadFrom(Client& client);
    bool HandleInput(Client& client);
    bool WithinBudget(Client& client, size_t bytes);
    bool HasRoom(const Client& client) const { return client.outBytes < m_limits.queueRoom; }
    static bool LoggedIn(const Client& client)
    {
        return client.game ? client.ready : client.playerId >= 0;
    }
    void Flush(Client& client);
    // Sends what clients were given since the last time, each one's in as few sends as the
    // chunking allows.
    void FlushQueued();
    void Queue(Client& client, std::string bytes);
    // The steady clock in ms, read once a pass while the event loop runs.
    int64_t PassMs() const { return m_inPass ? m_passMs : SteadyMs(); }
    void CutOff(Client& client, const std::string& why);
    void Doom(Client& client);
    void Watch(Client& client);
    void RestListeners(bool rest);
    void Scan(int64_t now);
    void Reap();
    // The lobby connection by player and the game connections by room, kept up to date
    // after each message, so a lookup does not walk every client.
    void Reindex(Client& client);
    void Unindex(Client& client);
    std::vector<Client*> RoomClients(int64_t room);
    // The logged-in lobby connections in the order they connected, kept as they log in and
    // out, so a list page or the game lobby's list does not walk every client.
    const std::vector<Client*>& Online();
    // Whether the client waits for the online button's pairing; the waiting ones are kept
    // apart, so a login or a leave tells them without a walk over every client.
    void SetMatchWanted(Client& client, bool wanted);
    void Handle(Client& client, const std::string& message);
    void HandleLobby(Client& client, int tag, const Elements& e, const std::string& message);
    void HandleGame(Client& client, int tag, const Elements& e, const std::string& message);
    void Login(Client& client, const Elements& e);
    // Own accounts: the name-only login's challenge, the check of the password response,
    // the player-name check and the registration.
    void NameLogin(Client& client, const Elements& e);
    void GuestLogin(Client& client);
    void AccountLogin(Client& client, const std::string& user, const std::string& response);
    void ConfirmUserName(Client& client, const Elements& e);
    void ConfirmEmail(Client& client, const Elements& e);
    static std::string ElementText(const Elements& e, int n);
    static int64_t ElementInt(const Elements& e, int n, int64_t otherwise);
    // The game's lobby: Lobby.cpp.
    static bool InLobby(const Client& c);
    void MatchRequest(Client& client, const std::map<int, std::string>& e);
    void SendLobbyPlayers(Client& client);
    void TellWaitingPlayers();
    void OpenRoom(const std::vector<int>& players);
    Room* FindRoom(int64_t id);
    void StartMatch(Room& room);
    void GameReady(Client& client, const std::map<int, std::string>& e);
    void Relay(Client& client, int tag, const std::string& message);
    void ReportedResult(Client& client, const Elements& elements);
    // Match records and their outcome: Match.cpp.
    MatchRecord* CurrentMatch(int64_t room);
    void OpenMatchRecord(const Room& room);
    void PruneMatches();
    void PlayerGone(int64_t room, int player);
    void Decide(MatchRecord& match);
    void KeepOutcome(MatchRecord& match, int winner);
    void CheckSilentPlayers(const Client& from);
    bool SameAddress(int fdA, int fdB) const;
    static int64_t SteadyMs();
    void KeepResult(int player, const CLobbyStore::Result& result);
    void GrantAchievements(int player);
    void MatchEnd(Client& client, const std::map<int, std::string>& e);
    void LeaveRoom(Client& client);
    std::string GameAddress(const Client& client) const;
    void Send(Client& client, std::string bytes);
    void Close(Client& client);
    void ForgetChallenges(int playerId);
    void AddChallenge(int target, int challenger);
    void DropChallenge(int target);
    Client* LobbyClient(int playerId);
    std::string PlayerName(int playerId);
    std::string RoomMessage(const Room& room, const Client& to);

    // The room chat's scripted replies, and a line relayed with its sender and kind set here.
    void AnswerChatAvatars(Client& client);
    void RelayChat(Client& client, const Elements& elements);
    void Log(const std::string& line);
    std::string DataFileListMessage() const;
    void SendDataChunk(Client& client, int id, int offset, int size);
    // Player lists, follows, blocks and avatars.
    void SendPlayerList(Client& client, const std::map<int, std::string>& e);
    void ChangeFollow(Client& client, const std::map<int, std::string>& e);
    void ChangeBlock(Client& client, const std::map<int, std::string>& e);
    // The players a list shows, in its order: the logged-in ones (by connection) then the
    // listed ones (by group); only those of a page are made into records.
    struct DirectoryView {
        // Either all the logged-in ones but the asker's own connections (at the places
        // skipped, in order), or those a search or follows kept.
        const std::vector<Client*>* all = nullptr;
        std::vector<size_t> skipped;
        std::vector<const Client*> kept;
        std::vector<ListedPlayer> listed;
        size_t Online() const { return all ? all->size() - skipped.size() : kept.size(); }
        size_t Size() const { return Online() + listed.size(); }
        ListedPlayer At(size_t i) const;
    };
    DirectoryView Directory(const Client& asker, int kind, const std::string& search);
    std::string PlayerRecord(const Client& asker, const ListedPlayer& player);
    void SendAvatars(Client& client, const std::vector<ListedPlayer>& players);
    const std::string* AvatarOf(int playerId) const;
    // Own page: the own record and avatar.
    void SendOwnRecord(Client& client, int first);

    // Shop, own items, own page and tournaments.
    void SendShopGroups(Client& client, int kind);
    void SendShopItems(Client& client, int kind, int count, int offset);
    void SendShopIcons(Client& client, const std::vector<int>& ids, int sizeKind);
    static std::string ShopItemRecords(const std::vector<ShopItem>& items, size_t first,
                                       size_t count);
    // The shop list, or the asking player's own items (scripted ones when a test set them).
    ShopList ListFor(const Client& client, int kind);
    const ShopItem* FindShopItem(int id) const;
    // Buying, refilling, gifts and switching items on: Purchase.cpp.
    void SendBuyOptions(Client& client, int itemId, int kind);
    void SendBuyResponse(Client& client, int itemId, int kind, const std::vector<int>& choices);
    void SendItemState(Client& client, int itemId, int state);
    void SendGiftItems(Client& client, int playerId);
    void SendGiftBuyResponse(Client& client, int playerId, const std::vector<int>& itemIds);
    std::string Gift(Client& client, int receiver, const ShopItem& item);
    void Notify(Client& to, const std::string& text);
    void SendCoins(Client& client);
    void SendMatchResults(Client& client);
    void SendAchievements(Client& client);
    void SendTournamentScores(Client& client, const std::vector<int>& ids, int mode);
    void SendImageAndLink(Client& client, const std::string& key);
    void TakeCatalogue(const CLobbyCatalogue& catalogue, const std::string& dir);
    void SendAdvertisement(Client& client);
    // The content's advertisements with their pictures, made into messages as they are sent.
    struct AdvertContent {
        CLobbyCatalogue::Advert advert;
        std::string image;
    };
    std::vector<AdvertContent> m_adverts;
    // The catalogue's texts in each language it gives them in, by language code.
    struct Localised {
        ShopList shop;
        std::map<std::string, std::pair<std::string, std::string>> imageLinks;
        std::map<std::string, std::string> imageLinkLabels;
        std::vector<AdvertContent> adverts;
        std::map<std::string, Achievement> achievements; // by key: the title and text
        CLobbyCatalogue::Words words;
    };
    std::map<std::string, Localised> m_localised;
    // The server's words in the file's own language (English when no content is loaded).
    CLobbyCatalogue::Words m_words = CLobbyCatalogue::EnglishWords();
    // The language whose catalogue texts are in place of the file's own in shop, m_adverts
    // and the picture links; empty: the file's own.
    std::string m_textsInPlace;
    // Puts the catalogue's texts of a language in place, the file's own ones back first;
    // empty or a language the catalogue does not give puts the file's own back.
    void UseLanguage(const std::string& code);
    // The shop's list as a client of that language reads it, whichever texts are in place.
    const ShopList& ShopIn(const std::string& code) const;
    // A word and an achievement in the client's language, else the file's own.
    const std::string& Word(const Client& client, CLobbyCatalogue::Word word) const;
    Achievement AchievementIn(const Client& client, const Achievement& rule) const;
    int m_advertFlags = 0;
    // Language changes.
    void OnChangeLanguage(Client& client, const Elements& elements);
    std::vector<std::string> m_languageChanges;

    // What the end-to-end tests read in the lobby's output: game data relayed between the
    // players of a room (once a match, then counted) and the results they report.
    void CountRelay(Client& from, const Client& to, size_t bytes);
    void LogRelayed(Client& client);
    void ForgetRoom(int player, int64_t room);
    void LogMatchResult(const Client& from, const std::vector<int>& players,
                        const std::vector<int>& ranks);

    std::string m_host = "127.0.0.1";
    int m_lobbyListener = -1;
    int m_gameListener = -1;
    int m_lobbyPort = 0;
    int m_gamePort = 0;
    int64_t m_acceptRestUntil = 0; // steady-clock ms until which the listeners rest; 0 none
    std::string m_error;
    std::list<Client> m_clients;
    Limits m_limits;
    int m_epoll = -1;
    std::vector<Client*> m_doomed;
    std::vector<Client*> m_resume;
    std::vector<Client*> m_flushing;
    bool m_inPass = false;
    int64_t m_passMs = 0;
    Client* m_handling = nullptr; // the client whose message is being handled
    size_t m_inputBytes = 0;      // all clients' unread input
    int64_t m_nextScan = 0;
    std::unordered_map<int, std::vector<Client*>> m_byPlayer;
    std::vector<Client*> m_online;  // by seq
    std::vector<Client*> m_waiting; // matchWanted, any order
    uint64_t m_nextSeq = 0;
    std::unordered_map<int64_t, std::vector<Client*>> m_byRoom;
    std::unordered_map<uint32_t, int> m_perAddress;
    std::set<uint32_t> m_refusing; // addresses at their cap, said once until one leaves
    bool m_recording = true;
    std::vector<int> m_receivedTags;
    std::vector<std::string> m_receivedMessages;

    ConnectReply m_connectReply = CONNECT_ACCEPT;
    std::string m_connectText;
    int m_connectCode = -5;
    int m_redirectPort = 0;
    CLobbyStore m_store;
    CLobbyLoginThrottle m_loginThrottle;
    int m_refusalId = 0;
    std::string m_refusalText;
    int m_challengeCounter = 0;
    std::vector<Language> m_languages;
    std::string m_languageOverride;
    std::string m_themeName, m_themePack;
    std::map<int, int> m_challenges;                       // target -> challenger
    std::unordered_map<int, std::set<int>> m_challengesBy; // challenger -> targets
    std::map<int64_t, Room> m_rooms;                       // by id, the order they opened in
    std::unordered_map<int, std::set<int64_t>> m_roomsOf;  // player -> its rooms
    std::unordered_map<int64_t, size_t> m_currentMatch;    // room -> its last record
    void IndexMatches();
    int64_t m_nextRoom = 100;
    std::vector<MatchRecord> m_matches; // oldest first
    int64_t m_matchSilentMs = kMatchSilentMs;

    std::vector<ListedPlayer> m_listedPlayers;
    std::vector<std::string> m_playerGroups; // empty: one group of the logged-in players
    std::map<int, std::string> m_avatars;
    std::vector<std::string> m_avatarPictures; // the content's, handed out by player id

    Chunking m_chunking = CHUNK_WHOLE;
    int m_split = 1;
    bool m_dropNext = false;
    bool m_silent = false;

    std::vector<DataFile> m_dataFiles;
    std::vector<DataChunkRequest> m_dataRequests;
    bool m_dataSilent = false;
    int m_dataIdShift = 0;
    int m_dataOffsetShift = 0;
};
