/*
 * Maps names to callbacks through a table keyed by hashed strings. Register applies the prefix
 * rule and writes through Store, and Lookup reads the same table. CreateSequence needs
 * SetSequenceList first; it ties a new sequence to its name by registering OnStart with the
 * sequence as context, then gives ownership to the list.
 */
#include "platform/ui/actions/UIActionRegistry.h"

#include "platform/ui/actions/UIActionList.h"
#include "platform/ui/actions/UIActionSequence.h"

namespace {
const CTorvelString& AppPrefix()
{
    static const CTorvelString prefix(L"app:");
    return prefix;
}
} // namespace

void UIActionRegistry::Store(const CTorvelString& name, const UICallback& callback)
{
    const CTorvelHashedString key(name);
    // A name already present has its callback replaced, so the latest registration wins.
    const int index = m_table.Find(key);
    if (index >= 0)
        m_table.At(index).value = callback;
    else
        m_table.Add(key, callback);
}

int UIActionRegistry::Register(const CTorvelString& name, const UICallback& callback, int level)
{
    if (level == 0 && name.Find(AppPrefix()) == 0) return TE_ERR_ARGUMENT;
    Store(name, callback);
    if (level != 0) {
        CTorvelString prefixed(AppPrefix());
        prefixed.Append(name);
        Store(prefixed, callback);
    }
    return TE_OK;
}

UICallback UIActionRegistry::Lookup(const CTorvelString& name) const
{
    const int index = m_table.Find(CTorvelHashedString(name));
    // An unknown name yields a value-initialised callback, not an error.
    return index >= 0 ? m_table.At(index).value : UICallback{};
}

UIActionSequence* UIActionRegistry::CreateSequence(const CTorvelString& name)
{
    if (!m_sequences) return nullptr;
    UIActionSequence* sequence = new UIActionSequence;
    (void)sequence->SetName(name); // naming always succeeds
    UICallback start;
    start.function = UIActionSequence::OnStart;
    // The table keeps this raw pointer while the list owns the object, so the name must not be
    // invoked once the list has freed the sequence.
    start.context = reinterpret_cast<TorvelContext>(sequence);
    Register(name, start, 0);
    m_sequences->Add(sequence);
    return sequence;
}
