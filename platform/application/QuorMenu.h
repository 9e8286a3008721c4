#pragma once
// What the application asks of the platform's menu state. The menu state owns the game
// from its Init on: it updates and draws it under its own widgets, passes on the pointer
// input its tree does not take, and releases and deletes it in its own Release. The login,
// the room view, the data packs and the owned items are parts of the menu the application
// calls straight, each through the narrow interface below that the menu hands out.
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelString.h"
#include "platform/application/QuorLobbyEvents.h"
#include "platform/application/QuorState.h"

class CQuorApplication;
class CTorvelPtrArray;
struct CQuorChatEntry;

// The player's login, as the application and the game see it.
class IQuorMenuLogin {
public:
    virtual CTorvelString GetDisplayName() { return CTorvelString(); }
    virtual int IsGuest() { return 0; }
    virtual int IsLoggedIn() { return 0; }
    // The login steps that ShowMenu and ReturnToMenu run.
    virtual void Relogin() {}
    virtual void Logout() {}
    // The server sent the client elsewhere: log in again there.
    virtual void ScheduleRelogin(const CTorvelString&, int) {}

protected:
    virtual ~IQuorMenuLogin() = default;
};

// The game room's view on the menu side: its chat, its buttons, its entry and exit.
class IQuorRoomView {
public:
    virtual void ShowRoomChat(int) {}
    virtual void ExitRoom(int) {}
    virtual void OnRoomEntered() {}
    virtual void OnRoomLeft() {}
    virtual void UpdateChatButtons(int) {}
    // An entry of the room chat: incoming 1 from the session (or a player who left),
    // 0 for one the session sent.
    virtual void OnChatMessage(CQuorChatEntry*, int) {}
    // A line the player sent, shown at once; 1 when the line should notify.
    virtual int OnChatEntry(CQuorChatEntry*, int) { return 0; }
    virtual void OnGameSocketState(int) {}

protected:
    virtual ~IQuorRoomView() = default;
};

// The data packs the game reads, and their download.
class IQuorDataFiles {
public:
    // The full path of a pack's file; false for a pack not announced.
    virtual bool GetDataFileName(int packId, CTorvelString& path) = 0;
    virtual int RequestDataFile(int first, int second) = 0;

protected:
    virtual ~IQuorDataFiles() = default;
};

// The player's own items as the menu keeps them, for the game and the rooms that read them.
class IQuorOwnedItems {
public:
    // The owned-items table, of the menu's owned-item records.
    virtual CTorvelPtrArray* GetOwnedItems() = 0;

protected:
    virtual ~IQuorOwnedItems() = default;
};

class IQuorMenu : public IQuorState {
public:
    // The parts of the menu that take the lobby's events; the lobby router hands each event to
    // every one of them.
    virtual int GetLobbyListenerCount() { return 0; }
    virtual IQuorLobbyEvents* GetLobbyListener(int) { return nullptr; }
    // The menu's parts the application calls straight; null for a menu without one.
    virtual IQuorMenuLogin* GetLogin() { return nullptr; }
    virtual IQuorRoomView* GetRoomView() { return nullptr; }
    virtual IQuorDataFiles* GetDataFiles() { return nullptr; }
    virtual IQuorOwnedItems* GetOwnedItemTable() { return nullptr; }
    virtual void GetQuorButtonRect(CRect&) {}
    virtual void ShowPage(const CTorvelString&, int) {}
    virtual void ReloadLayout() {}
    // The menu's in-room flag: a game room view is open.
    virtual int IsInRoom() { return 0; }
    virtual void OnConnectionState(int) {}
};

// Makes the menu state when the platform starts; the front end installs one.
class IQuorMenuMaker {
public:
    virtual ~IQuorMenuMaker() = default;
    virtual IQuorMenu* MakeMenu(CQuorApplication* application) = 0;
};
