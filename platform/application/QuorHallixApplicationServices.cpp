// Sound, music and vibration preferences; the game-related operations; status toasts and
// the notification filter; the calls into the menu state's parts.
#include "platform/application/QuorHallixApplication.h"

#include "TorvelSound/TorvelSoundEngine.h"
#include "TorvelSound/TorvelSoundMusicPlayer.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorDevice.h"
#include "platform/application/gameinterface/QuorGameState.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorMenu.h"
#include "platform/application/QuorSessionLink.h"
#include "platform/application/QuorStats.h"
#include "platform/application/QuorToastNotification.h"
#include "platform/network/QuorChatEntry.h"

namespace {
// Volumes run from 0 to 100 in the setters below.
constexpr int kMaxVolume = 100;
// The game connection's bits while the player is in a room.
constexpr int kGameConnected = 0x100;
// Chat entry kinds the application sends.
constexpr int kNoticeLeave = 1;
constexpr int kNoticeRematch = 4;
constexpr int kNoticePlayerLeft = 5;
// Bits of m_deferredEnd, which is -1 when no end of match is waiting. A plain leave with neither
// bit is stored as 0, so a waiting request must be tested with >= 0.
constexpr int kDeferredRematch = 1;
constexpr int kDeferredFlag = 2;

int Clamp(int v) { return v < 0 ? 0 : (v > kMaxVolume ? kMaxVolume : v); }

CTorvelString Text(const char* s) { return CTorvelString(s); }

// The menu's parts the application calls, none without a menu.
IQuorRoomView* RoomViewOf(IQuorMenu* menu) { return menu ? menu->GetRoomView() : nullptr; }
IQuorMenuLogin* LoginOf(IQuorMenu* menu) { return menu ? menu->GetLogin() : nullptr; }
} // namespace

// --- preferences ----------------------------------------------------------------------------

int CQuorHallixApplication::StoredInt(const char* key, int defaultValue, int asBool)
{
    // A missing store and a missing key both give the default. The bool and int values are
    // separate fields, so asBool must match the way the key was written.
    CQuorStats::Value* v = m_stats ? m_stats->Find(Text(key)) : nullptr;
    if (!v) return defaultValue;
    return asBool ? v->boolValue : v->intValue;
}

// Changes existing keys only: a key the store does not hold is not created, and the value is
// dropped. Nothing is saved here; callers that want that call Save themselves.
void CQuorHallixApplication::StoreInt(const char* key, int value, int asBool)
{
    CQuorStats::Value* v = m_stats ? m_stats->Find(Text(key)) : nullptr;
    if (!v) return;
    if (asBool)
        v->SetBool(value);
    else
        v->SetInt(value);
}

int CQuorHallixApplication::GetSoundVolume()
{
    // Without a sound device the stored choice is still the player's, as for the music.
    if (m_soundEngine) return m_soundEngine->GetVolume();
    return StoredVolume(StoredInt("__Quor_Sounds_Volume", 0, 0));
}

void CQuorHallixApplication::SetSoundVolume(int volume)
{
    // Clamped before both uses, so the store and the engine get the same number: 130 becomes 100
    // and -5 becomes 0. A negative value must not reach the store, where it would be read as one
    // of the older scale.
    volume = Clamp(volume);
    StoreInt("__Quor_Sounds_Volume", volume, 0);
    // The engine takes any volume.
    if (m_soundEngine) (void)m_soundEngine->SetVolume(volume);
}

void CQuorHallixApplication::SetSoundMute(int mute)
{
    StoreInt("__Quor_Sounds_Mute", mute, 1);
    if (m_soundEngine) m_soundEngine->SetMute(mute);
}

int CQuorHallixApplication::GetSoundMute() { return StoredInt("__Quor_Sounds_Mute", 0, 1); }

int CQuorHallixApplication::GetMusicVolume()
{
    if (m_musicPlayer) return m_musicPlayer->GetVolume();
    return StoredVolume(StoredInt("__Quor_Music_Volume", 0, 0));
}

void CQuorHallixApplication::SetMusicVolume(int volume)
{
    volume = Clamp(volume);
    StoreInt("__Quor_Music_Volume", volume, 0);
    if (m_musicPlayer) m_musicPlayer->SetVolume(volume);
}

