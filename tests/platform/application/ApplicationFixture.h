/*
 * Each double appends a short text per logged call to a Log that the test owns, so one vector
 * shows the order of calls across several objects. The doubles keep a bare pointer to that log,
 * which must outlive them, as some write to it even from their destructors. Answers come from
 * public fields that a test may change between calls. The two makers also publish the object they
 * made last, so a test can reach what the application asked for. MakePlatformPacks prepares the
 * files on disk and has to run before anything opens them.
 */
#pragma once
// The platform application without a window: its packs in a folder of the test's scratch
// space, recording states and a recording game, and fakes of the session and menu seams.
#include "ResourceFixture.h"
#include "TestApplication.h"
#include "engine/runtime/TorvelArrays.h"
#include "platform/application/gameinterface/QuorGameState.h"
#include "platform/application/QuorHallixApplication.h"
#include "platform/application/QuorMenu.h"
#include "platform/application/QuorSessionLink.h"
#include "platform/network/QuorChatEntry.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Log = std::vector<std::string>;

// A state that writes every call into a shared log, with answers the test chooses.
class CRecordingState : public IQuorState {
public:
    // The name becomes the prefix of each entry, so two states named "a" and "b" sharing a log
    // stay apart as "a.Enter" and "b.Enter".
    CRecordingState(const std::string& name, Log* log) : m_name(name), m_log(log) {}
    // Logging the deletion lets a test check that it comes after Release, and that it happens at
    // all.
    ~CRecordingState() override { Note("deleted"); }
    int Init(CQuorApplication*) override
    {
        // Noted before the answer is given, so an Init that returns a failing initResult still
        // shows in the log.
        Note("Init");
        return initResult;
    }
    void Release() override { Note("Release"); }
    int Enter() override
    {
        Note("Enter");
        return 1;
    }
    void Leave() override { Note("Leave"); }
    int Update(float) override
    {
        Note("Update");
        // The request is made from inside Update, while the caller is still working with this
        // state, and it does not depend on updateResult: both can be set at once.
        if (closeInUpdate) RequestClose();
        return updateResult;
    }
    void Render() override { Note("Render"); }
    int OnPointerDown(int, int, int) override { return Input("down"); }
    int OnPointerUp(int, int, int) override { return Input("up"); }
    int OnPointerMove(int, int, int) override { return Input("move"); }
    int OnWheel(int, int, int) override { return Input("wheel"); }
    // The number follows without a space: key 27 on a state named "a" is logged as "a.key27".
    // Focus changes are written the same way, as "a.focus0" or "a.focus1".
    int OnKeyDown(int key) override { return Input("key" + std::to_string(key)); }
    int OnChar(int) override { return Input("char"); }
    int OnFocusChanged(int active) override { return Input("focus" + std::to_string(active)); }
    int OnLanguageChanged(const CTorvelString&) override { return Input("language"); }

    void Note(const std::string& what) { m_log->push_back(m_name + "." + what); }
    int Input(const std::string& what)
    {
        Note(what);
        return inputResult;
    }

    int initResult = 1;
    // Starts at 0, unlike the other two results, so a test that needs another answer from Update
    // must set it.
    int updateResult = 0;
    int inputResult = 1;
    bool closeInUpdate = false;

private:
    std::string m_name;
    Log* m_log;
};

// A menu state that records what the application asks of it and of its parts.
class CRecordingMenu : public IQuorMenu, public IQuorMenuLogin, public IQuorRoomView {
public:
    explicit CRecordingMenu(Log* log) : m_log(log) {}
    // One object plays the menu, its login and its room view, so calls through all three
    // interfaces land in one log under the same "menu." prefix, and the returned pointers live
    // just as long as the menu.
    IQuorMenuLogin* GetLogin() override { return this; }
    IQuorRoomView* GetRoomView() override { return this; }
    int Init(CQuorApplication*) override { return Note("Init", initResult); }
    void Release() override { Note("Release", 0); }
    int Enter() override { return Note("Enter", 1); }
    void Leave() override { Note("Leave", 0); }
    int Update(float) override { return Note("Update", 1); }
    void Render() override { Note("Render", 0); }
    // The three queries answer without logging, so however often they are polled the log holds no
    // entries from them.
    int IsLoggedIn() override { return loggedIn; }
    int IsInRoom() override { return inRoom; }
    int IsGuest() override { return guest; }
    void ShowPage(const CTorvelString& name, int overlay) override
    {
        char buffer[256];
        name.ToUtf8(buffer, sizeof buffer);
        Note(std::string("ShowPage ") + buffer + " " + std::to_string(overlay), 0);
    }
    void Relogin() override { Note("Relogin", 0); }
    void Logout() override { Note("Logout", 0); }
    void OnRoomEntered() override { Note("OnRoomEntered", 0); }
    void OnRoomLeft() override { Note("OnRoomLeft", 0); }
    void UpdateChatButtons(int on) override { Note("UpdateChatButtons " + std::to_string(on), 0); }
    int OnChatEntry(CQuorChatEntry* entry, int incoming) override
    {
        // The entry is read at once and not kept, so it has to be valid only during the call, but
        // it may not be null.
        Note("ChatEntry " + std::to_string(entry->kind) + " " + std::to_string(incoming), 0);
        return 0;
    }
    void OnChatMessage(CQuorChatEntry* entry, int incoming) override
    {
        // Kind, player and direction follow in that order: kind 2 from player 7 with incoming 1
        // gives "menu.ChatMessage 2 7 1".
        Note("ChatMessage " + std::to_string(entry->kind) + " " + std::to_string(entry->playerId) +
                 " " + std::to_string(incoming),
             0);
    }
    void ExitRoom(int value) override { Note("ExitRoom " + std::to_string(value), 0); }

