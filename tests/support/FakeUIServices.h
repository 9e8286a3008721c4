#pragma once
// Stand-ins for what the widgets ask of the platform application: a language table, a
// vibrator that counts, a resource manager with counted surfaces, fonts and sounds over
// in-memory files, a font of fixed-width characters and a sound that counts its plays.
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelString.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIResourceManager.h"
#include "platform/ui/UISound.h"
#include "tests/support/FakeGraphicsHost.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CTorvel3DProgram;
class CTorvelSurface;

// Every character is `charWidth` pixels wide; draws are recorded as text, rect, colour
// and flags.
class CFakeFont : public IUIFont {
public:
    struct Draw {
        std::u16string text;
        CRect rect;
        uint32_t argb;
        int flags;
    };
    explicit CFakeFont(int charWidth = 8) : m_charWidth(charWidth) {}
    ~CFakeFont() override { ++*s_deleted; }
    int MeasureWidth(const CTorvelString& text) override { return text.Length() * m_charWidth; }
    int DrawText(ITorvelGraphicsContext* context, const CTorvelString& text, const CRect& rect,
                 uint32_t argb, int flags) override;
    void Unload() override { ++unloads; }

    std::vector<Draw> draws;
    int unloads = 0;
    // Counts the fonts deleted in the process.
    static int* s_deleted;

private:
    int m_charWidth;
};

class CFakeSound : public IUISound {
public:
    ~CFakeSound() override { ++*s_deleted; }
    int Restart(int loop, int voice, int flags) override
    {
        restarts.push_back({loop, voice, flags});
        return 1;
    }
    struct Play {
        int loop, voice, flags;
    };
    std::vector<Play> restarts;
    static int* s_deleted;
};

class CFakeResourceManager : public IUIResourceManager {
public:
    CFakeResourceManager() = default;
    ~CFakeResourceManager() override;

    // In-memory files by name; a file named "<name>.wav" makes GetSound(name) answer.
    void AddFile(const std::string& name, std::vector<uint8_t> bytes)
    {
        m_files[name] = std::move(bytes);
    }
    const std::vector<uint8_t>* GetFile(const std::string& name) const;

    // Takes a surface into the manager with one reference (the manager's own).
    void AddSurface(const std::string& name, CTorvelSurface* surface);
    // The named surface with one more reference; a surface not yet held is decoded from
    // the in-memory file of that name (then held with this reference only). Null when
    // neither exists or the file does not decode.
    CTorvelSurface* GetSurface(const std::string& name);
    int References(const CTorvelSurface* surface) const;
    void AddFont(IUIFont* font);
    int References(const IUIFont* font) const;
    int References(const IUISound* sound) const;

    int AddRefSurface(CTorvelSurface* surface) override;
    int ReleaseSurface(CTorvelSurface** surface) override;
    int AddRefFont(IUIFont* font) override;
    int ReleaseFont(IUIFont** font) override;
    IUISound* GetSound(const CTorvelString& name, int flags, int voices) override;
    int ReleaseSound(IUISound** sound) override;
    CTorvelSurface* GetSurfaceByName(const CTorvelString& name) override;
    int AddNamedSurface(const CTorvelString& name, CTorvelSurface* surface) override;
    CTorvel3DProgram* GetProgram(const CTorvelString& name) override;
    int AddProgram(const CTorvelString& name, CTorvel3DProgram* program) override;
    int ReleaseProgram(CTorvel3DProgram** program) override;
    int References(const CTorvel3DProgram* program) const;
    // Off: the manager keeps no named surfaces or programs, as a manager without such caches.
    bool sharesByName = true;

    int surfacesDestroyed = 0;
    int programsDeleted = 0;

private:
    // A screen in ARGB8888, for software surfaces.
    FakeGraphicsHost m_host{TE_PIXEL_ARGB8888};
    std::map<std::string, std::vector<uint8_t>> m_files;
    std::map<std::string, CTorvelSurface*> m_surfaceNames;
    std::map<const void*, int> m_counts;
    std::map<std::string, CFakeSound*> m_sounds;
    std::vector<IUIFont*> m_fonts;
    std::map<std::string, CTorvel3DProgram*> m_programs;
};

class CFakeUIApplication : public IUIApplication {
public:
    explicit CFakeUIApplication(IUIResourceManager* resources = nullptr) : m_resources(resources) {}

    CTorvelString GetLanguageString(int number) override;
    int GetLanguageTextFlags() override { return textFlags; }
    void Vibrate(int value) override { vibrations.push_back(value); }
    CQuorTheme* GetTheme() override { return nullptr; }
    IUIResourceManager* GetResourceManager() override { return m_resources; }
    ITorvelApplication* GetShell() override { return nullptr; }

    std::vector<std::u16string> language;
    std::u16string fallback = u"???";
    int textFlags = 0;
    std::vector<int> vibrations;

private:
    IUIResourceManager* m_resources;
};
