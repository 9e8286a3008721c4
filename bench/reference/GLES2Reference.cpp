// The frame the game's play screen asks of the rasteriser, drawn by the plainest program that
// can: SDL2 for the window and context, OpenGL ES 2.0 by hand. One opaque screen, one blended
// screen and 108 blended sprites covering two thirds of another, 110 quads in all, from
// textures made here. The benchmarks measure the game's frames and start beside it.
//
//   gles2_reference               draws a frame every refresh until it is told to end
//   gles2_reference --frames N    draws N frames back to back and prints frame_cpu_ms=...,
//                                 the process's CPU per frame, drawing to the finished swap
#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {
constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kSprites = 108;
// The sprites together cover this share of the screen.
constexpr float kSpriteCover = 0.66f;

volatile std::sig_atomic_t g_stop = 0;

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

const char* const kVertex =
    "attribute vec2 a_position;\n"
    "attribute vec2 a_uv;\n"
    "varying vec2 v_uv;\n"
    "void main() { v_uv = a_uv; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
const char* const kFragment = "precision mediump float;\n"
                              "uniform sampler2D u_texture;\n"
                              "varying vec2 v_uv;\n"
                              "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";

GLuint Shader(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Premultiplied RGBA texels from a rule of (x, y).
template <typename Texel>
GLuint Texture(int w, int h, Texel texel)
{
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[size_t(y) * w + x] = texel(x, y);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return texture;
}

uint32_t Rgba(unsigned r, unsigned g, unsigned b, unsigned a)
{
    // Little-endian bytes R, G, B, A; colour premultiplied by alpha.
    return (r * a / 255) | (g * a / 255) << 8 | (b * a / 255) << 16 | a << 24;
}

struct Scene {
    GLuint program = 0, backdrop = 0, slime = 0, sprite = 0;
    GLint position = 0, uv = 0;
    float spriteSide = 0; // clip-space width of a sprite

    void Make()
    {
        program = glCreateProgram();
        glAttachShader(program, Shader(GL_VERTEX_SHADER, kVertex));
        glAttachShader(program, Shader(GL_FRAGMENT_SHADER, kFragment));
        glLinkProgram(program);
        glUseProgram(program);
        position = glGetAttribLocation(program, "a_position");
        uv = glGetAttribLocation(program, "a_uv");
        glEnableVertexAttribArray(GLuint(position));
        glEnableVertexAttribArray(GLuint(uv));
        backdrop = Texture(1024, 576, [](int x, int y) {
            return Rgba(20 + (x * 3 + y) % 60, 90 + (x ^ y) % 70, 40 + y % 50, 255);
        });
        slime = Texture(1024, 768, [](int x, int y) {
            const int edge = std::min(std::min(x, 1023 - x), std::min(y, 767 - y));
            return edge < 110 ? Rgba(60, 160, 90, unsigned(200 - edge)) : 0u;
        });
        sprite = Texture(128, 128, [](int x, int y) {
            const int dx = x - 64, dy = y - 64;
            return dx * dx + dy * dy < 3600 ? Rgba(200, 80 + x, 60 + y, 220) : 0u;
        });
        const float pixels = kSpriteCover * kWidth * kHeight / kSprites;
        const float side = SDL_sqrtf(pixels);
        spriteSide = 2.0f * side / kWidth;
    }
    void Quad(GLuint texture, float x0, float y0, float x1, float y1)
    {
        const float v[] = {x0, y0, 0, 1, x1, y0, 1, 1, x0, y1, 0, 0, x1, y1, 1, 0};
        glBindTexture(GL_TEXTURE_2D, texture);
        glVertexAttribPointer(GLuint(position), 2, GL_FLOAT, GL_FALSE, 16, v);
        glVertexAttribPointer(GLuint(uv), 2, GL_FLOAT, GL_FALSE, 16, v + 2);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    void Draw(int frame)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_BLEND);
        Quad(backdrop, -1, -1, 1, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        Quad(slime, -1, -1, 1, 1);
        const float h = spriteSide * kWidth / kHeight;
        for (int i = 0; i < kSprites; ++i) {
            const float x = -1.0f + 2.0f * float((i * 37 + frame) % 100) / 100.0f;
            const float y = -1.0f + 2.0f * float((i * 53) % 90) / 100.0f;
            Quad(sprite, x - spriteSide / 2, y, x + spriteSide / 2, y + h);
        }
    }
};
} // namespace

int main(int argc, char** argv)
{
    int frames = 0;
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) frames = std::atoi(argv[2]);
    if (argc != 1 && frames <= 0) {
        std::fprintf(stderr, "usage: gles2_reference [--frames N]\n");
        return 2;
    }
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGINT, [](int) { g_stop = 1; });
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "gles2_reference: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // The window finders of the benchmarks look for the game's title.
    SDL_Window* window = SDL_CreateWindow("Thornet", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "gles2_reference: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(frames > 0 ? 0 : 1);
    glViewport(0, 0, kWidth, kHeight);
    Scene scene;
    scene.Make();
    scene.Draw(0);
    SDL_GL_SwapWindow(window);
    double start = ProcessCpuSeconds();
    for (int frame = 1; !g_stop && (frames == 0 || frame <= frames); ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) g_stop = 1;
        scene.Draw(frame);
        glFinish();
        SDL_GL_SwapWindow(window);
        if (frames == 0) SDL_Delay(16);
    }
    if (frames > 0)
        std::printf("frame_cpu_ms=%.3f\n", (ProcessCpuSeconds() - start) * 1e3 / frames);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
