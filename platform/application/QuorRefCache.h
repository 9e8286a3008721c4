#pragma once
// One of the resource manager's caches: named records in groups, a higher group's name
// serving before a lower one's, each with the object loaded for it and the count of its
// holders. A record made from a pack entry outlives its object, so that the object can be
// loaded again; a record added by hand goes with its object.
#include "engine/runtime/TorvelTypes.h"
#include "engine/runtime/TorvelSortedMap.h"
#include "engine/runtime/TorvelString.h"

template <class Object, class Pack, int Groups>
class CQuorRefCache {
public:
    struct Record {
        Pack* pack = nullptr;
        // The entry's place in its pack's table.
        int entry = 0;
        Object* object = nullptr;
        int count = 0;
        int flags = 0;
    };
    using Map = CTorvelSortedMap<CTorvelHashedString, Record*>;

    CQuorRefCache() = default;
    CQuorRefCache(const CQuorRefCache&) = delete;
    CQuorRefCache& operator=(const CQuorRefCache&) = delete;
    // The objects are the owner's to destroy (Clear); the records go here.
    ~CQuorRefCache() { FreeRecords(); }

    Map& Group(int group) { return m_groups[group]; }

    // The record that serves the name: the one of the highest group that holds it.
    Record* FindRecord(const CTorvelString& name, int* group = nullptr)
    {
        const CTorvelHashedString key(name);
        for (int g = Groups - 1; g >= 0; --g) {
            const int at = m_groups[g].Find(key);
            if (at < 0) continue;
            if (group) *group = g;
            return m_groups[g].GetAt(at).value;
        }
        return nullptr;
    }

    // The serving record's object with one more holder; none when it is not loaded.
    Object* Acquire(const CTorvelString& name)
    {
        Record* record = FindRecord(name);
        if (!record || !record->object) return nullptr;
        ++record->count;
        return record->object;
    }

    // The object of the highest group that has the name loaded, with one more holder.
    Object* AcquireLoaded(const CTorvelString& name)
    {
        const CTorvelHashedString key(name);
        for (int g = Groups - 1; g >= 0; --g) {
            const int at = m_groups[g].Find(key);
            if (at < 0) continue;
            Record* record = m_groups[g].GetAt(at).value;
            if (!record->object) continue;
            ++record->count;
            return record->object;
        }
        return nullptr;
    }

    // A record of a pack's entry, unless the group holds the name already; 1 when made.
    int Register(int group, const CTorvelHashedString& key, Pack* pack, int entry, int flags = 0)
    {
        if (m_groups[group].Contains(key)) return 0;
        Record* record = new Record;
        record->pack = pack;
        record->entry = entry;
        record->flags = flags;
        m_groups[group].Add(key, record);
        return TE_OK;
    }

    // A loaded object under a name of no pack, with one holder.
    void AddLoaded(int group, const CTorvelHashedString& key, Object* object)
    {
        Record* record = new Record;
        record->object = object;
        record->count = 1;
        m_groups[group].Add(key, record);
    }

    // One more holder of a cached object: 1, or 0 when it is not cached here (1 for none).
    // Holders may know the object by a base class.
    template <class Held>
    int AddRef(Held* object)
    {
        if (!object) return TE_OK;
        for (int g = Groups - 1; g >= 0; --g)
            for (int i = 0; i < m_groups[g].Size(); ++i)
                if (m_groups[g].GetAt(i).value->object == object) {
                    ++m_groups[g].GetAt(i).value->count;
                    return TE_OK;
                }
        return 0;
    }

    // One holder less. The last one's release destroys the object through `destroy` and
    // clears the caller's pointer; a record of no pack goes with it. 0 when not cached here.
    template <class Held, class Destroy>
    int Release(Held** object, Destroy destroy)
    {
        if (!object || !*object) return TE_OK;
        for (int g = Groups - 1; g >= 0; --g)
            for (int i = 0; i < m_groups[g].Size(); ++i) {
                Record* record = m_groups[g].GetAt(i).value;
                if (record->object != *object) continue;
                if (--record->count > 0) return TE_OK;
                destroy(record->object);
                record->object = nullptr;
                record->count = 0;
                *object = nullptr;
                if (!record->pack) {
                    delete record;
                    m_groups[g].RemoveAt(i);
                }
                return TE_OK;
            }
        return 0;
    }

    // A closing pack: its loaded objects stay with their holders, detached from it; its
    // other records go.
    void DetachPack(int group, const Pack* pack)
    {
        Map& map = m_groups[group];
        for (int i = map.Size() - 1; i >= 0; --i) {
            Record* record = map.GetAt(i).value;
            if (record->pack != pack) continue;
            if (record->object) {
                record->pack = nullptr;
            } else {
                delete record;
                map.RemoveAt(i);
            }
        }
    }

    // Runs `step` on every loaded object, the highest group first.
    template <class Step>
    void ForEachObject(Step step)
    {
        for (int g = Groups - 1; g >= 0; --g)
            for (int i = 0; i < m_groups[g].Size(); ++i)
                if (Object* object = m_groups[g].GetAt(i).value->object) step(object);
    }

    // Destroys every loaded object and frees every record.
    template <class Destroy>
    void Clear(Destroy destroy)
    {
        for (int g = 0; g < Groups; ++g)
            for (int i = 0; i < m_groups[g].Size(); ++i)
                if (Object* object = m_groups[g].GetAt(i).value->object) destroy(object);
        FreeRecords();
    }

private:
    void FreeRecords()
    {
        for (int g = 0; g < Groups; ++g) {
            for (int i = 0; i < m_groups[g].Size(); ++i) delete m_groups[g].GetAt(i).value;
            m_groups[g].Clear();
        }
    }

    Map m_groups[Groups];
};
