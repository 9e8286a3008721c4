#include "platform/application/QuorResourceManager.h"

#include "TorvelSound/TorvelSoundWave.h"
#include "engine/graphics/Torvel3DProgram.h"
#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelGraphicsHost.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelMediaPack.h"
#include "engine/runtime/TorvelTypes.h"
#include "engine/runtime/TorvelXMLDataNode.h"
#include "engine/runtime/shell/TorvelApplication.h"
#include "platform/application/AsyncSoundLoader.h"
#include "platform/ui/loader/XMLLoaderWrapper.h"

#include <mutex>
#include <vector>

namespace {
// Bit 0 of an image's flags: its texture gets no mip levels. Bit 0 of a font's: it keeps
// its own colours.
constexpr int kImageNoMipmaps = 1;
constexpr int kFontKeepColours = 1;
constexpr int kThreadDefaultPriority = 251;

int GroupIndex(int group)
{
    return group == CQuorResourceManager::kGroupInstalled ? CQuorResourceManager::kGroupInstalled
                                                          : CQuorResourceManager::kGroupDownloaded;
}

CTorvelString EntryPath(const CTorvelString& name)
{
    CTorvelString path("/");
    path.Append(name);
    return path;
}

// The text after the last "." of a name, lower-cased; empty when the "." is the first
// character or there is none.
CTorvelString Extension(const CTorvelString& name)
{
    const int dot = name.FindCharReverse(u'.');
    if (dot <= 0) return CTorvelString();
    CTorvelString ext(name, dot + 1, name.Length() - dot - 1);
    char16_t* d = ext.Data();
    for (int i = 0; d && i < ext.Length(); ++i)
        if (d[i] >= u'A' && d[i] <= u'Z') d[i] = (char16_t)(d[i] - u'A' + u'a');
    return ext;
}

bool Is(const CTorvelString& a, const char* b) { return a.Compare(CTorvelString(b)) == 0; }

// The first ".tvp" of a path replaced by ".jet"; empty when there is none.
CTorvelString JetPath(const CTorvelString& path)
{
    CTorvelString jet = path;
    if (jet.ReplaceFirst(CTorvelString(".tvp"), CTorvelString(".jet")) < 0) return CTorvelString();
    return jet;
}

template <class Map>
void FreeRecords(Map& map)
{
    for (int i = 0; i < map.Size(); ++i) delete map.GetAt(i).value;
    map.Clear();
}
} // namespace

struct CQuorResourceManager::Pack {
    CTorvelString path;
    CTorvelMediaPack* media = nullptr;
    int group = 0;
    CQuorPackFlagMap imageFlags;
    CQuorPackFlagMap fontFlags;
    int imageOriginalSize = 0;
    int fontOriginalSize = 0;
    int separateAlpha = 0;
};

struct CQuorResourceManager::SurfaceEntry {
    Pack* pack = nullptr;
    // The entry's place in its pack's table.
    int entry = 0;
    CQuorResourceManager* manager = nullptr;
    CTorvelSurface* surface = nullptr;
    int count = 0;
    int flags = 0;
};

struct CQuorResourceManager::SoundEntry {
    Pack* pack = nullptr;
    // The entry's place in its pack's table.
    int entry = 0;
    CTorvelSoundWave* sound = nullptr;
    int count = 0;
};

struct CQuorResourceManager::FontEntry {
    Pack* pack = nullptr;
    // The entry's place in its pack's table.
    int entry = 0;
    CTorvelBitmapFont* font = nullptr;
    int count = 0;
    int flags = 0;
};

struct CQuorResourceManager::FileEntry {
    Pack* pack = nullptr;
    // The entry's place in its pack's table.
    int entry = 0;
};

struct CQuorResourceManager::ProgramEntry {
    CTorvel3DProgram* program = nullptr;
    int count = 0;
};

const int CQuorResourceManager::kScreenClasses[kScreenClassCount] = {1536, 1080, 768, 640,
                                                                     480,  360,  320, 240};

CQuorResourceManager::CQuorResourceManager(ITorvelGraphicsHost* application)
    : m_application(application)
{}

CQuorResourceManager::~CQuorResourceManager() { UnloadAll(); }

int CQuorResourceManager::Init(ITorvelGraphicsHost* application, CTorvelSoundEngine* soundEngine)
{
    m_application = application;
    m_soundEngine = soundEngine;
    m_initialised = 1;
    return TE_OK;
}

