// The counting wrappers: the linker's --wrap sends every call of these functions here first.
#include "tests/support/gl/GLCallCounter.h"

#include <GLES2/gl2.h>

namespace {
// A plain long without a lock: the wrapped calls and the reads of the count belong on one thread.
long g_glCallCount = 0;
} // namespace

// Nothing here sets the count back, so the cost of a stretch of work is the difference of two
// readings: 120 before and 150 after make 30 calls.
long GLCallCount() { return g_glCallCount; }

// Counting wrappers: the linker sends every call of these functions here first.
#define TE_WRAP(ret, name, params, args)                                                           \
    extern "C" ret __real_##name params;                                                           \
    extern "C" ret __wrap_##name params                                                            \
    {                                                                                              \
        ++g_glCallCount;                                                                           \
        return __real_##name args;                                                                 \
    }
// With --wrap, a call of glClear lands in __wrap_glClear, and __real_glClear leads on to the
// driver's function. This list and the linker's must name the same functions: one missing on
// either side leaves a __wrap_ or __real_ symbol undefined. The parameter types have to follow
// gl2.h by hand, because C symbols carry no types for the linker to compare. Returning a void call
// is valid C++, so one macro serves both the void functions and the two that return a location.
TE_WRAP(void, glActiveTexture, (GLenum a), (a))
TE_WRAP(void, glBindBuffer, (GLenum a, GLuint b), (a, b))
TE_WRAP(void, glBindTexture, (GLenum a, GLuint b), (a, b))
TE_WRAP(void, glBlendFunc, (GLenum a, GLenum b), (a, b))
TE_WRAP(void, glClear, (GLbitfield a), (a))
TE_WRAP(void, glClearColor, (GLfloat a, GLfloat b, GLfloat c, GLfloat d), (a, b, c, d))
TE_WRAP(void, glDepthMask, (GLboolean a), (a))
TE_WRAP(void, glDisable, (GLenum a), (a))
TE_WRAP(void, glDisableVertexAttribArray, (GLuint a), (a))
TE_WRAP(void, glDrawArrays, (GLenum a, GLint b, GLsizei c), (a, b, c))
TE_WRAP(void, glDrawElements, (GLenum a, GLsizei b, GLenum c, const void* d), (a, b, c, d))
TE_WRAP(void, glEnable, (GLenum a), (a))
TE_WRAP(void, glEnableVertexAttribArray, (GLuint a), (a))
TE_WRAP(void, glGetIntegerv, (GLenum a, GLint* b), (a, b))
TE_WRAP(void, glScissor, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
TE_WRAP(void, glTexImage2D,
        (GLenum a, GLint b, GLint c, GLsizei d, GLsizei e, GLint f, GLenum g, GLenum h,
         const void* i),
        (a, b, c, d, e, f, g, h, i))
TE_WRAP(void, glTexParameteri, (GLenum a, GLenum b, GLint c), (a, b, c))
TE_WRAP(void, glTexSubImage2D,
        (GLenum a, GLint b, GLint c, GLint d, GLsizei e, GLsizei f, GLenum g, GLenum h,
         const void* i),
        (a, b, c, d, e, f, g, h, i))
TE_WRAP(void, glUniform1i, (GLint a, GLint b), (a, b))
TE_WRAP(void, glUniform2f, (GLint a, GLfloat b, GLfloat c), (a, b, c))
TE_WRAP(void, glUniform4f, (GLint a, GLfloat b, GLfloat c, GLfloat d, GLfloat e), (a, b, c, d, e))
TE_WRAP(void, glUseProgram, (GLuint a), (a))
TE_WRAP(void, glVertexAttribPointer,
        (GLuint a, GLint b, GLenum c, GLboolean d, GLsizei e, const void* f), (a, b, c, d, e, f))
TE_WRAP(void, glViewport, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
TE_WRAP(GLint, glGetAttribLocation, (GLuint a, const GLchar* b), (a, b))
TE_WRAP(GLint, glGetUniformLocation, (GLuint a, const GLchar* b), (a, b))
