#pragma once
// A game's achievements: their definitions from "ach_EN.txt" in a media pack, and the
// player's progress in "ach.dat" in the per-user folder, written whole or not at all.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelString.h"
#include "platform/application/QuorAchievement.h"

class CQuorApplication;

class CQuorAchievementStation {
public:
    static constexpr int kProgressVersion = 1;
    // Bytes of the progress file's header and of each entry.
    static constexpr int kHeaderBytes = 8;
    static constexpr int kEntryBytes = 16;

    CQuorAchievementStation() = default;
    virtual ~CQuorAchievementStation();
    CQuorAchievementStation(const CQuorAchievementStation&) = delete;
    CQuorAchievementStation& operator=(const CQuorAchievementStation&) = delete;

    // 1 or the definitions' error; a missing progress file is no error.
    virtual int Init(CQuorApplication* application, int gameId, const CTorvelString& packPath);
    virtual void Clear();

    CQuorAchievementGroup* FindGroup(int gameId) const;
    int GetGroupCount() const { return m_groups.Count(); }
    // 1, the pack's open error, or 8 without "ach_EN.txt".
    [[nodiscard]] int LoadTexts();
    // 1, 11 for a wrong version, or the file's open error (10 when missing).
    [[nodiscard]] int LoadProgress();
    // The progress file's bytes: 1, or 11 for a wrong version or a cut header.
    [[nodiscard]] int ParseProgress(const std::string& bytes);
    // 1, 8 without a group for the game, or the file's open error.
    [[nodiscard]] int SaveProgress();
    // The definitions in a text (UTF-16 units, any byte-order mark already skipped).
    void ParseTexts(const CTorvelString& text);
    // Marks the game's achievement with the current date and saves at once; 0 for an
    // unknown id, else 1.
    [[nodiscard]] int Unlock(int gameId, int id);
    int IsUnlocked(int gameId, int id) const;

    CQuorApplication* GetApplication() const { return m_application; }
    const CTorvelString& GetPackPath() const { return m_packPath; }
    CTorvelString GetProgressPath() const;

private:
    void ParseDefinition(const CTorvelString& text, int& pos, CQuorAchievementGroup* group);

    CQuorApplication* m_application = nullptr;
    int m_gameId = 0;
    CTorvelString m_packPath;
    CTorvelPtrArrayOf<CQuorAchievementGroup> m_groups; // owned
};
