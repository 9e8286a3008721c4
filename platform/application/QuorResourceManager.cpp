/*
 * Turns resource names into shared objects in two steps. OpenPack indexes a pack's entries by base
 * name in one cache per kind, and the Load methods later fill those records through AccessPack,
 * which reopens the pack when another one has taken its place as the open file. The Get methods
 * try the cache first and load on a miss, scaling images and fonts to the screen's smaller side.
 * Sounds not loaded at once are read here and queued, so Update has to keep being called for them
 * to finish. UnloadAll stops the loaders before it frees the sounds they fill.
 */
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

// Every value other than 0 counts as downloaded, so a group of 7 gives index 1. This keeps the
// result inside the two-group caches whatever number OpenPack was given.
int GroupIndex(int group)
{
    return group == CQuorResourceManager::kGroupInstalled ? CQuorResourceManager::kGroupInstalled
                                                          : CQuorResourceManager::kGroupDownloaded;
}

// Loads ask the pack for names with a leading slash: "logo.png" is looked up as "/logo.png".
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
    // For "Logo.PNG" the dot is at 4, so 8 - 4 - 1 = 3 characters are copied from index 5 and come
    // out as "png".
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

} // namespace

// One opened pack, owned by m_packs. Cache records point to it, so they must be detached or
// cleared when it is deleted.
struct CQuorResourceManager::Pack {
    // The path that really opened, ending in ".jet" when the fallback was used. AccessPack reopens
    // the pack from it.
    CTorvelString path;
    // Null while another pack holds the single open file; AccessPack sets it again on demand.
    CTorvelMediaPack* media = nullptr;
    int group = 0;
    // Both flag maps are scratch space: ReadMeta fills them, RegisterEntries copies the flags into
    // the records, and the caller then clears them.
    CQuorPackFlagMap imageFlags;
    CQuorPackFlagMap fontFlags;
    // The screen side the images were drawn for. 0 means the pack gave none, and then nothing is
    // scaled; the font size below works the same way.
    int imageOriginalSize = 0;
    int fontOriginalSize = 0;
    int separateAlpha = 0;
};

// The descending order matters: OpenPackForScreen walks towards the end to reach smaller classes,
// and NearestScreenClassIndex settles a tie in favour of the earlier, larger one.
const int CQuorResourceManager::kScreenClasses[kScreenClassCount] = {1536, 1080, 768, 640,
                                                                     480,  360,  320, 240};

CQuorResourceManager::CQuorResourceManager(ITorvelGraphicsHost* application)
    : m_application(application)
{}

// During destruction the virtual call reaches this class's UnloadAll, not an override in a derived
// class, which has to free its own things itself.
CQuorResourceManager::~CQuorResourceManager() { UnloadAll(); }

// Just stores the two pointers, which the manager uses but never deletes. With a null sound engine
// LoadSound returns null.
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
    if (m_exeFolder.IsEmpty()) {
        ITorvelApplication::MakeExePath(path, name);
        return path;
    }
    path = m_exeFolder;
    path.AppendChar(u'/');
    path.Append(name);
    return path;
}