CTorvelString CQuorResourceManager::ExePath(const CTorvelString& name)
{
    CTorvelString path;
    ITorvelApplication::MakeExePath(path, name);
    return path;
}

int CQuorResourceManager::ScreenSide()
{
    ITorvelGraphicsContext* context = m_application ? m_application->GetGraphicsContext() : nullptr;
    if (!context) return 0;
    const int w = context->GetWidth(), h = context->GetHeight();
    return w < h ? w : h;
}

// --- packs ---------------------------------------------------------------------------------

void CQuorResourceManager::ReadMeta(Pack* pack, CTorvelMediaPack* media)
{
    const uint32_t size = media->Locate(CTorvelString("/tvp.meta"), 0);
    if (size == 0 || size > (1u << 24)) return;
    std::vector<char> text(size + 1, 0);
    if (media->GetFile()->Read(text.data(), (int)size) != (int)size) return;
    CTorvelXMLDataNode document;
    document.ParseBuffer(text.data(), size);
    CTorvelXMLDataNode* root = XMLFirstChild(&document);
    while (root && root->IsValueNode()) root = XMLNextSibling(root);
    if (!root) return;
    struct Section {
        const char* name;
        int* originalSize;
        CQuorPackFlagMap* flags;
        const char* flagName;
        int flagBit;
    } sections[] = {
        {"image", &pack->imageOriginalSize, &pack->imageFlags, "$no_mipmaps", kImageNoMipmaps},
        {"font", &pack->fontOriginalSize, &pack->fontFlags, "$keep_color", kFontKeepColours},
    };
    for (const Section& s : sections) {
        CTorvelXMLDataNode* node = XMLFindChild(root, s.name);
        if (!node) continue;
        *s.originalSize = XMLGetIntAttribute(XMLFindChild(node, "original_size"), "$value", 0);
        if (s.originalSize == &pack->imageOriginalSize)
            pack->separateAlpha =
                XMLGetIntAttribute(XMLFindChild(node, "separate_alpha"), "$value", 0);
        CTorvelXMLDataNode* files = XMLFindChild(node, "files");
        for (CTorvelXMLDataNode* f = XMLFirstChild(files); f; f = XMLNextSibling(f)) {
            if (!XMLNameIs(f, "file") || !XMLFindAttribute(f, "$path")) continue;
            const int bit = XMLGetIntAttribute(f, s.flagName, 0) != 0 ? s.flagBit : 0;
            s.flags->Get(CTorvelHashedString(XMLGetStringAttribute(f, "$path"))) = bit;
        }
    }
}

void CQuorResourceManager::RegisterEntries(Pack* pack, CTorvelMediaPack* media)
{
    const int g = GroupIndex(pack->group);
    for (int i = 0; i < media->GetEntryCount(); ++i) {
        const CTorvelString base = BaseName(media->GetEntry(i)->name);
        if (base.IsEmpty()) continue;
        const CTorvelHashedString key(base);
        const CTorvelString ext = Extension(base);
        if (Is(ext, "jpg") || Is(ext, "png")) {
            if (m_surfaces[g].Contains(key)) continue;
            SurfaceEntry* e = new SurfaceEntry;
            e->pack = pack;
            e->entry = i;
            e->manager = this;
            const int at = pack->imageFlags.Find(key);
            e->flags = at >= 0 ? pack->imageFlags.GetAt(at).value : 0;
            m_surfaces[g].Add(key, e);
        } else if (Is(ext, "wav") || Is(ext, "ogg")) {
            if (m_sounds[g].Contains(key)) continue;
            SoundEntry* e = new SoundEntry;
            e->pack = pack;
            e->entry = i;
            m_sounds[g].Add(key, e);
        } else if (Is(ext, "fnt")) {
            if (m_fonts[g].Contains(key)) continue;
            FontEntry* e = new FontEntry;
            e->pack = pack;
            e->entry = i;
            const int at = pack->fontFlags.Find(key);
            e->flags = at >= 0 ? pack->fontFlags.GetAt(at).value : 0;
            m_fonts[g].Add(key, e);
        } else if (!Is(base, "tvp.meta")) {
            if (m_files[g].Contains(key)) continue;
            FileEntry* e = new FileEntry;
            e->pack = pack;
            e->entry = i;
            m_files[g].Add(key, e);
        }
    }
}

