#pragma once
// The resource manager as the widgets see it: surfaces and programs as they are, fonts and
// sounds behind the toolkit's own interfaces, with one adapter per held object.
#include "platform/ui/UIResourceManager.h"

#include <map>

class CQuorResourceManager;
class CQuorUIFont;
class CTorvelBitmapFont;

class CQuorUIResources : public IUIResourceManager {
public:
    explicit CQuorUIResources(CQuorResourceManager* manager) : m_manager(manager) {}
    ~CQuorUIResources() override;
    CQuorUIResources(const CQuorUIResources&) = delete;
    CQuorUIResources& operator=(const CQuorUIResources&) = delete;

    int AddRefSurface(CTorvelSurface* surface) override;
    int ReleaseSurface(CTorvelSurface** surface) override;
    [[nodiscard]] int AddRefFont(IUIFont* font) override;
    [[nodiscard]] int ReleaseFont(IUIFont** font) override;
    IUISound* GetSound(const CTorvelString& name, int flags, int voices) override;
    [[nodiscard]] int ReleaseSound(IUISound** sound) override;
    CTorvelSurface* GetSurfaceByName(const CTorvelString& name) override;
    int AddNamedSurface(const CTorvelString& name, CTorvelSurface* surface) override;
    CTorvel3DProgram* GetProgram(const CTorvelString& name) override;
    [[nodiscard]] int AddProgram(const CTorvelString& name, CTorvel3DProgram* program) override;
    int ReleaseProgram(CTorvel3DProgram** program) override;

    // Before the first adapter is made: an adapter keeps the object of the manager it came from.
    void SetManager(CQuorResourceManager* manager) { m_manager = manager; }

    // The counted font of that file name behind its adapter, or null.
    IUIFont* GetFont(const CTorvelString& name);
    // Adapters still alive (for tests).
    int AdapterCount() const { return (int)m_fonts.size() + (int)m_sounds.size(); }

private:
    CQuorResourceManager* m_manager;
    std::map<CTorvelBitmapFont*, CQuorUIFont*> m_fonts;
    std::map<IUISound*, int> m_sounds;
};
