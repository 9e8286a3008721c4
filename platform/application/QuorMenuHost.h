#pragma once
// What the platform's menu state asks of the application beyond CQuorApplication: the new
// session, the toasts, the room chat's sends, the match result's state and the notification
// filter. The application implements it; the front end never needs the concrete class.
#include "engine/runtime/TorvelString.h"

class IQuorGameState;

class IQuorMenuHost {
public:
    // Notification filter bits: a set bit silences that kind of notification.
    enum NotificationFilter { kFilterInGame = 1, kFilterUserTriggered = 2, kFilterChallenges = 4 };

    // The game object the menu state takes over in its Init.
    virtual IQuorGameState* GetGame() const = 0;
    // A new session in place of the old one; a TE_ status.
    [[nodiscard]] virtual int Reconnect() = 0;
    // A notification of the session's kind (-1: a status line of the menu) as a toast.
    virtual void OnNotification(int kind, int value, const CTorvelString& text) = 0;
    virtual void ShowStatusMessage(const CTorvelString& text, float seconds, int kind) = 0;
    // A received challenge that is gone: its toasts, shown or waiting, go too.
    virtual void DropChallengeToasts() = 0;
    virtual void SendChatMessage(const CTorvelString& text, int kind) = 0;
    virtual void SendChatNotice(int kind) = 0;
    // 1 once the running match's result went to the server.
    virtual int IsResultReported() const = 0;
    virtual void SetNotificationFilter(int bits) = 0;
    virtual int GetNotificationFilter() const = 0;
    // The host name of the platform's web front, which the outside login's page lives on.
    virtual CTorvelString GetWebHost() = 0;

protected:
    virtual ~IQuorMenuHost() = default;
};
