// The renderer's built-in shader programs, and the GL side of every program.
#include "engine/graphics/Torvel3DProgram.h"
#include "engine/graphics/TorvelGraphicsExt_GLES2.h"
#include "engine/runtime/TorvelString.h"

#include <GLES2/gl2.h>

#include <string>

namespace {
// The frame number picks a cell of the texture: with x_frames and y_frames both 4, frame 6 gives
// row 1 and column 2, so uv moves by (0.5, 0.25). The steps are a fixed quarter of the texture,
// whatever the two counts are. The vector stands left of projectionMatrix, so GLSL takes it as a
// row vector; writing the product the other way round would need the transposed matrix.
const char kSpriteVertex[] =
    "attribute mediump vec3 position;\n"
    "attribute mediump vec2 uv;\n"
    "uniform mediump int frame;\n"
    "uniform mediump int x_frames;\n"
    "uniform mediump int y_frames;\n"
    "uniform mediump float size;\n"
    "uniform mediump vec4 color;\n"
    "uniform mediump vec3 pos;\n"
    "uniform mediump mat4 projectionMatrix;\n"
    "varying mediump vec2 v_uv;\n"
    "varying mediump vec4 v_color;\n"
    "void main() {\n"
    "  int row = frame / y_frames;\n"
    "  int column = frame - row * x_frames;\n"
    "  v_uv = uv + vec2(float(column) * 0.25, float(row) * 0.25);\n"
    "  v_color = color;\n"
    "  gl_Position = vec4(position * size + pos, 1.0) * projectionMatrix;\n"
    "}\n";
const char kSpriteFragment[] =
    "precision mediump float;\n"
    "uniform sampler2D texture01;\n"
    "varying mediump vec2 v_uv;\n"
    "varying mediump vec4 v_color;\n"
    "void main() { gl_FragColor = texture2D(texture01, v_uv) * v_color; }\n";

// Positions arrive in clip units with w at 1, so no matrix or scale uniform has to be set before a
// draw.
const char kTexturedVertex[] = "attribute mediump vec3 position;\n"
                               "attribute mediump vec2 uv;\n"
                               "varying mediump vec2 v_uv;\n"
                               "void main() { v_uv = uv; gl_Position = vec4(position, 1.0); }\n";
const char kTexturedFragment[] = "precision mediump float;\n"
                                 "uniform sampler2D texture01;\n"
                                 "varying mediump vec2 v_uv;\n"
                                 "void main() { gl_FragColor = texture2D(texture01, v_uv); }\n";

// The colour belongs to the vertex and is interpolated across the triangle, so four different
// corners make a gradient without a texture.
const char kColoredVertex[] =
    "attribute mediump vec3 position;\n"
    "attribute mediump vec4 color;\n"
    "varying mediump vec4 v_color;\n"
    "void main() { v_color = color; gl_Position = vec4(position, 1.0); }\n";
const char kColoredFragment[] = "precision mediump float;\n"
                                "varying mediump vec4 v_color;\n"
                                "void main() { gl_FragColor = v_color; }\n";

// Also the vertex stage of the tinted program, so both share one layout of position, uv and
// colour. With the colour in the vertices instead of a uniform, quads of different colours can
// stay in one queued run.
const char kModulatedVertex[] =
    "attribute mediump vec2 position;\n"
    "attribute mediump vec2 uv;\n"
    "attribute mediump vec4 color;\n"
    "varying mediump vec2 v_uv;\n"
    "varying mediump vec4 v_color;\n"
    "void main() { v_uv = uv; v_color = color; gl_Position = vec4(position, 0.0, 1.0); }\n";
// All four channels are multiplied, so opaque white leaves the sample unchanged and an alpha of
// 0.5 halves only the sample's alpha.
const char kModulatedFragment[] =
    "precision mediump float;\n"
    "uniform sampler2D texture01;\n"
    "varying mediump vec2 v_uv;\n"
    "varying mediump vec4 v_color;\n"
    "void main() { gl_FragColor = texture2D(texture01, v_uv) * v_color; }\n";
// colour.a = 1 gives the sample, 0 the colour in the shape of the sample's alpha.
const char kTintedFragment[] =
    "precision mediump float;\n"
    "uniform sampler2D texture01;\n"
    "varying mediump vec2 v_uv;\n"
    "varying mediump vec4 v_color;\n"
    "void main() {\n"
    "  mediump vec4 s = texture2D(texture01, v_uv);\n"
    "  gl_FragColor = vec4(mix(v_color.rgb * s.a, s.rgb, v_color.a), s.a);\n"
    "}\n";

// Glyph positions and page coordinates need more than medium precision: at 16 bits a glyph
// lands up to a fifth of a pixel off on an 800-pixel target and samples its neighbours.
const char kFontVertex[] =
    "attribute highp vec2 position;\n"
    "attribute highp vec2 uv;\n"
    "attribute highp vec2 offset;\n"
    "uniform highp vec2 scale;\n"
    "varying highp vec2 v_uv;\n"
    "void main() {\n"
    "  v_uv = uv;\n"
    "  gl_Position = vec4(position.x * scale.x + offset.x, position.y * scale.y + offset.y,"
    " 0.0, 1.0);\n"
    "}\n";
// Fragment shaders have high precision only where the GPU offers it.
#define kFontFragmentPrecision                                                                     \
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"                                                          \
    "precision highp float;\n"                                                                     \
    "#else\n"                                                                                      \
    "precision mediump float;\n"                                                                   \
    "#endif\n"
// Alpha-only pages: the colour in the shape of the glyph.
const char kFontAlphaFragment[] =
    kFontFragmentPrecision "uniform sampler2D texture01;\n"
                           "uniform mediump vec4 color;\n"
                           "varying vec2 v_uv;\n"
                           "void main() { gl_FragColor = color * texture2D(texture01, v_uv).a; }\n";
// Full-colour pages keep their colours, modulated by the text colour.
const char kFontColorFragment[] =
    kFontFragmentPrecision "uniform sampler2D texture01;\n"
                           "uniform mediump vec4 color;\n"
                           "varying vec2 v_uv;\n"
                           "void main() { gl_FragColor = color * texture2D(texture01, v_uv); }\n";
} // namespace

