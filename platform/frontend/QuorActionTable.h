#pragma once
// Private to the folder.
// A page's named actions: each room (and the menu state for its own few) keeps a table of
// them and registers it with itself as every callback's context, so a handler gets back the
// object that registered it and nothing else.
#include "engine/runtime/TorvelString.h"
#include "platform/ui/UICallback.h"
#include "platform/ui/actions/UIActionRegistry.h"

#include <cstddef>

struct SQuorAction {
    const char* name;
    UICallbackFunction function;
};

namespace quor_actions {
// The level the menu's actions are registered at, so the layout may also name them "app:".
constexpr int kApplicationLevel = 1;

template <class Owner>
TorvelContext ContextOf(Owner* owner)
{
    return reinterpret_cast<TorvelContext>(owner);
}

// The owner a callback was registered with by Register below; the context holds nothing else.
template <class Owner>
Owner* OwnerOf(TorvelContext context)
{
    return reinterpret_cast<Owner*>(context);
}

template <class Owner, size_t N>
void Register(UIActionRegistry& registry, Owner* owner, const SQuorAction (&table)[N])
{
    for (const SQuorAction& action : table) {
        UICallback callback;
        callback.function = action.function;
        callback.context = ContextOf(owner);
        registry.Register(CTorvelString(action.name), callback, kApplicationLevel);
    }
}

// An owner's operation as a handler of its table.
template <class Owner, int (Owner::*Operation)(CWidget*)>
int Call(CWidget* sender, TorvelContext context)
{
    return (OwnerOf<Owner>(context)->*Operation)(sender);
}
} // namespace quor_actions