// Returns 0 when there is no application or context yet. The loaders take that as "do not scale",
// and OpenPackForScreen then tries the 240 class alone.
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
    // Locate gives the entry's size and leaves the pack's file at its data, so the read must
    // follow directly. A missing, empty or over 16 MB entry leaves the pack with its defaults.
    const uint32_t size = media->Locate(CTorvelString("/tvp.meta"), 0);
    if (size == 0 || size > (1u << 24)) return;
    // The extra zeroed byte keeps the text terminated for the parser.
    std::vector<char> text(size + 1, 0);
    if (media->GetFile()->Read(text.data(), (int)size) != (int)size) return;
    CTorvelXMLDataNode document;
    // A text that does not parse leaves the document empty, and no root is found below.
    (void)document.ParseBuffer(text.data(), size);
    // Text nodes before the root element are stepped over, so the first real element is taken as
    // the root whatever its name.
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
    // Images and fonts share one layout, so the table drives both: each row names the section, the
    // pack fields it fills and the attribute that sets its flag bit.
    for (const Section& s : sections) {
        CTorvelXMLDataNode* node = XMLFindChild(root, s.name);
        if (!node) continue;
        *s.originalSize = XMLGetIntAttribute(XMLFindChild(node, "original_size"), "$value", 0);
        // The separate alpha setting belongs to images, so it is read in the image row alone; the
        // field's address tells which row this is.
        if (s.originalSize == &pack->imageOriginalSize)
            pack->separateAlpha =
                XMLGetIntAttribute(XMLFindChild(node, "separate_alpha"), "$value", 0);
        CTorvelXMLDataNode* files = XMLFindChild(node, "files");
        for (CTorvelXMLDataNode* f = XMLFirstChild(files); f; f = XMLNextSibling(f)) {
            if (!XMLNameIs(f, "file") || !XMLFindAttribute(f, "$path")) continue;
            const int bit = XMLGetIntAttribute(f, s.flagName, 0) != 0 ? s.flagBit : 0;
            // The map is keyed by the $path text, and RegisterEntries looks it up by base name.
            // When a path is listed twice the later flag replaces the earlier one.
            s.flags->Get(CTorvelHashedString(XMLGetStringAttribute(f, "$path"))) = bit;
        }
    }
}

// Sorts entries into the caches by extension. ReadMeta must have run first, because the flags are
// copied into the records here and the maps are emptied afterwards. The index i is stored too, and
// ReadFile uses it to go straight to the entry.
void CQuorResourceManager::RegisterEntries(Pack* pack, CTorvelMediaPack* media)
{
    const int g = GroupIndex(pack->group);
    for (int i = 0; i < media->GetEntryCount(); ++i) {
        const CTorvelString base = BaseName(media->GetEntry(i)->name);
        // A name that ends in a slash has no base name and gets no record.
        if (base.IsEmpty()) continue;
        const CTorvelHashedString key(base);
        const CTorvelString ext = Extension(base);
        if (Is(ext, "jpg") || Is(ext, "png")) {
            const int at = pack->imageFlags.Find(key);
            m_surfaces.Register(g, key, pack, i, at >= 0 ? pack->imageFlags.GetAt(at).value : 0);
        } else if (Is(ext, "wav") || Is(ext, "ogg")) {
            m_sounds.Register(g, key, pack, i);
        } else if (Is(ext, "fnt")) {
            const int at = pack->fontFlags.Find(key);
            m_fonts.Register(g, key, pack, i, at >= 0 ? pack->fontFlags.GetAt(at).value : 0);
        } else if (!Is(base, "tvp.meta")) {
            m_files.Register(g, key, pack, i);
        }
    }
}