int CQuorResourceManager::OpenPack(const CTorvelString& name, int fullPath, int group)
{
    const CTorvelString path = fullPath ? name : ExePath(name);
    CTorvelMediaPack* media = new CTorvelMediaPack;
    CTorvelString opened = path;
    if (media->Open(path, CTorvelString()) != TE_OK) {
        opened = JetPath(path);
        if (opened.IsEmpty() || !opened.FileExists() ||
            media->Open(opened, CTorvelString()) != TE_OK) {
            delete media;
            return 0;
        }
    }
    Pack* pack = new Pack;
    pack->path = opened;
    pack->media = media;
    pack->group = group;
    ReadMeta(pack, media);
    RegisterEntries(pack, media);
    pack->imageFlags.Clear();
    pack->fontFlags.Clear();
    m_packs.SetAt(m_packs.Count(), pack);
    if (m_openPack && m_openPack->media) {
        m_openPack->media->Close();
        delete m_openPack->media;
        m_openPack->media = nullptr;
    }
    m_openPack = pack;
    return 1;
}

int CQuorResourceManager::IsPackOpen(const CTorvelString& path)
{
    for (int i = 0; i < m_packs.Count(); ++i)
        if (m_packs.At(i)->path.Compare(path) == 0) return 1;
    return 0;
}

int CQuorResourceManager::ClosePack(const CTorvelString& name, int inExeFolder)
{
    const CTorvelString path = inExeFolder ? ExePath(name) : name;
    const CTorvelString jet = JetPath(path);
    int index = -1;
    for (int i = 0; i < m_packs.Count() && index < 0; ++i) {
        const CTorvelString& p = m_packs.At(i)->path;
        if (p.Compare(path) == 0 || (!jet.IsEmpty() && p.Compare(jet) == 0)) index = i;
    }
    if (index < 0) return 0;
    Pack* pack = m_packs.At(index);
    if (m_openPack == pack) m_openPack = nullptr;
    const int g = GroupIndex(pack->group);
    // Loaded objects stay with their users, detached from the pack; the rest goes.
    for (int i = m_surfaces[g].Size() - 1; i >= 0; --i) {
        SurfaceEntry* e = m_surfaces[g].GetAt(i).value;
        if (e->pack != pack) continue;
        if (e->surface) {
            e->pack = nullptr;
        } else {
            delete e;
            m_surfaces[g].RemoveAt(i);
        }
    }
    for (int i = m_sounds[g].Size() - 1; i >= 0; --i) {
        SoundEntry* e = m_sounds[g].GetAt(i).value;
        if (e->pack != pack) continue;
        if (e->sound) {
            e->pack = nullptr;
        } else {
            delete e;
            m_sounds[g].RemoveAt(i);
        }
    }
    for (int i = m_fonts[g].Size() - 1; i >= 0; --i) {
        FontEntry* e = m_fonts[g].GetAt(i).value;
        if (e->pack != pack) continue;
        if (e->font) {
            e->pack = nullptr;
        } else {
            delete e;
            m_fonts[g].RemoveAt(i);
        }
    }
    for (int i = m_files[g].Size() - 1; i >= 0; --i) {
        if (m_files[g].GetAt(i).value->pack != pack) continue;
        delete m_files[g].GetAt(i).value;
        m_files[g].RemoveAt(i);
    }
    m_packs.RemoveAt(index);
    if (pack->media) {
        pack->media->Close();
        delete pack->media;
    }
    delete pack;
    // Names this pack held may also be in packs still open: register those again so that
    // the next pack in opening order serves them.
    for (int i = 0; i < m_packs.Count(); ++i) {
        Pack* other = m_packs.At(i);
        if (GroupIndex(other->group) != g) continue;
        CTorvelMediaPack* media = AccessPack(other);
        if (!media) continue;
        ReadMeta(other, media);
        RegisterEntries(other, media);
        other->imageFlags.Clear();
        other->fontFlags.Clear();
    }
    return 1;
}

int CQuorResourceManager::OpenPackForScreen(const CTorvelString& baseName,
                                            CTorvelString* openedName, int* openedSize)
{
    for (int i = NearestScreenClassIndex(ScreenSide()); i < kScreenClassCount; ++i) {
        CTorvelString name;
        name.Format(L"%s_%d.tvp", baseName, kScreenClasses[i]);
        if (OpenPack(name, 0, kGroupInstalled) != 1) continue;
        if (openedName) *openedName = name;
        if (openedSize) *openedSize = kScreenClasses[i];
        return TE_OK;
    }
    return TE_ERR_NOT_FOUND;
}

