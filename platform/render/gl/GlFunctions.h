// The OpenGL entry points the renderer uses, loaded through SDL_GL_GetProcAddress. Only
// functions that OpenGL ES 3.0 also has are listed, so the renderer ports to phones as it is.
#pragma once

#include <GL/glcorearb.h>

namespace plat::gl {

// One list feeds two expansions: the members of Functions and the lookups in Load. The line
// X(PFNGLCLEARPROC, Clear) becomes a member named Clear and a lookup of "glClear", which is why
// the names stand here without their gl prefix. A function added here is thereby declared, loaded
// and required: if the context lacks it, Load fails and the renderer refuses to work. A function
// the renderer can do without belongs beside ReleaseShaderCompiler instead, with its own lookup
// and a null test at its call. The order matters just for which missing function is reported
// first.
#define GHOSTLINE_GL_FUNCTIONS(X)                                                                  \
    X(PFNGLGETSTRINGPROC, GetString)                                                               \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                           \
    X(PFNGLGETERRORPROC, GetError)                                                                 \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                 \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                             \
    X(PFNGLCLEARPROC, Clear)                                                                       \
    X(PFNGLENABLEPROC, Enable)                                                                     \
    X(PFNGLDISABLEPROC, Disable)                                                                   \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                               \
    X(PFNGLSCISSORPROC, Scissor)                                                                   \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                             \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                           \
    X(PFNGLFINISHPROC, Finish)                                                                     \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                           \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                     \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                           \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                       \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                             \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                       \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                       \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                         \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                         \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                       \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                           \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                 \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                         \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                       \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                         \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                           \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                               \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                       \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                             \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                               \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                               \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                               \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                               \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                 \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                               \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                               \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                   \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                   \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                             \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                             \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                             \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                             \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                       \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                       \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                           \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                   \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                         \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                   \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                   \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                             \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                   \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                         \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                     \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                 \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                 \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                           \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                           \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                                   \
    X(PFNGLREADBUFFERPROC, ReadBuffer)

// Calls go through an instance of this table, as in gl.Clear(mask), so nothing here links against
// an OpenGL library. The entries are null until Load has run with a context current, and calling a
// null one crashes; the renderer therefore keeps the result of Load and tests it before it touches
// OpenGL. On some platforms the addresses belong to the context they were asked from, so a new
// context needs a new Load. The pointer types come from the Khronos header and carry the
// platform's calling convention, which a hand-written type could miss.
struct Functions {
// The null initialiser gives a table that was not loaded, or was loaded in part, a defined value
// to test instead of a stray address. The macro brings its own semicolon, so the list can be
// expanded without separators, and it is undefined right after use so that the name does not leak
// into the files that include this header.
#define GHOSTLINE_GL_MEMBER(type, name) type name = nullptr;
    // Expands to one pointer member per entry of the list, in the list's order. The member names
    // are the second arguments, so Load, which expands the same list, assigns exactly these
    // members; ReleaseShaderCompiler below is outside the list and is assigned by a separate
    // statement in Load.
    GHOSTLINE_GL_FUNCTIONS(GHOSTLINE_GL_MEMBER)
#undef GHOSTLINE_GL_MEMBER
    // Optional (null when the context lacks it): lets the driver drop what it keeps for
    // compiling shaders until the next compile. Mesa keeps its GLSL built-in function library
    // (some 6 MB of the heap) from the first compile for the context's life otherwise.
    PFNGLRELEASESHADERCOMPILERPROC ReleaseShaderCompiler = nullptr;
};

// Fills every entry from the current context's loader; false (and an error line naming the
// first missing one) when any required one is absent.
bool Load(Functions& gl, void* (*getProcAddress)(const char*));

// "#version 330 core" on the desktop, "#version 300 es" with default precision on phones.
const char* ShaderPreamble();

} // namespace plat::gl