void CQuorHallixApplication::SetMusicMute(int mute)
{
    // The choice is stored first because PlayMusic reads it back through GetMusicMute; with the
    // old value still there, unmuting would create no player.
    StoreInt("__Quor_Music_Mute", mute, 1);
    if (mute) {
        // The position must be read before StopMusicPlayer deletes the player. When there is no
        // player, the position remembered earlier stays.
        if (m_musicPlayer) m_musicPosition = m_musicPlayer->GetPosition();
        StopMusicPlayer();
    } else if (!m_musicFile.IsEmpty()) {
        // PlayMusic assigns to m_musicFile while it still holds a reference to its path argument,
        // so it is given a copy. The place is applied with Seek only if a player was actually
        // created.
        const CTorvelString file = m_musicFile;
        const float position = m_musicPosition;
        // Without the music the game is silent, nothing more.
        (void)PlayMusic(file, m_musicLoop);
        if (m_musicPlayer) m_musicPlayer->Seek(position);
    }
}

int CQuorHallixApplication::GetMusicMute() { return StoredInt("__Quor_Music_Mute", 0, 1); }

void CQuorHallixApplication::SetAllMute(int mute)
{
    SetSoundMute(mute);
    SetMusicMute(mute);
}

int CQuorHallixApplication::PlayMusic(const CTorvelString& path, int loop)
{
    // Stopping the old player first also writes its volume to the store, from where the new player
    // picks it up below.
    StopMusicPlayer();
    // Another file starts from its beginning; the same file keeps the remembered place.
    if (m_musicFile.Compare(path) != 0) m_musicPosition = 0.0f;
    m_musicFile = path;
    m_musicLoop = loop;
    // While muted, the file and the loop flag are remembered and the call succeeds without a
    // player; SetMusicMute(0) starts the music later from these members.
    if (GetMusicMute()) return TE_OK;
    CTorvelSoundMusicPlayer* player = new CTorvelSoundMusicPlayer;
    const int opened = player->Open(this, path);
    // m_musicPlayer is still null here, so a failed open leaves the application without a player.
    // The file name stays remembered, and a later unmute tries it again.
    if (opened != TE_OK) {
        player->Close();
        delete player;
        return opened;
    }
    m_musicPlayer = player;
    CQuorStats::Value* stored = m_stats ? m_stats->Find(Text("__Quor_Music_Volume")) : nullptr;
    // Without a stored volume, GetMusicVolume asks the player just assigned, so the player keeps
    // the volume it came with.
    player->SetVolume(stored ? StoredVolume(stored->intValue) : GetMusicVolume());
    // Music is optional: a player that does not start stays silent.
    (void)player->Play(loop);
    return TE_OK;
}

// The player holds the current volume while it exists, so that is stored before it is deleted.
// File, loop flag and position are kept, which lets a mute be undone.
void CQuorHallixApplication::StopMusicPlayer()
{
    if (!m_musicPlayer) return;
    StoreInt("__Quor_Music_Volume", m_musicPlayer->GetVolume(), 0);
    m_musicPlayer->Close();
    delete m_musicPlayer;
    m_musicPlayer = nullptr;
}

// Forgetting the file as well is what separates this from a mute: a later unmute finds no name and
// starts nothing.
void CQuorHallixApplication::StopMusic()
{
    StopMusicPlayer();
    m_musicFile.Clear();
    m_musicPosition = 0.0f;
}

void CQuorHallixApplication::SetVibration(int on)
{
    StoreInt("__Quor_Vibrations", on, 1);
    // Unlike the volume and mute setters, this one saves the store at once.
    if (m_stats) m_stats->Save();
    if (m_device) m_device->SetVibration(on);
}

// Vibration counts as on when the key is missing, whereas the mute flags default to off.
int CQuorHallixApplication::GetVibration() { return StoredInt("__Quor_Vibrations", 1, 1); }

// --- the game -------------------------------------------------------------------------------

int CQuorHallixApplication::GetGameId() { return m_game ? m_game->GetGameId() : 0; }