// The renderer keeps ownership. Release deletes the programs and clears these pointers, so a
// pointer obtained before Release must not be used after it; Restore builds new ones.
CTorvel3DProgram* CTorvelGraphicsExt_GLES2::GetBuiltInProgram(TorvelBuiltInProgram which) const
{
    switch (which) {
    case TE_PROGRAM_SPRITE: return m_sprite;
    case TE_PROGRAM_TEXTURED: return m_textured;
    case TE_PROGRAM_TINTED: return m_tinted;
    case TE_PROGRAM_COLORED: return m_colored;
    case TE_PROGRAM_MODULATED: return m_modulated;
    case TE_PROGRAM_FONT: return m_font1;
    case TE_PROGRAM_FONT_COLOR: return m_font2;
    }
    // Reached only by a value that is none of the cases above.
    return nullptr;
}

// Needs a current GL context and a freshly reset m_state, as Initialize arranges. Returns 1 when
// every program was built, otherwise the result of the first that failed, on which Initialize
// gives up.
int CTorvelGraphicsExt_GLES2::CreatePrograms()
{
    struct Built {
        CTorvel3DProgram** slot;
        const char* vertex;
        const char* fragment;
        // False for a program without texture01, which then has no sampler to set.
        bool sampler;
    } built[] = {
        {&m_sprite, kSpriteVertex, kSpriteFragment, true},
        {&m_textured, kTexturedVertex, kTexturedFragment, true},
        {&m_colored, kColoredVertex, kColoredFragment, false},
        {&m_modulated, kModulatedVertex, kModulatedFragment, true},
        {&m_tinted, kModulatedVertex, kTintedFragment, true},
        {&m_font1, kFontVertex, kFontAlphaFragment, true},
        {&m_font2, kFontVertex, kFontColorFragment, true},
    };
    int result = 1;
    for (const Built& b : built) {
        CTorvel3DProgram* program = new CTorvel3DProgram;
        *b.slot = program;
        // Listed before Create runs, so that Release also finds and deletes a program whose
        // creation failed.
        m_programs.SetAt(m_programs.Count(), program);
        result = program->Create(this, CTorvelString(b.vertex), CTorvelString(b.fragment));
        if (result != 1) {
            break;
        }
        if (b.sampler) {
            // glUniform1i writes to the program in use, so this one must be made current first.
            // The value is kept in the program object, so setting unit 0 once here serves every
            // later draw.
            UseProgram((GLuint)program->GetProgramId());
            glUniform1i(program->GetUniformLocation("texture01"), 0);
        }
    }
    // The steps from here on also run after a failure, so no program stays in use either way.
    UseProgram(0);
    // With no buffer bound, GL reads attribute and index pointers as client memory, which is where
    // the queue lives.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Counting down from 2 to 0 leaves unit 0 as the active one, the unit textures are written
    // through.
    for (int unit = kTextureUnits - 1; unit >= 0; --unit) {
        UseTexture(unit, 0);
    }
    return result;
}

