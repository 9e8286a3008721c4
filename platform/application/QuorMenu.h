#pragma once
// What the application asks of the platform's menu state. The menu state owns the game
// from its Init on: it updates and draws it under its own widgets, passes on the pointer
// input its tree does not take, and releases and deletes it in its own Release.
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelString.h"
#include "platform/application/QuorLobbyEvents.h"
#include "platform/application/QuorState.h"

class CQuorApplication;
class CTorvelPtrArray;
struct CQuorChatEntry;

class IQuorMenu : public IQuorState {
public:
    // The parts of the menu that take the lobby's events; the lobby router hands each event to
    // every one of them.
    virtual int GetLobbyListenerCount() { return 0; }
    virtual IQuorLobbyEvents* GetLobbyListener(int) { return nullptr; }
    virtual CTorvelString GetDisplayName() { return CTorvelString(); }
    virtual int IsGuest() { return 0; }
    virtual int IsLoggedIn() { return 0; }
    virtual CTorvelPtrArray* GetOwnedItems() { return nullptr; }
    [[nodiscard]] virtual int GetDataFileName(int, CTorvelString&) { return 0; }
    [[nodiscard]] virtual int RequestDataFile(int, int) { return 0; }
    virtual void GetQuorButtonRect(CRect&) {}
    virtual void ShowRoomChat(int) {}
    virtual void ExitRoom(int) {}
    // The login controller's steps that ShowMenu and ReturnToMenu run.
    virtual void Relogin() {}
    virtual void Logout() {}
    // The server sent the client elsewhere: log in again there.
    virtual void ScheduleRelogin(const CTorvelString&, int) {}
    virtual void ShowPage(const CTorvelString&, int) {}
    virtual void ReloadLayout() {}
    virtual void OnRoomEntered() {}
    virtual void OnRoomLeft() {}
    virtual void UpdateChatButtons(int) {}
    // An entry of the room chat: incoming 1 from the session (or a player who left),
    // 0 for one the session sent.
    virtual void OnChatMessage(CQuorChatEntry*, int) {}
    // A line the player sent, shown at once; 1 when the line should notify.
    virtual int OnChatEntry(CQuorChatEntry*, int) { return 0; }
    // The menu's in-room flag: a game room view is open.
    virtual int IsInRoom() { return 0; }
    virtual void OnConnectionState(int) {}
    virtual void OnGameSocketState(int) {}
};

// Makes the menu state when the platform starts; the front end installs one.
class IQuorMenuMaker {
public:
    virtual ~IQuorMenuMaker() = default;
    virtual IQuorMenu* MakeMenu(CQuorApplication* application) = 0;
};