// Adds the pack at the end of m_packs and makes it the open one. The path is not checked against
// the packs already there, so a caller that wants no second copy asks IsPackOpen first. On failure
// nothing has been registered and the previously open pack stays open.
int CQuorResourceManager::OpenPack(const CTorvelString& name, int fullPath, int group)
{
    const CTorvelString path = fullPath ? name : ExePath(name);
    CTorvelMediaPack* media = new CTorvelMediaPack;
    CTorvelString opened = path;
    if (media->Open(path, CTorvelString()) != TE_OK) {
        // The second attempt swaps the extension, "data.tvp" to "data.jet", and is made only when
        // that file exists. A name without ".tvp" gets no second attempt.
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
    // The order is fixed: flags are read, then copied into the records, then dropped.
    ReadMeta(pack, media);
    RegisterEntries(pack, media);
    pack->imageFlags.Clear();
    pack->fontFlags.Clear();
    m_packs.SetAt(m_packs.Count(), pack);
    // The new pack takes over as the open file. The old one keeps its Pack and its records and
    // loses just its media, which AccessPack can open again.
    if (m_openPack && m_openPack->media) {
        m_openPack->media->Close();
        delete m_openPack->media;
        m_openPack->media = nullptr;
    }
    m_openPack = pack;
    return TE_OK;
}

// Compares with the full path that was opened, so the executable's folder is not added here, and a
// pack that came from the ".jet" fallback is found under its ".jet" path.
int CQuorResourceManager::IsPackOpen(const CTorvelString& path)
{
    for (int i = 0; i < m_packs.Count(); ++i)
        if (m_packs.At(i)->path.Compare(path) == 0) return 1;
    return 0;
}

int CQuorResourceManager::ClosePack(const CTorvelString& name, int inExeFolder)
{
    const CTorvelString path = inExeFolder ? ExePath(name) : name;
    // The pack may have been opened through the fallback, so both spellings are accepted: closing
    // "data.tvp" also finds "data.jet".
    const CTorvelString jet = JetPath(path);
    int index = -1;
    for (int i = 0; i < m_packs.Count() && index < 0; ++i) {
        const CTorvelString& p = m_packs.At(i)->path;
        if (p.Compare(path) == 0 || (!jet.IsEmpty() && p.Compare(jet) == 0)) index = i;
    }
    if (index < 0) return 0;
    Pack* pack = m_packs.At(index);
    // Cleared before the pack is deleted, otherwise the AccessPack calls below would close and
    // delete its media a second time.
    if (m_openPack == pack) m_openPack = nullptr;
    // Records live under the clamped index, so the same mapping as in RegisterEntries is needed to
    // find them.
    const int g = GroupIndex(pack->group);
    // Loaded objects stay with their users, detached from the pack; the rest goes.
    m_surfaces.DetachPack(g, pack);
    m_sounds.DetachPack(g, pack);
    m_fonts.DetachPack(g, pack);
    m_files.DetachPack(g, pack);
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
        // Names are kept per group, so closing this pack uncovered nothing in the other group.
        if (GroupIndex(other->group) != g) continue;
        // This makes the other pack the open one, closing the one before it. The last pack that
        // could be reopened stays open after the loop.
        CTorvelMediaPack* media = AccessPack(other);
        if (!media) continue;
        // The flag maps were emptied after the first registration, so the description is read
        // again before the entries are.
        ReadMeta(other, media);
        RegisterEntries(other, media);
        other->imageFlags.Clear();
        other->fontFlags.Clear();
    }
    return TE_OK;
}

// Starts at the nearest class and goes down. A side of 720 is 48 away from 768 and 80 from 640, so
// it tries 768, 640, 480 and so on to 240, but never 1080.
int CQuorResourceManager::OpenPackForScreen(const CTorvelString& baseName,
                                            CTorvelString* openedName, int* openedSize)
{
    for (int i = NearestScreenClassIndex(ScreenSide()); i < kScreenClassCount; ++i) {
        CTorvelString name;
        name.Format(L"%s_%d.tvp", baseName, kScreenClasses[i]);
        if (OpenPack(name, 0, kGroupInstalled) != TE_OK) continue;
        // This is the ".tvp" name that was asked for, even if OpenPack fell back to the ".jet"
        // file.
        if (openedName) *openedName = name;
        if (openedSize) *openedSize = kScreenClasses[i];
        return TE_OK;
    }
    return TE_ERR_NOT_FOUND;
}