namespace {
// Compiles one shader; 0 when it does not compile (nothing is left behind).
unsigned CompileShader(unsigned kind, const char* source)
{
    GLuint id = glCreateShader(kind);
    const char* texts[1] = {source};
    // Null lengths mean that the source ends at its terminating zero.
    glShaderSource(id, 1, texts, nullptr);
    glCompileShader(id);
    GLint ok = 0;
    glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
    if (ok) {
        return id;
    }
    glDeleteShader(id);
    return 0;
}
} // namespace

// The three outputs are 0 unless everything succeeds; then the caller holds all three names and
// gives them back through DeleteProgram. LocationOf, AppendLog and DeleteProgram all accept the 0
// left by a failure.
int CTorvelGraphicsExt_GLES2::BuildProgram(const char* vertexSource, const char* fragmentSource,
                                           unsigned* vertexShader, unsigned* fragmentShader,
                                           unsigned* program)
{
    *vertexShader = *fragmentShader = *program = 0;
    unsigned vs = CompileShader(GL_VERTEX_SHADER, vertexSource);
    if (vs == 0) {
        return TE_ERR_ARGUMENT;
    }
    unsigned fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (fs == 0) {
        // The vertex shader has already compiled and its name is not yet handed out, so it must be
        // freed here.
        glDeleteShader(vs);
        return TE_ERR_ARGUMENT;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, fs);
    glAttachShader(id, vs);
    // Names a program does not have are ignored by GL; programs sharing a vertex layout
    // agree on where each attribute is.
    glBindAttribLocation(id, CTorvel3DProgram::TE_ATTRIB_POSITION, "position");
    glBindAttribLocation(id, CTorvel3DProgram::TE_ATTRIB_UV, "uv");
    glBindAttribLocation(id, CTorvel3DProgram::TE_ATTRIB_COLOR, "color");
    glBindAttribLocation(id, CTorvel3DProgram::TE_ATTRIB_OFFSET, "offset");
    // Attribute bindings take effect only at linking, so all of them have to come before this
    // call.
    glLinkProgram(id);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(id);
        glDeleteShader(vs);
        glDeleteShader(fs);
        return TE_ERR_ARGUMENT;
    }
    *vertexShader = vs;
    *fragmentShader = fs;
    *program = id;
    return TE_OK;
}

void CTorvelGraphicsExt_GLES2::DeleteProgram(unsigned vertexShader, unsigned fragmentShader,
                                             unsigned program)
{
    if (program != 0) {
        // Queued vertices may still need this program. Drawing them can also make it current, so
        // the check of m_state.program has to follow.
        Flush();
        if (m_state.program == program) {
            // GL keeps a deleted program in use until another is made current.
            UseProgram(0);
        }
        // GL may give the freed number to a later program. If 7 were reused while still remembered
        // here, the new program's scale and colour would be taken as already set and the calls
        // skipped.
        if (m_state.uniformProgram == program) {
            m_state.uniformProgram = kUnknown;
        }
        if (m_state.samplersProgram == program) {
            m_state.samplersProgram = kUnknown;
        }
    }
    // A shader still attached is only marked for deletion; it goes when the program below does.
    if (vertexShader != 0) {
        glDeleteShader(vertexShader);
    }
    if (fragmentShader != 0) {
        glDeleteShader(fragmentShader);
    }
    if (program != 0) {
        glDeleteProgram(program);
    }
}

// Answers -1 for a missing name, and also for one the linker dropped as unused. glUniform calls
// ignore -1, but an attribute array call needs a real location.
int CTorvelGraphicsExt_GLES2::LocationOf(unsigned program, const char* name, bool attribute)
{
    if (program == 0 || name == nullptr) {
        return -1;
    }
    return attribute ? glGetAttribLocation(program, name) : glGetUniformLocation(program, name);
}

// The flag must match the kind of id, since shaders and programs have separate queries. Text
// already in out is kept.
void CTorvelGraphicsExt_GLES2::AppendLog(CTorvelString& out, unsigned id, bool program)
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
    // The reported length counts the terminating zero: for a log of 11 characters it is 12.
    std::string log((size_t)length, '\0');
    GLsizei got = 0;
    if (program) {
        glGetProgramInfoLog(id, length, &got, log.data());
    } else {
        glGetShaderInfoLog(id, length, &got, log.data());
    }
    // The count written leaves out the terminating zero, so this cuts 12 back to 11; if the call
    // fails, got stays 0 and the text is empty.
    log.resize(got > 0 ? (size_t)got : 0);
    out.Append(CTorvelString(log.c_str()));
}
