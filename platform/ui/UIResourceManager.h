#pragma once
// What widgets and action sequences ask of the platform's resource manager: counted
// references on surfaces, fonts and sounds it holds. An answer of 0 from a release means
// the manager does not hold the object and the caller keeps ownership.
class CTorvelString;
class CTorvelSurface;
class IUIFont;
class IUISound;

class IUIResourceManager {
public:
    virtual ~IUIResourceManager() = default;
    // 1 for null or a held surface (one more reference); 0 for a surface it does not hold.
    virtual int AddRefSurface(CTorvelSurface* surface) = 0;
    // 1 for null or a held surface (one reference fewer; at zero the surface is destroyed
    // and *surface cleared); 0 for a surface it does not hold.
    virtual int ReleaseSurface(CTorvelSurface** surface) = 0;
    virtual int AddRefFont(IUIFont* font) = 0;
    virtual int ReleaseFont(IUIFont** font) = 0;
    // A counted sound, or null for an empty or unknown name.
    virtual IUISound* GetSound(const CTorvelString& name, int flags, int voices) = 0;
    // Non-zero when the sound was a held one and has been released (*sound cleared).
    virtual int ReleaseSound(IUISound** sound) = 0;
};
