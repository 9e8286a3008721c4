/*
 * Keeps definitions, progress and images together under an achievement id. A group is filled with
 * definitions first, progress is then set on the entries found by id, and images are loaded
 * separately. Groups own achievements and achievements own their surfaces, so the pointers handed
 * out are borrowed.
 */
#pragma once
// One game's achievements: each definition with the player's progress, and the group that
// holds a game's definitions in their order.
#include "engine/runtime/TorvelDateTime.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelString.h"

class CQuorAchievementStation;
class CTorvelSurface;

// The station, game id and id are fixed at construction; texts, progress and image are set later.
class CQuorAchievement {
public:
    // Image states.
    enum ImageState { kImageMissing = 4, kImageFailed = 5, kImageNotLoaded = 6 };

    CQuorAchievement(CQuorAchievementStation* station, int gameId, int id)
        : m_station(station), m_gameId(gameId), m_id(id)
    {}
    ~CQuorAchievement();
    // The destructor frees m_image, so a copy would free the same surface twice.
    CQuorAchievement(const CQuorAchievement&) = delete;
    CQuorAchievement& operator=(const CQuorAchievement&) = delete;

    int GetId() const { return m_id; }
    int GetGameId() const { return m_gameId; }
    const CTorvelString& GetName() const { return m_name; }
    const CTorvelString& GetDescription() const { return m_description; }
    const CTorvelString& GetImageName() const { return m_imageName; }
    int IsAchieved() const { return m_achieved; }
    int HasImage() const { return m_hasImage; }
    int GetImageState() const { return m_imageState; }
    const CTorvelDateTime& GetDate() const { return m_date; }
    // Null until LoadImage succeeds and again after ReleaseImage, which invalidates pointers taken
    // earlier.
    CTorvelSurface* GetImage() const { return m_image; }

    void SetName(const CTorvelString& name) { m_name = name; }
    void SetDescription(const CTorvelString& text) { m_description = text; }
    void SetImageName(const CTorvelString& name);
    void SetAchieved(int achieved) { m_achieved = achieved; }
    void SetDate(const CTorvelDateTime& date) { m_date = date; }
    // Loads the image from the station's pack once; a failure only sets the image state.
    void LoadImage();
    void ReleaseImage();

private:
    // Borrowed; when null, LoadImage does nothing.
    CQuorAchievementStation* m_station;
    int m_gameId;
    int m_id;
    CTorvelString m_name;
    CTorvelString m_description;
    int m_achieved = 0;
    CTorvelDateTime m_date;
    // A failed load leaves kImageMissing when the pack does not open or lacks the entry, and
    // kImageFailed for other errors.
    int m_imageState = kImageNotLoaded;
    int m_hasImage = 0;
    CTorvelString m_imageName;
    // Owned; freed by ReleaseImage.
    CTorvelSurface* m_image = nullptr;
};

// The list grows through AddAchievement and is emptied only by the destructor, so achievement
// pointers stay valid as long as the group.
class CQuorAchievementGroup {
public:
    CQuorAchievementGroup(CQuorAchievementStation* station, int gameId)
        : m_station(station), m_gameId(gameId)
    {}
    ~CQuorAchievementGroup();
    CQuorAchievementGroup(const CQuorAchievementGroup&) = delete;
    CQuorAchievementGroup& operator=(const CQuorAchievementGroup&) = delete;

    int GetGameId() const { return m_gameId; }
    // The first achievement with the id, or null.
    CQuorAchievement* Find(int id) const;
    // Null when the index is out of range.
    CQuorAchievement* GetAchievement(int index) const;
    int GetCount() const { return m_achievements.Count(); }
    // Appended, with an empty date.
    CQuorAchievement* AddAchievement(int id, const CTorvelString& name,
                                     const CTorvelString& description, int achieved);
    void ReleaseImages();

private:
    CQuorAchievementStation* m_station;
    int m_gameId;
    CTorvelPtrArrayOf<CQuorAchievement> m_achievements; // owned
};
