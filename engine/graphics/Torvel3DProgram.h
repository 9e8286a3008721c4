#pragma once
// One OpenGL ES 2.0 program: vertex and fragment shader compiled from the GLSL source that
// the object keeps (so it can be rebuilt after a lost context), linked, with attribute and
// uniform locations looked up once and cached by name.
#include "engine/runtime/TorvelID.h"
#include "engine/runtime/TorvelSortedArray.h"
#include "engine/runtime/TorvelString.h"

class ITorvelGraphicsContext;

class CTorvel3DProgram : public CTorvelID {
public:
    CTorvel3DProgram();
    ~CTorvel3DProgram() override;

    // TE_OK, or TE_ERR_ARGUMENT when a shader does not compile or the program does not link.
    [[nodiscard]] int Create(ITorvelGraphicsContext* owner, const CTorvelString& vertexSource,
                             const CTorvelString& fragmentSource);
    [[nodiscard]] int Rebuild();
    void Release();
    void Unload() { Release(); }

    int GetProgramId() const { return (int)m_program; }
    int GetVertexShaderId() const { return (int)m_vertexShader; }
    int GetFragmentShaderId() const { return (int)m_fragmentShader; }
    ITorvelGraphicsContext* GetOwner() const { return m_owner; }

    // The location of the name, asked of GL once; a negative answer is not cached.
    int GetAttributeLocation(const CTorvelString& name);
    int GetUniformLocation(const CTorvelString& name);
    int GetAttributeLocation(const char* name) { return GetAttributeLocation(CTorvelString(name)); }
    int GetUniformLocation(const char* name) { return GetUniformLocation(CTorvelString(name)); }
    int CachedAttributeCount() const { return m_attributes.Count(); }
    int CachedUniformCount() const { return m_uniforms.Count(); }

    // The three info logs under their headings; answers 0.
    int GetLog(CTorvelString& out);

    // The attribute locations every program is linked with, so that programs sharing a
    // vertex layout (the modulated and the tinted one) agree on them.
    enum : int {
        TE_ATTRIB_POSITION = 0,
        TE_ATTRIB_UV = 1,
        TE_ATTRIB_COLOR = 2,
        TE_ATTRIB_OFFSET = 3,
    };

private:
    struct Location {
        CTorvelString name;
        int location = -1;
    };
    struct ByName {
        static bool Less(const Location& a, const Location& b)
        {
            return a.name.Compare(b.name) < 0;
        }
    };
    using Cache = CTorvelSortedArray<Location, ByName>;

    [[nodiscard]] int CompileAndLink();
    int Lookup(Cache& cache, const CTorvelString& name, bool attribute);

    ITorvelGraphicsContext* m_owner = nullptr;
    CTorvelString m_vertexSource;
    CTorvelString m_fragmentSource;
    unsigned m_vertexShader = 0;
    unsigned m_fragmentShader = 0;
    unsigned m_program = 0;
    Cache m_uniforms; // sorted by CTorvelString::Compare of the names
    Cache m_attributes;
};