    // Passes the result through so that a method can log and answer in one expression; void
    // methods hand in 0 and drop it.
    int Note(const std::string& what, int result)
    {
        m_log->push_back("menu." + what);
        return result;
    }
    int initResult = 1;
    int loggedIn = 0;
    int inRoom = 0;
    int guest = 0;

private:
    Log* m_log;
};

// Makes a new menu at each call and never deletes one; that is left to whoever receives it.
class CRecordingMenuMaker : public IQuorMenuMaker {
public:
    explicit CRecordingMenuMaker(Log* log) : m_log(log) {}
    IQuorMenu* MakeMenu(CQuorApplication*) override
    {
        made = new CRecordingMenu(m_log);
        // Copied before the menu is handed out, because its Init may run before the test gets hold
        // of it. A failing result must therefore be set on the maker beforehand.
        made->initResult = initResult;
        return made;
    }
    // Null until the first MakeMenu, then the newest menu. It is not cleared when that menu is
    // deleted.
    CRecordingMenu* made = nullptr;
    int initResult = 1;

private:
    Log* m_log;
};

// Logs the numbers of outgoing calls and drops texts, arrays and bytes, so a test can check how
// much relay data was sent but not what it held.
class CFakeSession : public IQuorSessionLink {
public:
    explicit CFakeSession(Log* log) : m_log(log) {}
    ~CFakeSession() override { m_log->push_back("session.deleted"); }
    // Silent on purpose of a readable log: an entry per frame would bury the calls that matter.
    void Update(float) override {}
    void Shutdown() override { m_log->push_back("session.Shutdown"); }
    int GetStatus() override { return status; }
    void ChangeLanguage(const CTorvelString&) override
    {
        m_log->push_back("session.ChangeLanguage");
    }
    int SendChallenge(int kind, int players) override
    {
        m_log->push_back("session.SendChallenge " + std::to_string(kind) + " " +
                         std::to_string(players));
        return 1;
    }
    int CancelChallenge() override { return 1; }
    void CloseGameSocket() override { m_log->push_back("session.CloseGameSocket"); }
    void SendRelayData(const uint8_t*, int length) override
    {
        m_log->push_back("session.SendRelayData " + std::to_string(length));
    }
    void SendMatchResult(const CTorvelIntArray&, const CTorvelIntArray&, int leaving) override
    {
        m_log->push_back("session.SendMatchResult " + std::to_string(leaving));
    }
    void SendMatchEnd(int rematch) override
    {
        m_log->push_back("session.SendMatchEnd " + std::to_string(rematch));
    }
    void SendChatMessage(const CTorvelString&, int kind) override
    {
        m_log->push_back("session.SendChat " + std::to_string(kind));
    }
    CTorvelString GetQueryString() override { return CTorvelString("q=1"); }
    CTorvelString GetLinkCheck() override { return CTorvelString("check"); }
    CTorvelString GetToken() override { return CTorvelString("token"); }
    int GetOwnPlayerId() override { return ownId; }
    int GetRelease() override { return 3; }
    // There is no lobby here, so code run against this session has to cope with null.
    CQuorLobby* GetLobby() override { return nullptr; }

    int status = 1;
    int ownId = 7;

private:
    Log* m_log;
};

class CFakeSessionMaker : public IQuorSessionMaker {
public:
    explicit CFakeSessionMaker(Log* log) : m_log(log) {}
    IQuorSessionLink* MakeSession(CQuorHallixApplication*, int* result) override
    {
        // On failure the caller gets null and the code 9 in result. On success result is left
        // untouched, so the caller must have given it a value before the call.
        if (fail) {
            *result = 9;
            return nullptr;
        }
        made = new CFakeSession(m_log);
        return made;
    }
    // The destructor is virtual, so deleting through the interface still logs "session.deleted".
    // The made pointer keeps its old value and must not be followed afterwards.
    void ReleaseSession(IQuorSessionLink* link) override { delete link; }
    // Connect and Reconnect share one answer and log nothing; Disconnect alone leaves an entry,
    // under "connection." rather than "session.".
    int Connect() override { return connected; }
    int Reconnect() override { return connected; }
    void Disconnect() override { m_log->push_back("connection.Disconnect"); }
    CFakeSession* made = nullptr;
    int connected = 1;
    bool fail = false;

private:
    Log* m_log;
};