CTorvelMediaPack* CQuorResourceManager::AccessPack(Pack* pack)
{
    if (!pack) return nullptr;
    if (pack == m_openPack && pack->media) return pack->media;
    CTorvelMediaPack* media = new CTorvelMediaPack;
    if (media->Open(pack->path, CTorvelString()) != TE_OK) {
        delete media;
        return nullptr;
    }
    if (m_openPack && m_openPack->media) {
        m_openPack->media->Close();
        delete m_openPack->media;
        m_openPack->media = nullptr;
    }
    pack->media = media;
    m_openPack = pack;
    return media;
}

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
    const int slash = name.FindCharReverse(u'/');
    if (slash >= 0) name = CTorvelString(name, slash + 1, name.Length() - slash - 1);
    const int back = name.FindCharReverse(u'\\');
    if (back >= 0) name = CTorvelString(name, back + 1, name.Length() - back - 1);
    return name;
}

template <class Entry>
Entry* CQuorResourceManager::FindRecord(CTorvelSortedMap<CTorvelHashedString, Entry*>* caches,
                                        const CTorvelString& name, int* group)
{
    const CTorvelHashedString key(name);
    for (int g = kGroupDownloaded; g >= kGroupInstalled; --g) {
        const int at = caches[g].Find(key);
        if (at < 0) continue;
        if (group) *group = g;
        return caches[g].GetAt(at).value;
    }
    return nullptr;
}

int CQuorResourceManager::SurfaceRecordFlags(const CTorvelString& name)
{
    SurfaceEntry* e = FindRecord(m_surfaces, name, nullptr);
    return e ? e->flags : -1;
}

int CQuorResourceManager::FontRecordFlags(const CTorvelString& name)
{
    FontEntry* e = FindRecord(m_fonts, name, nullptr);
    return e ? e->flags : -1;
}

// --- surfaces ------------------------------------------------------------------------------

int CQuorResourceManager::AddSurface(const CTorvelString& name, CTorvelSurface* surface)
{
    if (!surface || name.IsEmpty()) return 0;
    const CTorvelHashedString key(name);
    if (m_surfaces[kGroupInstalled].Contains(key)) return 0;
    SurfaceEntry* e = new SurfaceEntry;
    e->manager = this;
    e->surface = surface;
    e->count = 1;
    m_surfaces[kGroupInstalled].Add(key, e);
    return 1;
}

CTorvelSurface* CQuorResourceManager::FindSurface(const CTorvelString& name)
{
    if (name.IsEmpty()) return nullptr;
    const CTorvelHashedString key(name);
    for (int g = kGroupDownloaded; g >= kGroupInstalled; --g) {
        const int at = m_surfaces[g].Find(key);
        if (at < 0) continue;
        SurfaceEntry* e = m_surfaces[g].GetAt(at).value;
        if (!e->surface) continue;
        ++e->count;
        return e->surface;
    }
    return nullptr;
}

CTorvelSurface* CQuorResourceManager::GetSurface(const CTorvelString& name)
{
    if (name.IsEmpty()) return nullptr;
    CTorvelSurface* s = FindSurface(name);
    return s ? s : LoadSurface(name);
}

