#pragma once
// Counted caches of the surfaces, sounds, bitmap fonts, shader programs and raw files of
// the opened media packs. The first request loads an object from its pack, later requests
// share it, and the last release destroys it; users never delete what it hands out.
// Group 1 (downloaded packs) is searched before group 0 (installed packs). Only one pack
// file is held open at a time. Everything runs on the main thread except the sound
// loaders, which share only the loader list, under the loader mutex.
#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/TorvelHashedString.h"
#include "engine/runtime/TorvelMutex.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelSortedMap.h"
#include "platform/application/QuorRefCache.h"
#include "engine/runtime/TorvelString.h"

#include <cstdint>

class CTorvel3DProgram;
class CTorvelBitmapFont;
class CTorvelMediaPack;
class CTorvelSoundEngine;
class CTorvelSoundWave;
class CTorvelSurface;
class ITorvelGraphicsHost;
class ITorvelSoundSource;

class CQuorResourceManager {
public:
    struct Pack;
    class CAsyncSoundLoader;

    // Lookup groups: installed packs and downloaded ones (searched first).
    static constexpr int kGroupInstalled = 0;
    static constexpr int kGroupDownloaded = 1;
    static constexpr int kGroupCount = 2;
    // GetSound flag: load on the calling thread instead of the loader thread.
    static constexpr int kSoundLoadNow = 1;

    explicit CQuorResourceManager(ITorvelGraphicsHost* application = nullptr);
    virtual ~CQuorResourceManager();
    CQuorResourceManager(const CQuorResourceManager&) = delete;
    CQuorResourceManager& operator=(const CQuorResourceManager&) = delete;

    [[nodiscard]] virtual int Init(ITorvelGraphicsHost* application,
                                   CTorvelSoundEngine* soundEngine);
    // Stops the sound loaders, closes every pack and frees every cached object.
    virtual void UnloadAll();
    // 1 when opened and registered. fullPath 0 takes the name in the executable's folder.
    [[nodiscard]] virtual int OpenPack(const CTorvelString& name, int fullPath, int group);
    virtual int IsPackOpen(const CTorvelString& path);
    // Note the opposite sense: inExeFolder non-zero builds the path in the executable's
    // folder. 1 when a pack was closed.
    [[nodiscard]] virtual int ClosePack(const CTorvelString& name, int inExeFolder);
    // 1 when the surface was taken under that name (count 1, the caller's reference);
    // 0 when group 0 already holds the name and the caller keeps the surface.
    [[nodiscard]] virtual int AddSurface(const CTorvelString& name, CTorvelSurface* surface);
    virtual CTorvelSurface* FindSurface(const CTorvelString& name);
    virtual CTorvelSurface* GetSurface(const CTorvelString& name);
    virtual int AddRefSurface(CTorvelSurface* surface);
    virtual int ReleaseSurface(CTorvelSurface** surface);
    virtual ITorvelSoundSource* FindSound(const CTorvelString& name);
    virtual ITorvelSoundSource* GetSound(const CTorvelString& name, int flags, int voices);
    virtual int AddRefSound(ITorvelSoundSource* sound);
    virtual int ReleaseSound(ITorvelSoundSource** sound);
    virtual CTorvelBitmapFont* FindFont(const CTorvelString& name);
    virtual CTorvelBitmapFont* GetFont(const CTorvelString& name);
    virtual int AddRefFont(CTorvelBitmapFont* font);
    virtual int ReleaseFont(CTorvelBitmapFont** font);
    // The pack of the nearest screen-size class or a smaller one; 1, or 8 when none opened.
    [[nodiscard]] virtual int OpenPackForScreen(const CTorvelString& baseName,
                                                CTorvelString* openedName, int* openedSize);
    virtual void AddProgram(const CTorvelString& name, CTorvel3DProgram* program);
    virtual CTorvel3DProgram* FindProgram(const CTorvelString& name);
    virtual CTorvel3DProgram* GetProgram(const CTorvelString& name);
    virtual int AddRefProgram(CTorvel3DProgram* program);
    virtual int ReleaseProgram(CTorvel3DProgram** program);
    // The number of bytes read into a new buffer of that size plus a terminating zero,
    // which the caller frees with delete[]; 0 and a null buffer when not found.
    virtual int ReadFile(const CTorvelString& name, uint8_t** buffer);
    [[nodiscard]] virtual int ReleaseGraphics();
    [[nodiscard]] virtual int RestoreGraphics();
    virtual CTorvelSurface* LoadSurface(const CTorvelString& name);
    virtual ITorvelSoundSource* LoadSound(const CTorvelString& name, int flags, int voices);
    virtual CTorvelBitmapFont* LoadFont(const CTorvelString& name);

