/*
 * Fills the table of OpenGL entry points by name, stopping at the first required one that is
 * missing, and supplies the version line that starts the source of a shader.
 */
#include "platform/render/gl/GlFunctions.h"

#include "platform/core/Log.h"

#include <string>

namespace plat::gl {

bool Load(Functions& gl, void* (*getProcAddress)(const char*)) {
// Entries found before a missing one stay filled and the later ones stay null, so the table is
// usable after a true result.
#define GHOSTLINE_GL_LOAD(type, name)                                                              \
    gl.name = reinterpret_cast<type>(getProcAddress("gl" #name));                                  \
    if (!gl.name) {                                                                                \
        Log::Error("render: OpenGL function gl" #name " is missing");                              \
        return false;                                                                              \
    }
    GHOSTLINE_GL_FUNCTIONS(GHOSTLINE_GL_LOAD)
#undef GHOSTLINE_GL_LOAD
    gl.ReleaseShaderCompiler =
        reinterpret_cast<PFNGLRELEASESHADERCOMPILERPROC>(getProcAddress("glReleaseShaderCompiler"));
    return true;
}

const char* ShaderPreamble() {
#if defined(__ANDROID__) || defined(GHOSTLINE_GLES)
    return "#version 300 es\nprecision mediump float;\n";
#else
    return "#version 330 core\n";
#endif
}

} // namespace plat::gl
