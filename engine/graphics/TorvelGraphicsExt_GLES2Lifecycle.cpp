// The renderer's EGL lifecycle: the context and window surface, presenting, resizing and the
// release and restoration of everything GL holds.
#include "engine/graphics/TorvelGraphicsExt_GLES2.h"

#include "engine/graphics/Torvel3DProgram.h"
#include "engine/graphics/TorvelGraphicsHost.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cstdlib>
#include <cstring>

// The one place the concrete renderer is made; everything else holds the interface.
ITorvelGraphicsExt* ITorvelGraphicsExt::CreateGLES2() { return new CTorvelGraphicsExt_GLES2(); }

int CTorvelGraphicsExt_GLES2::Initialize(ITorvelGraphicsHost* application)
{
    m_application = application;
    // Mesa's software rasteriser, as it suits an 800x480 2-D frame; a setting the player
    // made stands. Mesa reads them once, at the process's first eglInitialize.
    // - One thread instead of one a core: a frame keeps one busy for a few milliseconds, and
    //   the others only add wake-ups, which took an active screen from under half a core to
    //   three quarters.
    // - No "linear" path: its 8-bit code for plain textured quads took a third more CPU a
    //   frame than the general shaders; the pictures differ only along some widget edges.
    setenv("LP_NUM_THREADS", "1", 0);
    setenv("LP_PERF", "no_linear", 0);
    EGLNativeWindowType window = application != nullptr
                                     ? (EGLNativeWindowType)application->GetWindow()
                                     : (EGLNativeWindowType)0;
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    m_eglDisplay = display;
    if (display == EGL_NO_DISPLAY) {
        return TE_ERR_DEVICE;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        return TE_ERR_DEVICE;
    }
    m_eglMajor = major;
    m_eglMinor = minor;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        return TE_ERR_DEVICE;
    }
    // No depth buffer: 2-D drawing never tests depth, and a software rasteriser would clear
    // and carry one with every frame.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs == 0) {
        return TE_ERR_DEVICE;
    }
    m_eglConfig = config;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        return TE_ERR_DEVICE;
    }
    m_eglContext = context;
    EGLSurface surface = eglCreateWindowSurface(display, config, window, nullptr);
    if (surface == EGL_NO_SURFACE) {
        return TE_ERR_DEVICE;
    }
    m_eglSurface = surface;
    if (!eglMakeCurrent(display, surface, surface, context)) {
        return TE_ERR_DEVICE;
    }
    MakeCurrent(true);
    // One swap per refresh where the display can wait; a display that cannot ignores it
    // (the shell then paces frames itself).
    eglSwapInterval(display, 1);
    m_state = State{};
    m_queuedVertices = 0;
    m_queuedIndices = 0;
    int result = CreatePrograms();
    if (result != 1) {
        return result;
    }
    glGetIntegerv(GL_RED_BITS, &m_colorBits[0]);
    glGetIntegerv(GL_GREEN_BITS, &m_colorBits[1]);
    glGetIntegerv(GL_BLUE_BITS, &m_colorBits[2]);
    glGetIntegerv(GL_ALPHA_BITS, &m_colorBits[3]);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    memset(m_vertices, 0, sizeof m_vertices);
    m_state = State{};
    const char* extensions = (const char*)glGetString(GL_EXTENSIONS);
    m_hasTextureMaxLevel =
        extensions != nullptr && strstr(extensions, "GL_APPLE_texture_max_level") != nullptr;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    m_state.clear = 0xFF000000u;
    m_state.clearKnown = true;
    SetClipRect(nullptr);
    return TE_OK;
}

int CTorvelGraphicsExt_GLES2::Present()
{
    if (m_eglDisplay == nullptr || m_eglSurface == nullptr) {
        return 0;
    }
    Flush();
    return eglSwapBuffers((EGLDisplay)m_eglDisplay, (EGLSurface)m_eglSurface);
}

int CTorvelGraphicsExt_GLES2::Resize(int width, int height)
{
    Flush();
    m_width = width;
    m_height = height;
    glViewport(0, 0, width, height);
    SetClipRect(nullptr);
    return TE_OK;
}

int CTorvelGraphicsExt_GLES2::Release()
{
    Flush();
    for (int i = 0; i < m_programs.Count(); ++i) {
        m_programs.At(i)->Release();
        delete m_programs.At(i);
    }
    m_programs.SetSize(0);
    m_sprite = m_textured = m_tinted = m_colored = m_modulated = m_font1 = m_font2 = nullptr;
    m_run = RunKey{};
    m_state = State{};
    // Texture names die with the context.
    m_firstLevelTextures.SetSize(0);
    if (m_eglDisplay == nullptr) {
        return 0;
    }
    EGLDisplay display = (EGLDisplay)m_eglDisplay;
    if (m_eglSurface != nullptr) {
        eglSwapBuffers(display, (EGLSurface)m_eglSurface);
    }
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    MakeCurrent(false);
    if (m_eglContext != nullptr) {
        eglDestroyContext(display, (EGLContext)m_eglContext);
    }
    if (m_eglSurface != nullptr) {
        eglDestroySurface(display, (EGLSurface)m_eglSurface);
    }
    m_eglContext = nullptr;
    m_eglSurface = nullptr;
    int result = eglTerminate(display);
    m_eglDisplay = nullptr;
    return result;
}

int CTorvelGraphicsExt_GLES2::Shutdown()
{
    m_width = 0;
    m_height = 0;
    return Release();
}

int CTorvelGraphicsExt_GLES2::Restore() { return Initialize(m_application); }
