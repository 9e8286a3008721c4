/*
 * Compiles and links a GL program from two source strings it keeps, and answers attribute and
 * uniform locations by name. Create stores the sources and Rebuild reuses them; both empty the
 * location caches and then go through CompileAndLink, which writes the three GL ids. The lookups
 * share one routine that tries a cache before asking GL. GL is reached through the current
 * context, so the calls need one to have an effect there.
 */
#include "engine/graphics/Torvel3DProgram.h"

#include "engine/graphics/TorvelGraphicsExt.h"

#include <string>

namespace {
// Keeps the low byte of each UTF-16 unit: ASCII passes unchanged, while U+0416 would become 0x16.
std::string Narrow(const CTorvelString& text)
{
    std::string out;
    const char16_t* d = text.Data();
    for (int i = 0; i < text.Length(); ++i) {
        out += (char)(d[i] & 0xFF);
    }
    return out;
}

// GL objects live in the current context; without one there are none to make or delete.
ITorvelGraphicsExt* GL() { return ITorvelGraphicsExt::Current(); }
} // namespace

CTorvel3DProgram::CTorvel3DProgram() = default;
CTorvel3DProgram::~CTorvel3DProgram() = default;

int CTorvel3DProgram::Create(ITorvelGraphicsContext* owner, const CTorvelString& vertexSource,
                             const CTorvelString& fragmentSource)
{
    m_owner = owner;
    m_vertexSource = vertexSource;
    m_fragmentSource = fragmentSource;
    m_uniforms.Clear();
    m_attributes.Clear();
    return CompileAndLink();
}

int CTorvel3DProgram::Rebuild()
{
    // Locations belong to one link of the program, so old ones must not outlive it. The old ids
    // are overwritten without deleting their objects, which suits a lost context; Release is the
    // call that deletes.
    m_uniforms.Clear();
    m_attributes.Clear();
    return CompileAndLink();
}

void CTorvel3DProgram::Release()
{
    // Without a current context the ids are just forgotten.
    if (ITorvelGraphicsExt* gl = GL()) {
        gl->DeleteProgram(m_vertexShader, m_fragmentShader, m_program);
    }
    m_vertexShader = m_fragmentShader = m_program = 0;
    m_uniforms.Clear();
    m_attributes.Clear();
    m_owner = nullptr;
}

int CTorvel3DProgram::CompileAndLink()
{
    m_vertexShader = m_fragmentShader = m_program = 0;
    ITorvelGraphicsExt* gl = GL();
    if (gl == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    // The temporary strings live until the end of the full expression, so both pointers stay valid
    // throughout the call.
    return gl->BuildProgram(Narrow(m_vertexSource).c_str(), Narrow(m_fragmentSource).c_str(),
                            &m_vertexShader, &m_fragmentShader, &m_program);
}

int CTorvel3DProgram::Lookup(Cache& cache, const CTorvelString& name, bool attribute)
{
    Location probe;
    probe.name = name;
    int index = cache.Find(probe);
    if (index >= 0) {
        return cache.At(index).location;
    }
    ITorvelGraphicsExt* gl = GL();
    int location = gl != nullptr ? gl->LocationOf(m_program, Narrow(name).c_str(), attribute) : -1;
    // A name that is not found is asked of GL again on each call, so a lookup made too early does
    // not stick.
    if (location >= 0) {
        probe.location = location;
        cache.Insert(probe);
    }
    return location;
}

int CTorvel3DProgram::GetAttributeLocation(const CTorvelString& name)
{
    return Lookup(m_attributes, name, true);
}

int CTorvel3DProgram::GetUniformLocation(const CTorvelString& name)
{
    return Lookup(m_uniforms, name, false);
}

int CTorvel3DProgram::GetLog(CTorvelString& out)
{
    ITorvelGraphicsExt* gl = GL();
    out.AssignChars("VERTEX SHADER:\n");
    // The headings are written even without a context; only the logs under them are then absent.
    if (gl != nullptr) {
        gl->AppendLog(out, m_vertexShader, false);
    }
    out.Append(CTorvelString("\nFRAGMENT SHADER:\n"));
    if (gl != nullptr) {
        gl->AppendLog(out, m_fragmentShader, false);
    }
    out.Append(CTorvelString("\nPROGRAM:\n"));
    if (gl != nullptr) {
        gl->AppendLog(out, m_program, true);
    }
    return 0;
}
