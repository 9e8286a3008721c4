#pragma once
// The preference store: named values of four types, held for the whole run and kept in
// "stats.dat" in the per-user folder (little-endian, version 1). Lookups find the first
// value of a name; names compare exactly.
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelString.h"

#include <cstdint>
#include <vector>

class ITorvelApplication;

class CQuorStats {
public:
    enum ValueType { kInt = 0, kBool = 1, kString = 2, kRaw = 3 };
    static constexpr int kFileVersion = 1;

    struct Value {
        int type = kInt;
        CTorvelString name;
        int intValue = 0;
        int boolValue = 0;
        CTorvelString stringValue;
        uint32_t rawValue = 0;

        void SetInt(int value);
        void SetBool(int value);
        void SetString(const CTorvelString& value);
        void SetRaw(uint32_t value);
    };

    CQuorStats() = default;
    virtual ~CQuorStats();
    CQuorStats(const CQuorStats&) = delete;
    CQuorStats& operator=(const CQuorStats&) = delete;

    // Binds the store to the application's per-user folder and loads it; always 1.
    [[nodiscard]] int Attach(ITorvelApplication* application);
    // 1; 11 for another version; 10 when the file cannot be opened. A file that ends early
    // or holds impossible lengths keeps the values read before the damage and is set aside
    // as "stats.dat.bad"; the result is then 4.
    [[nodiscard]] int Load();
    // Writes a temporary file, flushes it to the disk and renames it over "stats.dat", so
    // that a crash leaves the old or the new file whole; owner-only permissions. 1, or 10.
    int Save();
    // Whether the last Save failed (a full disk, a folder that cannot be written); the
    // values stay in memory either way.
    int LastSaveFailed() const { return m_lastSaveFailed; }
    Value* Find(const CTorvelString& name);
    Value* Add(const CTorvelString& name);
    void Clear();
    [[nodiscard]] int RemoveAt(int index);
    int RemoveValue(Value* value);
    int Remove(const CTorvelString& name);

    int Count() const { return m_values.Count(); }
    Value* At(int index) const { return m_values.At(index); }

    // Where the store lives; a test may point it at a file of its own.
    void SetPath(const CTorvelString& path) { m_path = path; }
    const CTorvelString& GetPath();

    // The file's bytes for these values, and the values of such bytes (appended); Parse
    // returns 1, 11 for another version or 4 at the first damaged record.
    void Serialise(std::vector<uint8_t>& out) const;
    [[nodiscard]] int Parse(const uint8_t* bytes, int length);

private:
    [[nodiscard]] int Write();

    ITorvelApplication* m_application = nullptr;
    CTorvelPtrArrayOf<Value> m_values; // owned
    CTorvelString m_path;
    int m_lastSaveFailed = 0;
};
