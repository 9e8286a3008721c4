/*
 * Builds a game's list of achievements and loads their images on request from the station's media
 * pack. The group deletes its achievements and each achievement frees its own surface, so deleting
 * a group releases the whole chain. LoadImage needs the station for the pack path and the
 * application.
 */
#include "platform/application/QuorAchievement.h"

#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelMediaPack.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorAchievementStation.h"
#include "platform/application/QuorApplication.h"

CQuorAchievement::~CQuorAchievement() { ReleaseImage(); }

void CQuorAchievement::SetImageName(const CTorvelString& name)
{
    m_imageName = name;
    m_hasImage = 1;
}

void CQuorAchievement::LoadImage()
{
    // A loaded image makes further calls return here, while a failure leaves m_image null, so the
    // next call tries again.
    if (m_imageName.IsEmpty() || m_image || !m_station) return;
    CTorvelMediaPack pack;
    if (pack.Open(m_station->GetPackPath(), CTorvelString()) != TE_OK) {
        m_imageState = kImageMissing;
        return;
    }
    CTorvelSurface* surface = new CTorvelSurface;
    const int loaded = CTorvelSurface::LoadFromPack(surface, m_station->GetApplication(), &pack,
                                                    m_imageName, 0, nullptr);
    if (loaded == TE_OK) {
        m_image = surface;
        return;
    }
    // The surface is handed to m_image only on success; until then this method must free it.
    surface->Destroy();
    delete surface;
    m_imageState = loaded == TE_ERR_NOT_FOUND ? kImageMissing : kImageFailed;
}

void CQuorAchievement::ReleaseImage()
{
    if (!m_image) return;
    m_image->Destroy();
    delete m_image;
    m_image = nullptr;
}

CQuorAchievementGroup::~CQuorAchievementGroup()
{
    for (int i = 0; i < m_achievements.Count(); ++i) delete m_achievements.At(i);
    m_achievements.Clear();
}

CQuorAchievement* CQuorAchievementGroup::Find(int id) const
{
    for (int i = 0; i < m_achievements.Count(); ++i)
        if (GetAchievement(i)->GetId() == id) return GetAchievement(i);
    return nullptr;
}

CQuorAchievement* CQuorAchievementGroup::GetAchievement(int index) const
{
    // Valid indexes run from 0 to Count() - 1; others give null without reaching At.
    if (index < 0 || index >= m_achievements.Count()) return nullptr;
    return m_achievements.At(index);
}

CQuorAchievement* CQuorAchievementGroup::AddAchievement(int id, const CTorvelString& name,
                                                        const CTorvelString& description,
                                                        int achieved)
{
    CQuorAchievement* a = new CQuorAchievement(m_station, m_gameId, id);
    a->SetName(name);
    a->SetDescription(description);
    a->SetAchieved(achieved);
    m_achievements.Add(a);
    // The group keeps ownership; the caller may fill in more fields.
    return a;
}

void CQuorAchievementGroup::ReleaseImages()
{
    // The definitions stay, so LoadImage can load the images again.
    for (int i = 0; i < m_achievements.Count(); ++i) GetAchievement(i)->ReleaseImage();
}