    // The folder packs are looked for in: the executable's, unless a test gave another.
    void SetExeFolder(const CTorvelString& folder) { m_exeFolder = folder; }
    // The path of a pack name in that folder.
    virtual CTorvelString ExePath(const CTorvelString& name);

    // The per-frame step of the sound loaders.
    void Update();

    // The screen-size classes, largest first, and the choice among them for a screen
    // whose smaller side is smallerSide.
    static const int kScreenClasses[];
    static constexpr int kScreenClassCount = 8;
    static int NearestScreenClassIndex(int smallerSide);
    // An entry name without its folders.
    static CTorvelString BaseName(const CTorvelString& entryName);

    int PackCount() const { return m_packs.Count(); }
    // The flags of the record that serves the name (-1 when none): no mip levels for an
    // image, keep its colours for a font.
    int SurfaceRecordFlags(const CTorvelString& name);
    int FontRecordFlags(const CTorvelString& name);
    int LoaderCount();

protected:
    // The manager's containers: caches keyed by base name, the packs in opening order and
    // the queued and running sound loaders.
    using CQuorSurfaceCache = CQuorRefCache<CTorvelSurface, Pack, kGroupCount>;
    using CQuorSoundCache = CQuorRefCache<CTorvelSoundWave, Pack, kGroupCount>;
    using CQuorFontCache = CQuorRefCache<CTorvelBitmapFont, Pack, kGroupCount>;
    // Raw files have records only: their bytes go to the reader.
    using CQuorFileCache = CQuorRefCache<void, Pack, kGroupCount>;
    using CQuorProgramCache = CQuorRefCache<CTorvel3DProgram, Pack, 1>;
    using CQuorPackFlagMap = CTorvelSortedMap<CTorvelHashedString, int>;
    using CQuorPackList = CTorvelArray<Pack*>;
    using CQuorSoundLoaderList = CTorvelArray<CAsyncSoundLoader*>;

    // The smaller side of the graphics context, the size images and fonts are scaled to.
    virtual int ScreenSide();
    Pack* OpenPackRecord(const CTorvelString& path, int group);
    int LocateInPack(Pack* pack, const CTorvelString& name);
    CTorvelMediaPack* AccessPack(Pack* pack);
    void ReadMeta(Pack* pack, CTorvelMediaPack* media);
    // Registers the pack's entries whose names its group does not hold yet.
    void RegisterEntries(Pack* pack, CTorvelMediaPack* media);
    void StopLoaderOf(ITorvelSoundSource* sound);

    ITorvelGraphicsHost* m_application = nullptr;
    CTorvelSoundEngine* m_soundEngine = nullptr;
    CTorvelString m_exeFolder;
    int m_initialised = 0;
    CQuorPackList m_packs; // owned
    CQuorSurfaceCache m_surfaces;
    CQuorSoundCache m_sounds;
    CQuorFontCache m_fonts;
    CQuorFileCache m_files;
    CQuorProgramCache m_programs;
    CTorvelMutex m_loaderMutex;
    CQuorSoundLoaderList m_loaders; // owned, under m_loaderMutex
    int m_skipUpdate = 1;
    Pack* m_openPack = nullptr;
};
