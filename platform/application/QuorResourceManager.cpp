#include "platform/application/QuorResourceManager.h"

#include "engine/runtime/TorvelTypes.h"

const int CQuorResourceManager::kScreenClasses[kScreenClassCount] = {1536, 1080, 768, 640,
                                                                     480,  360,  320, 240};

CQuorResourceManager::CQuorResourceManager(ITorvelApplication* application)
    : m_application(application)
{}

CQuorResourceManager::~CQuorResourceManager() { UnloadAll(); }

int CQuorResourceManager::Init(ITorvelApplication* application, CTorvelSoundEngine* soundEngine)
{
    m_application = application;
    m_soundEngine = soundEngine;
    m_initialised = 1;
    return TE_OK;
}

void CQuorResourceManager::UnloadAll() {}
int CQuorResourceManager::OpenPack(const CTorvelString&, int, int) { return 0; }
int CQuorResourceManager::IsPackOpen(const CTorvelString&) { return 0; }
int CQuorResourceManager::ClosePack(const CTorvelString&, int) { return 0; }
int CQuorResourceManager::AddSurface(const CTorvelString&, CTorvelSurface*) { return 0; }
CTorvelSurface* CQuorResourceManager::FindSurface(const CTorvelString&) { return nullptr; }
CTorvelSurface* CQuorResourceManager::GetSurface(const CTorvelString&) { return nullptr; }
int CQuorResourceManager::AddRefSurface(CTorvelSurface* s) { return s ? 0 : 1; }
int CQuorResourceManager::ReleaseSurface(CTorvelSurface** s) { return s && *s ? 0 : 1; }
ITorvelSoundSource* CQuorResourceManager::FindSound(const CTorvelString&) { return nullptr; }
ITorvelSoundSource* CQuorResourceManager::GetSound(const CTorvelString&, int, int)
{
    return nullptr;
}
int CQuorResourceManager::AddRefSound(ITorvelSoundSource* s) { return s ? 0 : 1; }
int CQuorResourceManager::ReleaseSound(ITorvelSoundSource** s) { return s && *s ? 0 : 1; }
CTorvelBitmapFont* CQuorResourceManager::FindFont(const CTorvelString&) { return nullptr; }
CTorvelBitmapFont* CQuorResourceManager::GetFont(const CTorvelString&) { return nullptr; }
int CQuorResourceManager::AddRefFont(CTorvelBitmapFont* f) { return f ? 0 : 1; }
int CQuorResourceManager::ReleaseFont(CTorvelBitmapFont** f) { return f && *f ? 0 : 1; }
int CQuorResourceManager::OpenPackForScreen(const CTorvelString&, CTorvelString*, int*)
{
    return TE_ERR_NOT_FOUND;
}
void CQuorResourceManager::AddProgram(const CTorvelString&, CTorvel3DProgram*) {}
CTorvel3DProgram* CQuorResourceManager::FindProgram(const CTorvelString&) { return nullptr; }
CTorvel3DProgram* CQuorResourceManager::GetProgram(const CTorvelString&) { return nullptr; }
int CQuorResourceManager::AddRefProgram(CTorvel3DProgram* p) { return p ? 0 : 1; }
int CQuorResourceManager::ReleaseProgram(CTorvel3DProgram** p) { return p && *p ? 0 : 1; }
int CQuorResourceManager::ReadFile(const CTorvelString&, uint8_t** buffer)
{
    if (buffer) *buffer = nullptr;
    return 0;
}
int CQuorResourceManager::ReleaseGraphics() { return TE_OK; }
int CQuorResourceManager::RestoreGraphics() { return TE_OK; }
CTorvelSurface* CQuorResourceManager::LoadSurface(const CTorvelString&) { return nullptr; }
ITorvelSoundSource* CQuorResourceManager::LoadSound(const CTorvelString&, int, int)
{
    return nullptr;
}
CTorvelBitmapFont* CQuorResourceManager::LoadFont(const CTorvelString&) { return nullptr; }
void CQuorResourceManager::Update() {}
int CQuorResourceManager::LoaderCount() { return 0; }
int CQuorResourceManager::ScreenSide() { return 0; }

int CQuorResourceManager::NearestScreenClassIndex(int smallerSide)
{
    int best = 0;
    int bestDiff = -1;
    for (int i = 0; i < kScreenClassCount; ++i) {
        const int d = kScreenClasses[i] > smallerSide ? kScreenClasses[i] - smallerSide
                                                      : smallerSide - kScreenClasses[i];
        if (bestDiff < 0 || d < bestDiff) {
            best = i;
            bestDiff = d;
        }
        if (d == 0) break;
    }
    return best;
}

CTorvelString CQuorResourceManager::BaseName(const CTorvelString& entryName)
{
    CTorvelString name = entryName;
    int slash = name.FindCharReverse(u'/');
    if (slash >= 0) name = CTorvelString(name, slash + 1, name.Length() - slash - 1);
    int back = name.FindCharReverse(u'\\');
    if (back >= 0) name = CTorvelString(name, back + 1, name.Length() - back - 1);
    return name;
}
