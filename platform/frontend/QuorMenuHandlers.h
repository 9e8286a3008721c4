#pragma once
// Private to the folder.
// The menu state's table of named actions, which the rooms' handlers fill, and the menu's
// own handlers.
#include "engine/runtime/TorvelTypes.h"
#include "platform/frontend/QuorMenuState.h"

struct CQuorMenuState::Handlers {
    using Function = int (*)(CWidget* sender, TorvelContext menu);
    struct Entry {
        const char* name;
        Function function;
    };
    static const Entry kTable[];

    static CQuorMenuState* Menu(TorvelContext context)
    {
        return reinterpret_cast<CQuorMenuState*>(context);
    }
    // Runs the named handler with the sender; 0 when no such name.
    static int Run(CQuorMenuState* menu, const char* name, CWidget* sender);

    // An operation of the menu state's own as a handler of the table.
    template <int (CQuorMenuState::*Operation)(CWidget*)>
    static int Call(CWidget* sender, TorvelContext menu)
    {
        return (Menu(menu)->*Operation)(sender);
    }

    // The menu state's own actions: the about text, the exit, the Quor button and the
    // add-coins link.
    static int About(CWidget* sender, TorvelContext menu);
    static int Exit(CWidget* sender, TorvelContext menu);
    static int ToggleQuorMenu(CWidget* sender, TorvelContext menu);
    static int BuyCoins(CWidget* sender, TorvelContext menu);
};
