#pragma once
// Private to the folder.
// What the login room asks of the menu's frame beyond a room's host: the root page, the join
// bubble, the flags a new login resets, and the lobby events of a session
// the login starts to hear. The menu state is the frame; a test gives a small one.
class CQuorNetworkSession;

class IQuorLoginFrame {
public:
    // The start page for the player's state, with the history cleared.
    virtual void ShowRootPage() = 0;
    // A login went through: the overlay the loading dialog leaves when it closes (`open`),
    // and no rematch asked and no owned items changed yet.
    virtual void OnLoggedIn(int open) = 0;
    // The login form is up: no Quor button, the overlay open, no game room, no join bubble.
    virtual void OnLoginFormShown() = 0;
    // A relogin starts: no game room, no data-pack check, and the start page follows.
    virtual void OnReloginStarted() = 0;
    virtual void HideJoinBubble() = 0;
    virtual void AllowJoinBubble() = 0;
    // The login now hears this session; the menu's lobby events listen to it too.
    virtual void OnSessionObserved(CQuorNetworkSession* session) = 0;

protected:
    virtual ~IQuorLoginFrame() = default;
};