// Gives the pack's media, opening its file if needed. The pointer belongs to the pack and lasts
// until another pack is opened or accessed or this one is closed, so callers use it at once and
// don't keep it.
CTorvelMediaPack* CQuorResourceManager::AccessPack(Pack* pack)
{
    if (!pack) return nullptr;
    if (pack == m_openPack && pack->media) return pack->media;
    CTorvelMediaPack* media = new CTorvelMediaPack;
    // The new file is opened before the old one is closed, so a failure leaves the currently open
    // pack as it was.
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
    // Negative means no class has been measured yet, so the first one is always taken.
    int bestDiff = -1;
    for (int i = 0; i < kScreenClassCount; ++i) {
        const int d = kScreenClasses[i] > smallerSide ? kScreenClasses[i] - smallerSide
                                                      : smallerSide - kScreenClasses[i];
        // The strict comparison keeps the earlier class on a tie: 340 is 20 away from both 360 and
        // 320, and index 5, the 360 class, wins.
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
    // Both separators are cut, one after the other, so "a/b\c.png" first becomes "b\c.png" and
    // then "c.png".
    const int slash = name.FindCharReverse(u'/');
    if (slash >= 0) name = CTorvelString(name, slash + 1, name.Length() - slash - 1);
    const int back = name.FindCharReverse(u'\\');
    if (back >= 0) name = CTorvelString(name, back + 1, name.Length() - back - 1);
    return name;
}

int CQuorResourceManager::SurfaceRecordFlags(const CTorvelString& name)
{
    const CQuorSurfaceCache::Record* e = m_surfaces.FindRecord(name);
    return e ? e->flags : -1;
}

int CQuorResourceManager::FontRecordFlags(const CTorvelString& name)
{
    const CQuorFontCache::Record* e = m_fonts.FindRecord(name);
    return e ? e->flags : -1;
}

// --- surfaces ------------------------------------------------------------------------------

int CQuorResourceManager::AddSurface(const CTorvelString& name, CTorvelSurface* surface)
{
    if (!surface || name.IsEmpty()) return 0;
    const CTorvelHashedString key(name);
    // A record is enough to refuse the name, even if it comes from a pack and its image was never
    // loaded.
    if (m_surfaces.Group(kGroupInstalled).Contains(key)) return 0;
    m_surfaces.AddLoaded(kGroupInstalled, key, surface);
    return TE_OK;
}

CTorvelSurface* CQuorResourceManager::FindSurface(const CTorvelString& name)
{
    return name.IsEmpty() ? nullptr : m_surfaces.AcquireLoaded(name);
}

// A surface obtained here, cached or new, is to be given back through ReleaseSurface.
CTorvelSurface* CQuorResourceManager::GetSurface(const CTorvelString& name)
{
    if (name.IsEmpty()) return nullptr;
    CTorvelSurface* s = FindSurface(name);
    return s ? s : LoadSurface(name);
}

// Called directly on a surface that is already loaded, it adds a reference and returns the shared
// one. A record without a pack has nothing to load from and gives null.
CTorvelSurface* CQuorResourceManager::LoadSurface(const CTorvelString& name)
{
    CQuorSurfaceCache::Record* e = m_surfaces.FindRecord(name);
    if (!e || !e->pack) return nullptr;
    if (e->object) {
        ++e->count;
        return e->object;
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
    // Scaling needs both sizes known and different. A pack drawn for 640 on a 480 screen gives 480
    // / 640 = 0.75, so a 200 x 100 image becomes 150 x 75.
    if (pack->imageOriginalSize > 0 && side > 0 && pack->imageOriginalSize != side) {
        const float f = (float)side / (float)pack->imageOriginalSize;
        TorvelSurfaceDesc desc{};
        desc.width = (int)((float)surface->GetWidth() * f);
        desc.height = (int)((float)surface->GetHeight() * f);
        desc.format = surface->GetPixelFormat();
        CTorvelSurface* scaled = new CTorvelSurface;
        // The casts round down, so a 1 pixel wide image at 0.75 would become 0 wide. Such an
        // image, or one whose copy cannot be created, keeps its original size.
        if (desc.width > 0 && desc.height > 0 && scaled->Create(m_application, &desc) == TE_OK) {
            // Without an alpha plane the scaled copy is opaque, as before.
            if (surface->GetAlphaPlane()) (void)scaled->CreateAlphaPlane();
            CRect whole{0, 0, desc.width, desc.height};
            // A copy that cannot be drawn keeps the pixels it had, as before.
            (void)scaled->StretchBlit(&whole, surface, nullptr, TE_BLT_SMOOTH);
            // The original may go only now, since the blit above reads from it.
            surface->Destroy();
            delete surface;
            surface = scaled;
        } else {
            scaled->Destroy();
            delete scaled;
        }
    }
    // A failed upload leaves the surface without a texture; it is kept as before.
    (void)surface->CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE,
                                 (e->flags & kImageNoMipmaps) ? 0 : 1);
    // The record is filled last, so an earlier failure leaves it empty and a later request can try
    // again.
    e->object = surface;
    e->count = 1;
    return surface;
}

int CQuorResourceManager::AddRefSurface(CTorvelSurface* surface)
{
    return m_surfaces.AddRef(surface);
}

int CQuorResourceManager::ReleaseSurface(CTorvelSurface** surface)
{
    // The callback tears the surface down before deleting it; the cache decides when the last
    // reference has gone.
    return m_surfaces.Release(surface, [](CTorvelSurface* s) {
        s->Destroy();
        delete s;
    });
}

// --- sounds --------------------------------------------------------------------------------

ITorvelSoundSource* CQuorResourceManager::FindSound(const CTorvelString& name)
{
    if (name.IsEmpty()) return nullptr;
    return m_sounds.Acquire(name);
}

ITorvelSoundSource* CQuorResourceManager::GetSound(const CTorvelString& name, int flags, int voices)
{
    if (name.IsEmpty()) return nullptr;
    ITorvelSoundSource* s = FindSound(name);
    return s ? s : LoadSound(name, flags, voices);
}

// Loads at once with kSoundLoadNow, otherwise reads the raw bytes here and leaves the rest to a
// queued loader. Unlike LoadSurface it returns null for a sound that is already loaded, so
// GetSound asks FindSound first.
ITorvelSoundSource* CQuorResourceManager::LoadSound(const CTorvelString& name, int flags,
                                                    int voices)
{
    if (!m_soundEngine) return nullptr;
    CQuorSoundCache::Record* e = m_sounds.FindRecord(name);
    if (!e || !e->pack || e->object) return nullptr;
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
        e->object = wave;
        e->count = 1;
        return wave;
    }
    // The bytes are read on this thread because the pack's file is shared and may be closed by the
    // next AccessPack. The 1 GB limit keeps the size within an int for Read.
    const uint32_t size = media->Locate(path, 0);
    if (size == 0 || size > (1u << 30)) return nullptr;
    // Held from the duplicate check to the insertion, so the list cannot change in between.
    CTorvelMutexLock lock(m_loaderMutex);
    // A load of the same path that is still listed makes this request fail instead of queueing a
    // second one.
    for (int i = 0; i < m_loaders.Count(); ++i)
        if (m_loaders.At(i)->GetPath().Compare(path) == 0) return nullptr;
    uint8_t* bytes = new uint8_t[size];
    if (media->GetFile()->Read(bytes, (int)size) != (int)size) {
        delete[] bytes;
        return nullptr;
    }
    CTorvelSoundWave* wave = new CTorvelSoundWave;
    // The wave is cached and returned before its loader has run, so callers can hold a sound that
    // is not filled yet. The loader itself is started later by Update.
    e->object = wave;
    e->count = 1;
    m_loaders.SetAt(m_loaders.Count(),
                    new CAsyncSoundLoader(m_soundEngine, bytes, (int)size, wave, path, voices));
    return wave;
}

