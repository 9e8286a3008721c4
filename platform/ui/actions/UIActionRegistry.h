#pragma once
// Handlers by name for the layouts' events and triggers. An owner registers at level 1, so
// that each handler is reachable under its name and under "app:" + name; a layout's
// sequences register at level 0 and may shadow a plain name but never an "app:" one.
#include "engine/runtime/TorvelHashedString.h"
#include "engine/runtime/TorvelSortedMap.h"
#include "platform/ui/UICallback.h"

class UIActionList;
class UIActionSequence;

using UIActionTable = CTorvelSortedMap<CTorvelHashedString, UICallback>;

class UIActionRegistry {
public:
    UIActionRegistry() = default;
    UIActionRegistry(const UIActionRegistry&) = delete;
    UIActionRegistry& operator=(const UIActionRegistry&) = delete;
    ~UIActionRegistry() = default;

    int SetSequenceList(UIActionList* list)
    {
        m_sequences = list;
        return TE_OK;
    }
    UIActionList* GetSequenceList() const { return m_sequences; }
    // TE_OK, or TE_ERR_ARGUMENT when a level-0 name begins with "app:".
    int Register(const CTorvelString& name, const UICallback& callback, int level);
    UICallback Lookup(const CTorvelString& name) const;
    // A new idle sequence registered under its name and owned by the sequence list. Null
    // while no list is set: nothing would own the sequence.
    UIActionSequence* CreateSequence(const CTorvelString& name);
    void Clear() { m_table.Clear(); }
    int Count() const { return m_table.Count(); }

private:
    void Store(const CTorvelString& name, const UICallback& callback);

    UIActionList* m_sequences = nullptr;
    UIActionTable m_table;
};
