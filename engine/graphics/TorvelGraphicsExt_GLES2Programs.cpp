// The renderer's built-in shader programs.
#include "engine/graphics/Torvel3DProgram.h"
#include "engine/graphics/TorvelGraphicsExt_GLES2.h"

#include <GLES2/gl2.h>

namespace {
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

const char kTexturedVertex[] = "attribute mediump vec3 position;\n"
                               "attribute mediump vec2 uv;\n"
                               "varying mediump vec2 v_uv;\n"
                               "void main() { v_uv = uv; gl_Position = vec4(position, 1.0); }\n";
const char kTexturedFragment[] = "precision mediump float;\n"
                                 "uniform sampler2D texture01;\n"
                                 "varying mediump vec2 v_uv;\n"
                                 "void main() { gl_FragColor = texture2D(texture01, v_uv); }\n";

const char kColouredVertex[] =
    "attribute mediump vec3 position;\n"
    "attribute mediump vec4 color;\n"
    "varying mediump vec4 v_color;\n"
    "void main() { v_color = color; gl_Position = vec4(position, 1.0); }\n";
const char kColouredFragment[] = "precision mediump float;\n"
                                 "varying mediump vec4 v_color;\n"
                                 "void main() { gl_FragColor = v_color; }\n";

const char kModulatedVertex[] =
    "attribute mediump vec2 position;\n"
    "attribute mediump vec2 uv;\n"
    "attribute mediump vec4 color;\n"
    "varying mediump vec2 v_uv;\n"
    "varying mediump vec4 v_color;\n"
    "void main() { v_uv = uv; v_color = color; gl_Position = vec4(position, 0.0, 1.0); }\n";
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
const char kFontColourFragment[] =
    kFontFragmentPrecision "uniform sampler2D texture01;\n"
                           "uniform mediump vec4 color;\n"
                           "varying vec2 v_uv;\n"
                           "void main() { gl_FragColor = color * texture2D(texture01, v_uv); }\n";
} // namespace

int CTorvelGraphicsExt_GLES2::CreatePrograms()
{
    struct Built {
        CTorvel3DProgram** slot;
        const char* vertex;
        const char* fragment;
        bool sampler;
    } built[] = {
        {&m_sprite, kSpriteVertex, kSpriteFragment, true},
        {&m_textured, kTexturedVertex, kTexturedFragment, true},
        {&m_colored, kColouredVertex, kColouredFragment, false},
        {&m_modulated, kModulatedVertex, kModulatedFragment, true},
        {&m_tinted, kModulatedVertex, kTintedFragment, true},
        {&m_font1, kFontVertex, kFontAlphaFragment, true},
        {&m_font2, kFontVertex, kFontColourFragment, true},
    };
    int result = 1;
    for (const Built& b : built) {
        CTorvel3DProgram* program = new CTorvel3DProgram;
        *b.slot = program;
        m_programs.SetAt(m_programs.Count(), program);
        result = program->Create(this, CTorvelString(b.vertex), CTorvelString(b.fragment));
        if (result != 1) {
            break;
        }
        if (b.sampler) {
            glUseProgram((GLuint)program->GetProgramId());
            glUniform1i(program->GetUniformLocation("texture01"), 0);
        }
    }
    glUseProgram(0);
    m_currentProgram = 0;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (int unit = 2; unit >= 0; --unit) {
        glActiveTexture((GLenum)(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    m_currentTexture = 0;
    return result;
}