// Takes the loader mutex itself. A sound has at most one loader in the list, so the search ends at
// the first match; a sound without one is left alone.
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

int CQuorResourceManager::AddRefSound(ITorvelSoundSource* sound) { return m_sounds.AddRef(sound); }

int CQuorResourceManager::ReleaseSound(ITorvelSoundSource** sound)
{
    return m_sounds.Release(sound, [this](CTorvelSoundWave* s) {
        // The loader holds a pointer to this wave, so it must be stopped before the wave is
        // released and deleted.
        StopLoaderOf(s);
        s->Release();
        delete s;
    });
}

void CQuorResourceManager::Update()
{
    // The flag starts at 1, so the first call does nothing but clear it and loaders begin with the
    // second.
    if (m_skipUpdate) {
        m_skipUpdate = 0;
        return;
    }
    CTorvelMutexLock lock(m_loaderMutex);
    // At most one finished loader is removed per call, and the break also ends the loop before the
    // shifted indexes could matter.
    for (int i = 0; i < m_loaders.Count(); ++i) {
        CAsyncSoundLoader* loader = m_loaders.At(i);
        if (!loader->IsDone() || loader->KeepRunning()) continue;
        loader->Stop();
        delete loader;
        m_loaders.RemoveAt(i);
        break;
    }
    // Just the head of the list is started, and the next one has to wait until it has been
    // removed, so queued sounds are loaded one at a time.
    if (m_loaders.Count() > 0) {
        CAsyncSoundLoader* first = m_loaders.At(0);
        // A loader whose thread does not start stays queued and is tried again.
        if (!first->IsDone() && !first->KeepRunning()) (void)first->Start(kThreadDefaultPriority);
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
    return m_fonts.Acquire(name);
}

CTorvelBitmapFont* CQuorResourceManager::GetFont(const CTorvelString& name)
{
    if (name.IsEmpty()) return nullptr;
    CTorvelBitmapFont* f = FindFont(name);
    return f ? f : LoadFont(name);
}

// A name without a record fails unless it is "default", which is built without a pack and then
// cached in group 0. Like LoadSound it returns null for a loaded font, so callers go through
// GetFont.
CTorvelBitmapFont* CQuorResourceManager::LoadFont(const CTorvelString& name)
{
    CQuorFontCache::Record* e = m_fonts.FindRecord(name);
    if (!e) {
        if (!Is(name, "default")) return nullptr;
        CTorvelBitmapFont* font = new CTorvelBitmapFont;
        if (font->LoadDefault(m_application) != TE_OK) {
            font->Unload();
            delete font;
            return nullptr;
        }
        m_fonts.AddLoaded(kGroupInstalled, CTorvelHashedString(name), font);
        return font;
    }
    if (e->object || !e->pack) return nullptr;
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
    // Fonts are not redrawn like images; they get a scale factor instead, 480 / 640 = 0.75 for a
    // 640 font on a 480 screen.
    if (pack->fontOriginalSize > 0 && side > 0 && pack->fontOriginalSize != side)
        font->SetScale((float)side / (float)pack->fontOriginalSize);
    e->object = font;
    e->count = 1;
    return font;
}

int CQuorResourceManager::AddRefFont(CTorvelBitmapFont* font) { return m_fonts.AddRef(font); }

int CQuorResourceManager::ReleaseFont(CTorvelBitmapFont** font)
{
    return m_fonts.Release(font, [](CTorvelBitmapFont* f) {
        f->Unload();
        delete f;
    });
}

// --- programs ------------------------------------------------------------------------------

void CQuorResourceManager::AddProgram(const CTorvelString& name, CTorvel3DProgram* program)
{
    if (name.IsEmpty() || !program) return;
    // The reference is to the map's own slot, so assigning the new record below also stores it.
    // Programs have a single group, hence index 0.
    CQuorProgramCache::Record*& e = m_programs.Group(0).Get(CTorvelHashedString(name));
    if (!e) {
        e = new CQuorProgramCache::Record;
    } else if (e->object && e->object != program) {
        e->object->Release();
        delete e->object;
    }
    e->object = program;
    e->count = 1;
}

CTorvel3DProgram* CQuorResourceManager::FindProgram(const CTorvelString& name)
{
    return name.IsEmpty() ? nullptr : m_programs.Acquire(name);
}

// Programs come from AddProgram and not from packs, so there is no loading step and an unknown
// name gives null.
CTorvel3DProgram* CQuorResourceManager::GetProgram(const CTorvelString& name)
{
    return FindProgram(name);
}

int CQuorResourceManager::AddRefProgram(CTorvel3DProgram* program)
{
    return m_programs.AddRef(program);
}

int CQuorResourceManager::ReleaseProgram(CTorvel3DProgram** program)
{
    return m_programs.Release(program, [](CTorvel3DProgram* p) {
        p->Release();
        delete p;
    });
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
    // Downloaded packs are searched first. A sound, font or raw file record without a pack does
    // not end the search, so group 0 can still supply the bytes.
    for (int g = kGroupDownloaded; g >= kGroupInstalled && !decided; --g) {
        int at;
        if ((at = m_surfaces.Group(g).Find(key)) >= 0) {
            pack = m_surfaces.Group(g).GetAt(at).value->pack;
            entry = m_surfaces.Group(g).GetAt(at).value->entry;
            decided = true;
        } else if ((at = m_sounds.Group(g).Find(key)) >= 0) {
            pack = m_sounds.Group(g).GetAt(at).value->pack;
            entry = m_sounds.Group(g).GetAt(at).value->entry;
            decided = pack != nullptr;
        } else if ((at = m_fonts.Group(g).Find(key)) >= 0) {
            pack = m_fonts.Group(g).GetAt(at).value->pack;
            entry = m_fonts.Group(g).GetAt(at).value->entry;
            decided = pack != nullptr;
        } else if ((at = m_files.Group(g).Find(key)) >= 0) {
            pack = m_files.Group(g).GetAt(at).value->pack;
            entry = m_files.Group(g).GetAt(at).value->entry;
            decided = pack != nullptr;
        }
    }
    CTorvelMediaPack* media = AccessPack(pack);
    if (!media) return 0;
    // The record knows its entry's place, so the table is not searched again.
    const uint32_t size = media->Locate(CTorvelString(), (unsigned)entry);
    if (size > (1u << 30)) return 0;
    // One byte more than the data, so text can be used as a C string; an entry of size 0 gives a
    // buffer holding just the zero. The return value is then 0 as well, so callers test the buffer
    // to know whether there is something to free.
    uint8_t* bytes = new uint8_t[size + 1];
    const int read = size > 0 ? media->GetFile()->Read(bytes, (int)size) : 0;
    // Reading nothing from a non-empty entry is a failure. A short read is accepted: the zero goes
    // right after the bytes that arrived, and their number is returned.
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
    m_surfaces.ForEachObject([](CTorvelSurface* s) { s->DeleteTexture(); });
    m_fonts.ForEachObject([](CTorvelBitmapFont* f) { f->DeleteTextures(); });
    m_programs.ForEachObject([](CTorvel3DProgram* p) { p->Unload(); });
    return TE_OK;
}

int CQuorResourceManager::RestoreGraphics()
{
    int result = TE_OK;
    m_surfaces.ForEachObject([&](CTorvelSurface* s) {
        // After the first failure the remaining surfaces are passed over, and the method returns
        // that error without touching fonts or programs.
        if (result == TE_OK) result = s->RecreateTexture();
    });
    if (result != TE_OK) return result;
    m_fonts.ForEachObject([](CTorvelBitmapFont* f) { f->RebuildTextures(); });
    // A program that does not build again stays unusable; the other resources still come back.
    m_programs.ForEachObject([](CTorvel3DProgram* p) { (void)p->Rebuild(); });
    return TE_OK;
}

// Empties every container but keeps the application, sound engine and folder, so packs can be
// opened again afterwards. Objects are destroyed whatever their counts, so no user may still hold
// one.
void CQuorResourceManager::UnloadAll()
{
    {
        // Loaders go first because they point to waves that the sound cache deletes below. The
        // lock covers this block alone.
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
        // At most one pack has media here, the open one.
        if (pack->media) {
            pack->media->Close();
            delete pack->media;
        }
        delete pack;
    }
    m_packs.Free();
    m_surfaces.Clear([](CTorvelSurface* s) {
        s->Destroy();
        delete s;
    });
    m_sounds.Clear([](CTorvelSoundWave* s) {
        s->Release();
        delete s;
    });
    m_fonts.Clear([](CTorvelBitmapFont* f) {
        f->Unload();
        delete f;
    });
    // Raw file records own no object, so the callback has nothing to destroy.
    m_files.Clear([](void*) {});
    m_programs.Clear([](CTorvel3DProgram* p) {
        p->Release();
        delete p;
    });
    // Its pack was deleted above; left set, it would make the next OpenPack read freed memory.
    m_openPack = nullptr;
}