CTorvelString CQuorHallixApplication::GetGameVersion()
{
    return m_game ? m_game->GetVersion() : CTorvelString();
}

CTorvelString CQuorHallixApplication::GetStoreName()
{
    CTorvelString name = m_game ? m_game->GetStoreName() : CTorvelString();
    return name.IsEmpty() ? Text("Ezu") : name;
}

int CQuorHallixApplication::IsInGame()
{
    // m_inRoom follows the game connection through OnGameStatusChanged, so the player can count as
    // in game before or after the game itself says so.
    if (m_inRoom) return 1;
    return m_game && m_game->IsInGame() ? 1 : 0;
}

void CQuorHallixApplication::MenuCall(int value)
{
    if (IQuorRoomView* room = RoomViewOf(m_menu)) room->ExitRoom(value);
}

// An end that comes before the result has been reported is only remembered, and ReportMatchResult
// carries it out. The first request wins: after EndMatch(0, 1) has stored 2, a later EndMatch(1,
// 0) changes nothing.
void CQuorHallixApplication::EndMatch(int rematch, int flag)
{
    if (!m_resultReported) {
        if (m_deferredEnd < 0)
            m_deferredEnd = (rematch ? kDeferredRematch : 0) | (flag ? kDeferredFlag : 0);
        return;
    }
    if (IQuorRoomView* room = RoomViewOf(m_menu)) room->UpdateChatButtons(0);
    // A rematch keeps the room view open, and flag has no effect on it. Otherwise flag picks the
    // notice the others receive, and the room view is told that the room was left.
    if (rematch) {
        SendChatNotice(kNoticeRematch);
        if (m_session) m_session->SendMatchEnd(rematch);
    } else {
        SendChatNotice(flag ? kNoticePlayerLeft : kNoticeLeave);
        if (m_session) m_session->SendMatchEnd(0);
        if (IQuorRoomView* room = RoomViewOf(m_menu)) room->OnRoomLeft();
    }
    // Reset for the next match, whose early EndMatch must be deferred again.
    m_resultReported = 0;
}

void CQuorHallixApplication::ReportMatchResult(const CTorvelIntArray& playerIds,
                                               const CTorvelIntArray& ranks, int leaving)
{
    // Must be set before EndMatch is called below, which would otherwise store the request instead
    // of carrying it out.
    m_resultReported = 1;
    if (m_session) m_session->SendMatchResult(playerIds, ranks, leaving);
    if (IQuorRoomView* room = RoomViewOf(m_menu)) room->UpdateChatButtons(1);
    if (leaving) {
        EndMatch(0, 1);
        if (IQuorRoomView* room = RoomViewOf(m_menu)) room->OnRoomLeft();
        return;
    }
    if (m_deferredEnd >= 0) {
        // Taken out and cleared before use, so it runs once. A stored 1 becomes EndMatch(1, 0) and
        // a stored 2 becomes EndMatch(0, 1).
        const int deferred = m_deferredEnd;
        m_deferredEnd = -1;
        EndMatch(deferred & kDeferredRematch, (deferred & kDeferredFlag) ? 1 : 0);
        IQuorRoomView* room = RoomViewOf(m_menu);
        if (!(deferred & kDeferredRematch) && room) room->OnRoomLeft();
    }
}

void CQuorHallixApplication::OnGameData(const uint8_t* bytes, int length)
{
    if (m_game) m_game->GameDataReceived(bytes, length);
}

void CQuorHallixApplication::OnMatchStarted(int, int gameServer)
{
    // An end request left from the previous match would otherwise finish this one as soon as its
    // result is reported.
    m_deferredEnd = -1;
    if (IQuorRoomView* room = RoomViewOf(m_menu)) room->OnRoomEntered();
    if (m_game) m_game->GameStart(gameServer);
    if (m_device) m_device->Vibrate(0);
}

void CQuorHallixApplication::OnPlayerLeft(int playerId)
{
    // The player's own departure is not announced as an opponent's.
    if (!m_game || playerId == GetGameServices().GetOwnPlayerId()) return;
    CQuorChatEntry entry;
    entry.kind = CQuorChatEntry::KIND_PLAYER_LEFT;
    entry.playerId = playerId;
    // The entry lives on this function's stack, so the pointer is valid only during the call. The
    // chat shows the line before the game reacts to the departure.
    OnChatMessage(&entry, 1);
    m_game->OpponentLeft(playerId);
}