CTorvelSurface* CQuorResourceManager::LoadSurface(const CTorvelString& name)
{
    SurfaceEntry* e = FindRecord(m_surfaces, name, nullptr);
    if (!e || !e->pack) return nullptr;
    if (e->surface) {
        ++e->count;
        return e->surface;
    }
    Pack* pack = e->pack;
    CTorvelMediaPack* media = AccessPack(pack);
    if (!media) return nullptr;
    CTorvelSurface* surface = new CTorvelSurface;
    TorvelImageLoadOptions options{};
    options.flags = pack->separateAlpha ? TE_LOAD_ALPHA_IMAGE : 0;
    if (CTorvelSurface::LoadFromPack(surface, m_application, media, EntryPath(name), 0, &options) !=
        TE_OK) {
        surface->Destroy();
        delete surface;
        return nullptr;
    }
    const int side = ScreenSide();
    if (pack->imageOriginalSize > 0 && side > 0 && pack->imageOriginalSize != side) {
        const float f = (float)side / (float)pack->imageOriginalSize;
        TorvelSurfaceDesc desc{};
        desc.width = (int)((float)surface->GetWidth() * f);
        desc.height = (int)((float)surface->GetHeight() * f);
        desc.format = surface->GetPixelFormat();
        CTorvelSurface* scaled = new CTorvelSurface;
        if (desc.width > 0 && desc.height > 0 && scaled->Create(m_application, &desc) == TE_OK) {
            if (surface->GetAlphaPlane()) scaled->CreateAlphaPlane();
            CRect whole{0, 0, desc.width, desc.height};
            scaled->StretchBlit(&whole, surface, nullptr, TE_BLT_SMOOTH);
            surface->Destroy();
            delete surface;
            surface = scaled;
        } else {
            scaled->Destroy();
            delete scaled;
        }
    }
    surface->CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, (e->flags & kImageNoMipmaps) ? 0 : 1);
    e->surface = surface;
    e->count = 1;
    return surface;
}

int CQuorResourceManager::AddRefSurface(CTorvelSurface* surface)
{
    if (!surface) return 1;
    for (int g = kGroupDownloaded; g >= kGroupInstalled; --g)
        for (int i = 0; i < m_surfaces[g].Size(); ++i)
            if (m_surfaces[g].GetAt(i).value->surface == surface) {
                ++m_surfaces[g].GetAt(i).value->count;
                return 1;
            }
    return 0;
}

int CQuorResourceManager::ReleaseSurface(CTorvelSurface** surface)
{
    if (!surface || !*surface) return 1;
    for (int g = kGroupDownloaded; g >= kGroupInstalled; --g)
        for (int i = 0; i < m_surfaces[g].Size(); ++i) {
            SurfaceEntry* e = m_surfaces[g].GetAt(i).value;
            if (e->surface != *surface) continue;
            if (--e->count > 0) return 1;
            e->surface->Destroy();
            delete e->surface;
            e->surface = nullptr;
            e->count = 0;
            *surface = nullptr;
            if (!e->pack) {
                delete e;
                m_surfaces[g].RemoveAt(i);
            }
            return 1;
        }
    return 0;
}

// --- sounds --------------------------------------------------------------------------------

ITorvelSoundSource* CQuorResourceManager::FindSound(const CTorvelString& name)
{
    if (name.IsEmpty()) return nullptr;
    SoundEntry* e = FindRecord(m_sounds, name, nullptr);
    if (!e || !e->sound) return nullptr;
    ++e->count;
    return e->sound;
}

ITorvelSoundSource* CQuorResourceManager::GetSound(const CTorvelString& name, int flags, int voices)
{
    if (name.IsEmpty()) return nullptr;
    ITorvelSoundSource* s = FindSound(name);
    return s ? s : LoadSound(name, flags, voices);
}

ITorvelSoundSource* CQuorResourceManager::LoadSound(const CTorvelString& name, int flags,
                                                    int voices)
{
    if (!m_soundEngine) return nullptr;
    SoundEntry* e = FindRecord(m_sounds, name, nullptr);
    if (!e || !e->pack || e->sound) return nullptr;
    CTorvelMediaPack* media = AccessPack(e->pack);
    if (!media) return nullptr;
    const CTorvelString path = EntryPath(name);
    if (flags & kSoundLoadNow) {
        CTorvelSoundWave* wave = new CTorvelSoundWave;
        if (wave->LoadFromMediaPack(m_soundEngine, media, path, 0, 0, voices) != TE_OK) {
            wave->Release();
            delete wave;
            return nullptr;
        }
        e->sound = wave;
        e->count = 1;
        return wave;
    }
    const uint32_t size = media->Locate(path, 0);
    if (size == 0 || size > (1u << 30)) return nullptr;
    CTorvelMutexLock lock(m_loaderMutex);
    for (int i = 0; i < m_loaders.Count(); ++i)
        if (m_loaders.At(i)->GetPath().Compare(path) == 0) return nullptr;
    uint8_t* bytes = new uint8_t[size];
    if (media->GetFile()->Read(bytes, (int)size) != (int)size) {
        delete[] bytes;
        return nullptr;
    }
    CTorvelSoundWave* wave = new CTorvelSoundWave;
    e->sound = wave;
    e->count = 1;
    m_loaders.SetAt(m_loaders.Count(),
                    new CAsyncSoundLoader(m_soundEngine, bytes, (int)size, wave, path, voices));
    return wave;
}

