#include "engine/graphics/Torvel3DProgram.h"

#include <GLES2/gl2.h>

#include <string>

namespace {
std::string Narrow(const CTorvelString& text)
{
    std::string out;
    const char16_t* d = text.Data();
    for (int i = 0; i < text.Length(); ++i) {
        out += (char)(d[i] & 0xFF);
    }
    return out;
}

void AppendLog(CTorvelString& out, unsigned id, bool program)
{
    if (id == 0) {
        return;
    }
    GLint length = 0;
    if (program) {
        glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(id, GL_INFO_LOG_LENGTH, &length);
    }
    if (length <= 0) {
        return;
    }
    std::string log((size_t)length, '\0');
    GLsizei got = 0;
    if (program) {
        glGetProgramInfoLog(id, length, &got, log.data());
    } else {
        glGetShaderInfoLog(id, length, &got, log.data());
    }
    log.resize(got > 0 ? (size_t)got : 0);
    out.Append(CTorvelString(log.c_str()));
}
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
    m_uniforms.Clear();
    m_attributes.Clear();
    return CompileAndLink();
}

void CTorvel3DProgram::Release()
{
    if (m_vertexShader != 0) {
        glDeleteShader(m_vertexShader);
    }
    if (m_fragmentShader != 0) {
        glDeleteShader(m_fragmentShader);
    }
    if (m_program != 0) {
        glDeleteProgram(m_program);
    }
    m_vertexShader = m_fragmentShader = m_program = 0;
    m_uniforms.Clear();
    m_attributes.Clear();
    m_owner = nullptr;
}

int CTorvel3DProgram::Compile(unsigned kind, const CTorvelString& source, unsigned* id)
{
    *id = glCreateShader(kind);
    std::string text = Narrow(source);
    const char* texts[1] = {text.c_str()};
    glShaderSource(*id, 1, texts, nullptr);
    glCompileShader(*id);
    GLint ok = 0;
    glGetShaderiv(*id, GL_COMPILE_STATUS, &ok);
    if (ok) {
        return 1;
    }
    glDeleteShader(*id);
    *id = 0;
    return 2;
}

int CTorvel3DProgram::CompileAndLink()
{
    int result = Compile(GL_VERTEX_SHADER, m_vertexSource, &m_vertexShader);
    if (result != 1) {
        return result;
    }
    result = Compile(GL_FRAGMENT_SHADER, m_fragmentSource, &m_fragmentShader);
    if (result != 1) {
        glDeleteShader(m_vertexShader);
        m_vertexShader = 0;
        return result;
    }
    m_program = glCreateProgram();
    glAttachShader(m_program, m_fragmentShader);
    glAttachShader(m_program, m_vertexShader);
    // Names a program does not have are ignored by GL.
    glBindAttribLocation(m_program, TE_ATTRIB_POSITION, "position");
    glBindAttribLocation(m_program, TE_ATTRIB_UV, "uv");
    glBindAttribLocation(m_program, TE_ATTRIB_COLOR, "color");
    glLinkProgram(m_program);
    GLint ok = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (ok) {
        return 1;
    }
    glDeleteProgram(m_program);
    glDeleteShader(m_vertexShader);
    glDeleteShader(m_fragmentShader);
    m_program = m_vertexShader = m_fragmentShader = 0;
    return 2;
}

int CTorvel3DProgram::Lookup(Cache& cache, const CTorvelString& name, bool attribute)
{
    Location probe;
    probe.name = name;
    int index = cache.Find(probe);
    if (index >= 0) {
        return cache.At(index).location;
    }
    std::string text = Narrow(name);
    int location = attribute ? glGetAttribLocation(m_program, text.c_str())
                             : glGetUniformLocation(m_program, text.c_str());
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
    out.AssignChars("VERTEX SHADER:\n");
    AppendLog(out, m_vertexShader, false);
    out.Append(CTorvelString("\nFRAGMENT SHADER:\n"));
    AppendLog(out, m_fragmentShader, false);
    out.Append(CTorvelString("\nPROGRAM:\n"));
    AppendLog(out, m_program, true);
    return 0;
}