void CQuorHallixApplication::OnChatMessage(CQuorChatEntry* entry, int incoming)
{
    if (IQuorRoomView* room = RoomViewOf(m_menu)) room->OnChatMessage(entry, incoming);
}

void CQuorHallixApplication::SendChatMessage(const CTorvelString& text, int kind)
{
    // Without a session nothing is sent, and nothing is shown either. Otherwise the room view gets
    // its own entry, marked 0 for outgoing, right after the text goes to the session.
    if (!m_session) return;
    CQuorChatEntry entry;
    entry.kind = kind;
    entry.text = text;
    entry.playerId = m_session->GetOwnPlayerId();
    m_session->SendChatMessage(text, kind);
    if (IQuorRoomView* room = RoomViewOf(m_menu)) room->OnChatEntry(&entry, 0);
}

// A notice is a chat message without text; its kind carries the whole meaning.
void CQuorHallixApplication::SendChatNotice(int kind) { SendChatMessage(CTorvelString(), kind); }

void CQuorHallixApplication::LeaveRoomView()
{
    if (IQuorRoomView* room = RoomViewOf(m_menu)) room->OnRoomLeft();
}

void CQuorHallixApplication::ScheduleRelogin(const CTorvelString& host, int port)
{
    if (IQuorMenuLogin* login = LoginOf(m_menu)) login->ScheduleRelogin(host, port);
}

// --- notifications --------------------------------------------------------------------------

void CQuorHallixApplication::SetNotificationFilter(int bits)
{
    // The filter takes effect for this run even without a store. Unlike StoreInt, this creates a
    // missing key, and it writes only when the type or the number differs.
    m_notificationFilter = bits;
    if (!m_stats) return;
    CQuorStats::Value* v = m_stats->Find(Text("__Quor_NotificationFilter"));
    if (!v) v = m_stats->Add(Text("__Quor_NotificationFilter"));
    if (v->type != CQuorStats::kInt || v->intValue != bits) v->SetInt(bits);
}

void CQuorHallixApplication::ShowStatusMessage(const CTorvelString& text, float seconds, int kind)
{
    // Only kinds 1 and 2 can be filtered; others, such as the save failure of kind 0, pass.
    // kFilterInGame holds them back only while the menu is in a room, kFilterUserTriggered
    // everywhere.
    if (m_notificationFilter != 0 && (kind == 1 || kind == 2)) {
        if ((m_notificationFilter & kFilterInGame) && m_menu && m_menu->IsInRoom()) return;
        if (m_notificationFilter & kFilterUserTriggered) return;
    }
    if (!m_toast) return;
    (void)m_toast->Show(text, kind, seconds); // a text already queued is not queued twice
    if (m_device) m_device->Vibrate(0);
}

void CQuorHallixApplication::DropChallengeToasts()
{
    if (m_toast) m_toast->Drop(CQuorToastNotification::kChallengeReceived);
}

void CQuorHallixApplication::TellSaveFailureOnce()
{
    // Runs in every ordinary frame. While the language is missing the flag stays unset, so the
    // message is put off rather than lost.
    if (m_saveFailureTold || !m_stats || !m_stats->LastSaveFailed() || !m_language) return;
    m_saveFailureTold = 1;
    ShowStatusMessage(m_language->GetString(kTextPreferencesNotSaved),
                      CQuorToastNotification::kDefaultSeconds * 2.0f, 0);
}

void CQuorHallixApplication::OnStatusChanged(int lobbyState)
{
    // State 0 means the lobby connection is gone. Only state 1 marks it as connected; other values
    // leave m_lobbyConnected as it was but still reach the menu, provided it is the top state.
    if (lobbyState == 0) {
        m_lobbyConnected = 0;
        if (!m_busy) HideAdvertisement();
        if (MenuIsOnTop()) {
            if (m_game) m_game->OnLobbyDisconnected(m_busy);
            m_menu->OnConnectionState(0);
        }
        return;
    }
    if (lobbyState == 1) m_lobbyConnected = 1;
    if (MenuIsOnTop()) m_menu->OnConnectionState(lobbyState);
}