void CQuorResourceManager::StopLoaderOf(ITorvelSoundSource* sound)
{
    CTorvelMutexLock lock(m_loaderMutex);
    for (int i = 0; i < m_loaders.Count(); ++i) {
        CAsyncSoundLoader* loader = m_loaders.At(i);
        if (loader->GetSound() != sound) continue;
        loader->Stop();
        delete loader;
        m_loaders.RemoveAt(i);
        return;
    }
}

int CQuorResourceManager::AddRefSound(ITorvelSoundSource* sound)
{
    if (!sound) return 1;
    for (int g = kGroupDownloaded; g >= kGroupInstalled; --g)
        for (int i = 0; i < m_sounds[g].Size(); ++i)
            if (m_sounds[g].GetAt(i).value->sound == sound) {
                ++m_sounds[g].GetAt(i).value->count;
                return 1;
            }
    return 0;
}

int CQuorResourceManager::ReleaseSound(ITorvelSoundSource** sound)
{
    if (!sound || !*sound) return 1;
    for (int g = kGroupDownloaded; g >= kGroupInstalled; --g)
        for (int i = 0; i < m_sounds[g].Size(); ++i) {
            SoundEntry* e = m_sounds[g].GetAt(i).value;
            if (e->sound != *sound) continue;
            if (--e->count > 0) return 1;
            StopLoaderOf(e->sound);
            e->sound->Release();
            delete e->sound;
            e->sound = nullptr;
            e->count = 0;
            *sound = nullptr;
            if (!e->pack) {
                delete e;
                m_sounds[g].RemoveAt(i);
            }
            return 1;
        }
    return 0;
}

void CQuorResourceManager::Update()
{
    if (m_skipUpdate) {
        m_skipUpdate = 0;
        return;
    }
    CTorvelMutexLock lock(m_loaderMutex);
    for (int i = 0; i < m_loaders.Count(); ++i) {
        CAsyncSoundLoader* loader = m_loaders.At(i);
        if (!loader->IsDone() || loader->KeepRunning()) continue;
        loader->Stop();
        delete loader;
        m_loaders.RemoveAt(i);
        break;
    }
    if (m_loaders.Count() > 0) {
        CAsyncSoundLoader* first = m_loaders.At(0);
        if (!first->IsDone() && !first->KeepRunning()) first->Start(kThreadDefaultPriority);
    }
}

int CQuorResourceManager::LoaderCount()
{
    CTorvelMutexLock lock(m_loaderMutex);
    return m_loaders.Count();
}

// --- fonts ---------------------------------------------------------------------------------

CTorvelBitmapFont* CQuorResourceManager::FindFont(const CTorvelString& name)
{
    if (name.IsEmpty()) return nullptr;
    FontEntry* e = FindRecord(m_fonts, name, nullptr);
    if (!e || !e->font) return nullptr;
    ++e->count;
    return e->font;
}

CTorvelBitmapFont* CQuorResourceManager::GetFont(const CTorvelString& name)
{
    if (name.IsEmpty()) return nullptr;
    CTorvelBitmapFont* f = FindFont(name);
    return f ? f : LoadFont(name);
}

CTorvelBitmapFont* CQuorResourceManager::LoadFont(const CTorvelString& name)
{
    FontEntry* e = FindRecord(m_fonts, name, nullptr);
    if (!e) {
        if (!Is(name, "default")) return nullptr;
        CTorvelBitmapFont* font = new CTorvelBitmapFont;
        if (font->LoadDefault(m_application) != TE_OK) {
            font->Unload();
            delete font;
            return nullptr;
        }
        FontEntry* record = new FontEntry;
        record->font = font;
        record->count = 1;
        m_fonts[kGroupInstalled].Add(CTorvelHashedString(name), record);
        return font;
    }
    if (e->font || !e->pack) return nullptr;
    Pack* pack = e->pack;
    CTorvelMediaPack* media = AccessPack(pack);
    if (!media) return nullptr;
    CTorvelBitmapFont* font = new CTorvelBitmapFont;
    if (font->LoadFromPack(m_application, media, EntryPath(name), e->flags & kFontKeepColours) !=
        TE_OK) {
        font->Unload();
        delete font;
        return nullptr;
    }
    const int side = ScreenSide();
    if (pack->fontOriginalSize > 0 && side > 0 && pack->fontOriginalSize != side)
        font->SetScale((float)side / (float)pack->fontOriginalSize);
    e->font = font;
    e->count = 1;
    return font;
}

