#pragma once
// What widgets and action sequences ask of the platform's resource manager: counted
// references on surfaces, fonts and sounds it holds. An answer of 0 from a release means
// the manager does not hold the object and the caller keeps ownership.
#include "engine/runtime/TorvelTypes.h"

class CTorvel3DProgram;
class CTorvelString;
class CTorvelSurface;
class IUIFont;
class IUISound;

class IUIResourceManager {
public:
    virtual ~IUIResourceManager() = default;
    // 1 for null or a held surface (one more reference); 0 for a surface it does not hold.
    [[nodiscard]] virtual int AddRefSurface(CTorvelSurface* surface) = 0;
    // 1 for null or a held surface (one reference fewer; at zero the surface is destroyed
    // and *surface cleared); 0 for a surface it does not hold.
    [[nodiscard]] virtual int ReleaseSurface(CTorvelSurface** surface) = 0;
    [[nodiscard]] virtual int AddRefFont(IUIFont* font) = 0;
    [[nodiscard]] virtual int ReleaseFont(IUIFont** font) = 0;
    // A counted sound, or null for an empty or unknown name.
    virtual IUISound* GetSound(const CTorvelString& name, int flags, int voices) = 0;
    // Non-zero when the sound was a held one and has been released (*sound cleared).
    [[nodiscard]] virtual int ReleaseSound(IUISound** sound) = 0;

    // Surfaces and shader programs that widgets make themselves and share by name. A
    // manager that keeps no such cache answers null and 0, and the widget keeps what it made.
    // The cached surface of that name with one more reference, or null.
    virtual CTorvelSurface* GetSurfaceByName(const CTorvelString&) { return nullptr; }
    // 1 when the manager took the surface (one reference, the caller's), 0 when it did not.
    [[nodiscard]] virtual int AddNamedSurface(const CTorvelString&, CTorvelSurface*) { return 0; }
    // The program cached under that name with one more reference, or null.
    virtual CTorvel3DProgram* GetProgram(const CTorvelString&) { return nullptr; }
    // 1 when the manager took the program (one reference, the caller's), 0 when it did not.
    [[nodiscard]] virtual int AddProgram(const CTorvelString&, CTorvel3DProgram*) { return 0; }
    // As ReleaseSurface, for programs: 1 for null or a held program, 0 for one it does not hold.
    [[nodiscard]] virtual int ReleaseProgram(CTorvel3DProgram** program)
    {
        return program && *program ? 0 : TE_OK;
    }
};