// A game that records what the platform tells it.
class CRecordingGame : public IQuorGameState {
public:
    explicit CRecordingGame(Log* log) : m_log(log) {}
    ~CRecordingGame() override { m_log->push_back("game.deleted"); }
    int Init(IQuorGameImport* platform) override
    {
        // The first platform that is not null stays: a second Init with another one does not
        // replace it.
        if (!m_platform) m_platform = platform;
        return 1;
    }
    // The platform's services handed over at Init, or null.
    IQuorGameImport* Platform() const { return m_platform; }
    void Release() override { m_log->push_back("game.Release"); }
    int Enter() override { return 1; }
    void Leave() override {}
    int Update(float) override { return 1; }
    void Render() override {}
    int OnFocusChanged(int active) override
    {
        m_log->push_back("game.focus" + std::to_string(active));
        return 1;
    }
    // The achievement tests set up their stations with this same number.
    int GetGameId() override { return 72; }
    CTorvelString GetVersion() override { return CTorvelString("1.0"); }
    CTorvelString GetGameName() override { return CTorvelString("Thornet"); }
    int GetLobbyPlayers() override { return 2; }
    int GetMatchPlayers() override { return 2; }
    CTorvelString GetApplicationKey() override { return CTorvelString(); }
    void Pause() override {}
    void Resume() override {}
    void MatchRequestFailed() override { m_log->push_back("game.MatchRequestFailed"); }
    void GameStart(int flag) override
    {
        m_log->push_back("game.GameStart " + std::to_string(flag));
    }
    void SessionEnd() override {}
    void OpponentLeft(int id) override
    {
        m_log->push_back("game.OpponentLeft " + std::to_string(id));
    }
    float GetTimerValue() override { return 0.0f; }
    void GameDataReceived(const uint8_t*, int length) override
    {
        // Only the length is kept, so 12 bytes received show as "game.Data 12".
        m_log->push_back("game.Data " + std::to_string(length));
    }
    void OnGameDisconnected(int) override {}
    void OnLobbyDisconnected(int) override {}

private:
    Log* m_log;
    IQuorGameImport* m_platform = nullptr;
};

// Writes the platform's packs into the folder; leave out names to leave packs out.
inline void MakePlatformPacks(const std::string& folder,
                              const std::vector<std::string>& without = {})
{
    std::filesystem::create_directories(ScratchPath(folder));
    // Names must match the whole file name, such as "quorfonts_240.tvp"; a name that matches no
    // pack leaves out nothing.
    auto wanted = [&](const std::string& n) {
        for (const auto& w : without)
            if (w == n) return false;
        return true;
    };
    std::string language;
    for (
        char c : std::string(
            "NAME=English\r\nCODE=en\r\nFLAGS=\r\nSPECIAL_CHARS=0\r\n0=zero\r\n1=Closing in %d\r\n2=%s %s\r\n3=You are offline\r\n")) {
        // Each character becomes two bytes, low byte first, so 'N' is written as 4E 00. This holds
        // for plain ASCII, which is all the text above contains.
        language.push_back(c);
        language.push_back('\0');
    }
    WriteScratch(folder + "/en.txt", language);
    // The platform's own layouts, every file that menu_root.xml may import with them.
    std::vector<std::pair<std::string, std::string>> layouts;
    // The iterator throws if the source folder is missing, so a wrong THORNET_SOURCE_DIR stops the
    // test here rather than giving an empty layouts pack.
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(THORNET_SOURCE_DIR) / "content/quorlayouts")) {
        if (entry.path().extension() != ".xml") continue;
        const std::string layout = entry.path().filename().string();
        // Binary mode keeps the bytes as they are, without line-end conversion on Windows.
        std::ifstream in(entry.path(), std::ios::binary);
        WriteScratch(folder + "/" + layout, std::string(std::istreambuf_iterator<char>(in), {}));
        // The first name is the path inside the pack, the second the scratch file it is filled
        // from: "menu_root.xml" is stored as "l/menu_root.xml".
        layouts.push_back({"l/" + layout, folder + "/" + layout});
    }
    // This one 4 by 4 picture is the sole entry of the sounds, fonts and lobby packs.
    WritePng(folder + "/bg.png", 4, 4, 0xFF336699);
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
        packs = {
            {"quorlanguage_en.tvp", {{"lang/en.txt", folder + "/en.txt"}}},
            {"quorsounds.tvp", {{"s/bg.png", folder + "/bg.png"}}},
            {"quorlayouts.tvp", layouts},
            {"quorfonts_240.tvp", {{"f/bg.png", folder + "/bg.png"}}},
            {"quorlobby_240.tvp", {{"b/bg.png", folder + "/bg.png"}}},
        };
    for (const auto& p : packs) {
        // Removed even when the pack is not wanted, since the folder may still hold it from an
        // earlier call. With "quorsounds.tvp" left out, the other four are written anew and no old
        // sounds pack remains.
        std::filesystem::remove(ScratchPath(folder + "/" + p.first));
        if (wanted(p.first)) MakePack(folder + "/" + p.first, p.second);
    }
}