int CQuorResourceManager::AddRefFont(CTorvelBitmapFont* font)
{
    if (!font) return 1;
    for (int g = kGroupDownloaded; g >= kGroupInstalled; --g)
        for (int i = 0; i < m_fonts[g].Size(); ++i)
            if (m_fonts[g].GetAt(i).value->font == font) {
                ++m_fonts[g].GetAt(i).value->count;
                return 1;
            }
    return 0;
}

int CQuorResourceManager::ReleaseFont(CTorvelBitmapFont** font)
{
    if (!font || !*font) return 1;
    for (int g = kGroupDownloaded; g >= kGroupInstalled; --g)
        for (int i = 0; i < m_fonts[g].Size(); ++i) {
            FontEntry* e = m_fonts[g].GetAt(i).value;
            if (e->font != *font) continue;
            if (--e->count > 0) return 1;
            e->font->Unload();
            delete e->font;
            e->font = nullptr;
            e->count = 0;
            *font = nullptr;
            if (!e->pack) {
                delete e;
                m_fonts[g].RemoveAt(i);
            }
            return 1;
        }
    return 0;
}

// --- programs ------------------------------------------------------------------------------

void CQuorResourceManager::AddProgram(const CTorvelString& name, CTorvel3DProgram* program)
{
    if (name.IsEmpty() || !program) return;
    ProgramEntry*& e = m_programs.Get(CTorvelHashedString(name));
    if (!e) {
        e = new ProgramEntry;
    } else if (e->program && e->program != program) {
        e->program->Release();
        delete e->program;
    }
    e->program = program;
    e->count = 1;
}

CTorvel3DProgram* CQuorResourceManager::FindProgram(const CTorvelString& name)
{
    if (name.IsEmpty()) return nullptr;
    const int at = m_programs.Find(CTorvelHashedString(name));
    if (at < 0) return nullptr;
    ProgramEntry* e = m_programs.GetAt(at).value;
    if (!e->program) return nullptr;
    ++e->count;
    return e->program;
}

CTorvel3DProgram* CQuorResourceManager::GetProgram(const CTorvelString& name)
{
    return FindProgram(name);
}

int CQuorResourceManager::AddRefProgram(CTorvel3DProgram* program)
{
    if (!program) return 1;
    for (int i = 0; i < m_programs.Size(); ++i)
        if (m_programs.GetAt(i).value->program == program) {
            ++m_programs.GetAt(i).value->count;
            return 1;
        }
    return 0;
}

int CQuorResourceManager::ReleaseProgram(CTorvel3DProgram** program)
{
    if (!program || !*program) return 1;
    for (int i = 0; i < m_programs.Size(); ++i) {
        ProgramEntry* e = m_programs.GetAt(i).value;
        if (e->program != *program) continue;
        if (--e->count > 0) return 1;
        e->program->Release();
        delete e->program;
        delete e;
        m_programs.RemoveAt(i);
        *program = nullptr;
        return 1;
    }
    return 0;
}

// --- raw files -----------------------------------------------------------------------------

int CQuorResourceManager::ReadFile(const CTorvelString& name, uint8_t** buffer)
{
    if (buffer) *buffer = nullptr;
    if (!buffer || name.IsEmpty()) return 0;
    const CTorvelHashedString key(name);
    Pack* pack = nullptr;
    int entry = 0;
    bool decided = false;
    for (int g = kGroupDownloaded; g >= kGroupInstalled && !decided; --g) {
        int at;
        if ((at = m_surfaces[g].Find(key)) >= 0) {
            pack = m_surfaces[g].GetAt(at).value->pack;
            entry = m_surfaces[g].GetAt(at).value->entry;
            decided = true;
        } else if ((at = m_sounds[g].Find(key)) >= 0) {
            pack = m_sounds[g].GetAt(at).value->pack;
            entry = m_sounds[g].GetAt(at).value->entry;
            decided = pack != nullptr;
        } else if ((at = m_fonts[g].Find(key)) >= 0) {
            pack = m_fonts[g].GetAt(at).value->pack;
            entry = m_fonts[g].GetAt(at).value->entry;
            decided = pack != nullptr;
        } else if ((at = m_files[g].Find(key)) >= 0) {
            pack = m_files[g].GetAt(at).value->pack;
            entry = m_files[g].GetAt(at).value->entry;
            decided = pack != nullptr;
        }
    }
    CTorvelMediaPack* media = AccessPack(pack);
    if (!media) return 0;
    // The record knows its entry's place, so the table is not searched again.
    const uint32_t size = media->Locate(CTorvelString(), (unsigned)entry);
    if (size > (1u << 30)) return 0;
    uint8_t* bytes = new uint8_t[size + 1];
    const int read = size > 0 ? media->GetFile()->Read(bytes, (int)size) : 0;
    if (read < 0 || (size > 0 && read == 0)) {
        delete[] bytes;
        return 0;
    }
    bytes[read] = 0;
    *buffer = bytes;
    return read;
}