void CQuorHallixApplication::OnGameStatusChanged(int gameBits)
{
    if (gameBits == 0) {
        m_inRoom = 0;
        if (MenuIsOnTop()) {
            // The game receives 1 when the application is busy or a reported result still awaits
            // its EndMatch.
            if (m_game) m_game->OnGameDisconnected(m_busy || m_resultReported ? 1 : 0);
            if (IQuorRoomView* room = RoomViewOf(m_menu)) room->OnGameSocketState(0);
        }
    } else {
        // Only the exact value 0x100 marks the player as in a room. With a further bit, as in
        // 0x101, m_inRoom keeps its value until the bits fall to 0.
        if (gameBits == kGameConnected) m_inRoom = 1;
        if (IQuorRoomView* room = MenuIsOnTop() ? RoomViewOf(m_menu) : nullptr)
            room->OnGameSocketState(gameBits);
    }
    if (m_stats) m_stats->Save();
}

void CQuorHallixApplication::OnNotification(int, int value, const CTorvelString& text)
{
    // The second parameter is what selects the toast's kind; the first is not used.
    ShowStatusMessage(text, 0.0f, value);
}

int CQuorHallixApplication::MenuIsOnTop() const
{
    return m_menu && m_states.Count() > 0 && m_states.At(0) == m_menu;
}

// --- the menu state's parts -----------------------------------------------------------------

CTorvelString CQuorHallixApplication::GetDisplayName()
{
    IQuorMenuLogin* login = LoginOf(m_menu);
    return login ? login->GetDisplayName() : CTorvelString();
}

CTorvelPtrArray* CQuorHallixApplication::GetOwnedItems()
{
    IQuorOwnedItems* items = m_menu ? m_menu->GetOwnedItemTable() : nullptr;
    return items ? items->GetOwnedItems() : nullptr;
}

int CQuorHallixApplication::GetDataFileName(int packId, CTorvelString& path)
{
    IQuorDataFiles* files = m_menu ? m_menu->GetDataFiles() : nullptr;
    return files ? files->GetDataFileName(packId, path) : 0;
}

int CQuorHallixApplication::RequestDataFile(int a, int b)
{
    IQuorDataFiles* files = m_menu ? m_menu->GetDataFiles() : nullptr;
    return files ? files->RequestDataFile(a, b) : 0;
}

void CQuorHallixApplication::GetQuorButtonRect(CRect& rect)
{
    // Without a menu the rectangle is left untouched, so the caller should initialise it.
    if (m_menu) m_menu->GetQuorButtonRect(rect);
}

void CQuorHallixApplication::OpenMenuSection(int index)
{
    static const char* const kSections[] = {"chat_root", "shop_root", "me_root", "players_root",
                                            "settings_root"};
    CTorvelString name;
    // Section 0 is open to everyone, 1 to 4 only to players who are not guests. For a guest asking
    // for 2, or for an index such as 7, the name stays empty and is still passed to ShowPage. The
    // range test also guards the array.
    if (index == 0 || (index >= 1 && index <= 4 && !IsGuest())) name = Text(kSections[index]);
    if (m_menu && m_menu->IsInRoom()) m_menu->ShowPage(name, 1);
}

int CQuorHallixApplication::IsGuest()
{
    IQuorMenuLogin* login = LoginOf(m_menu);
    // Without a menu or login the answer is 0, so 0 does not prove that an account is logged in;
    // IsLoggedIn tells that.
    return login ? login->IsGuest() : 0;
}

void CQuorHallixApplication::ShowRoomChat(int leaveIfEmpty)
{
    if (IQuorRoomView* room = RoomViewOf(m_menu)) room->ShowRoomChat(leaveIfEmpty);
}

void CQuorHallixApplication::CloseRoom(int value)
{
    if (IQuorRoomView* room = RoomViewOf(m_menu)) room->ExitRoom(value);
}

int CQuorHallixApplication::IsLoggedIn()
{
    IQuorMenuLogin* login = LoginOf(m_menu);
    return login ? login->IsLoggedIn() : 0;
}