// --- graphics context loss and shutdown ------------------------------------------------------

int CQuorResourceManager::ReleaseGraphics()
{
    for (int g = kGroupDownloaded; g >= kGroupInstalled; --g) {
        for (int i = 0; i < m_surfaces[g].Size(); ++i)
            if (CTorvelSurface* s = m_surfaces[g].GetAt(i).value->surface) s->DeleteTexture();
        for (int i = 0; i < m_fonts[g].Size(); ++i)
            if (CTorvelBitmapFont* f = m_fonts[g].GetAt(i).value->font) f->DeleteTextures();
    }
    for (int i = 0; i < m_programs.Size(); ++i)
        if (CTorvel3DProgram* p = m_programs.GetAt(i).value->program) p->Unload();
    return TE_OK;
}

int CQuorResourceManager::RestoreGraphics()
{
    for (int g = kGroupDownloaded; g >= kGroupInstalled; --g)
        for (int i = 0; i < m_surfaces[g].Size(); ++i)
            if (CTorvelSurface* s = m_surfaces[g].GetAt(i).value->surface) {
                const int result = s->RecreateTexture();
                if (result != TE_OK) return result;
            }
    for (int g = kGroupDownloaded; g >= kGroupInstalled; --g)
        for (int i = 0; i < m_fonts[g].Size(); ++i)
            if (CTorvelBitmapFont* f = m_fonts[g].GetAt(i).value->font) f->RebuildTextures();
    for (int i = 0; i < m_programs.Size(); ++i)
        if (CTorvel3DProgram* p = m_programs.GetAt(i).value->program) p->Rebuild();
    return TE_OK;
}

void CQuorResourceManager::UnloadAll()
{
    {
        CTorvelMutexLock lock(m_loaderMutex);
        for (int i = 0; i < m_loaders.Count(); ++i) {
            CAsyncSoundLoader* loader = m_loaders.At(i);
            loader->Stop();
            delete loader;
        }
        m_loaders.Free();
    }
    for (int i = 0; i < m_packs.Count(); ++i) {
        Pack* pack = m_packs.At(i);
        if (pack->media) {
            pack->media->Close();
            delete pack->media;
        }
        delete pack;
    }
    m_packs.Free();
    for (int g = kGroupInstalled; g < kGroupCount; ++g) {
        for (int i = 0; i < m_surfaces[g].Size(); ++i)
            if (CTorvelSurface* s = m_surfaces[g].GetAt(i).value->surface) {
                s->Destroy();
                delete s;
            }
        for (int i = 0; i < m_sounds[g].Size(); ++i)
            if (CTorvelSoundWave* s = m_sounds[g].GetAt(i).value->sound) {
                s->Release();
                delete s;
            }
        for (int i = 0; i < m_fonts[g].Size(); ++i)
            if (CTorvelBitmapFont* f = m_fonts[g].GetAt(i).value->font) {
                f->Unload();
                delete f;
            }
        FreeRecords(m_surfaces[g]);
        FreeRecords(m_sounds[g]);
        FreeRecords(m_fonts[g]);
        FreeRecords(m_files[g]);
    }
    for (int i = 0; i < m_programs.Size(); ++i)
        if (CTorvel3DProgram* p = m_programs.GetAt(i).value->program) {
            p->Release();
            delete p;
        }
    FreeRecords(m_programs);
    m_openPack = nullptr;
}
