// Video pictures handed over as Y/U/V planes: 1.5 bytes a pixel cross to the GPU instead of
// four, and the colour conversion runs in a fragment shader rather than on the CPU. The result
// lands in the texture's ordinary RGBA storage, so it draws, batches and feeds effects like
// any other texture.
#include "platform/core/Log.h"
#include "platform/render/gl/GlRenderer.h"

#include <string>

namespace plat {

namespace {

const char* kYuvVertexShader = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform vec2 uViewport;
uniform float uFlip;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPos.x / uViewport.x * 2.0 - 1.0,
                       (1.0 - aPos.y / uViewport.y * 2.0) * uFlip, 0.0, 1.0);
}
)";

// BT.601, limited range (16..235 luma, 16..240 chroma): what the encoders of our videos write.
const char* kYuvFragmentShader = R"(
in vec2 vUv;
uniform sampler2D uY;
uniform sampler2D uU;
uniform sampler2D uV;
out vec4 fragColour;
void main() {
    float y = (texture(uY, vUv).r - 16.0 / 255.0) * (255.0 / 219.0);
    float u = (texture(uU, vUv).r - 128.0 / 255.0) * (255.0 / 224.0);
    float v = (texture(uV, vUv).r - 128.0 / 255.0) * (255.0 / 224.0);
    vec3 rgb = vec3(y + 1.402 * v, y - 0.344136 * u - 0.714136 * v, y + 1.772 * u);
    fragColour = vec4(clamp(rgb, 0.0, 1.0), 1.0);
}
)";

} // namespace

void GlRenderer::FreeYuv(uint32_t texture) {
    auto it = yuv.find(texture);
    if (it == yuv.end())
        return;
    gl.DeleteTextures(3, it->second.planes);
    if (it->second.fbo)
        gl.DeleteFramebuffers(1, &it->second.fbo);
    yuv.erase(it);
}

bool GlRenderer::UploadYuv(TextureId id, int width, int height, const uint8_t* data) {
    if (!yuvTried) {
        yuvTried = true;
        yuvProgram = Link(kYuvVertexShader, kYuvFragmentShader);
        ReleaseCompiler();
        if (yuvProgram) {
            yuvViewport = gl.GetUniformLocation(yuvProgram, "uViewport");
            yuvFlip = gl.GetUniformLocation(yuvProgram, "uFlip");
            gl.UseProgram(yuvProgram);
            gl.Uniform1i(gl.GetUniformLocation(yuvProgram, "uY"), 0);
            gl.Uniform1i(gl.GetUniformLocation(yuvProgram, "uU"), 1);
            gl.Uniform1i(gl.GetUniformLocation(yuvProgram, "uV"), 2);
            gl.UseProgram(program);
        } else {
            Log::Error("render: the YUV conversion shader does not build");
        }
    }
    if (!yuvProgram)
        return false;
    // The pass below uses the quad buffers: what is batched goes out first.
    Flush();
    Texture& t = textures[id.value];
    YuvPlanes& planes = yuv[id.value];
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    const bool resized = planes.width != width || planes.height != height || !planes.fbo;
    if (resized) {
        if (!planes.fbo) {
            gl.GenTextures(3, planes.planes);
            gl.GenFramebuffers(1, &planes.fbo);
        }
        for (int i = 0; i < 3; ++i) {
            gl.BindTexture(GL_TEXTURE_2D, planes.planes[i]);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, i ? cw : width, i ? ch : height, 0, GL_RED,
                          GL_UNSIGNED_BYTE, nullptr);
        }
        gl.BindTexture(GL_TEXTURE_2D, t.name);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      nullptr);
        gl.BindFramebuffer(GL_FRAMEBUFFER, planes.fbo);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.name, 0);
        if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("render: the frame buffer of a video texture is incomplete");
            BindDestination();
            FreeYuv(id.value);
            return false;
        }
        planes.width = t.width = width;
        planes.height = t.height = height;
    }
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const uint8_t* plane = data;
    for (int i = 0; i < 3; ++i) {
        const int w = i ? cw : width, h = i ? ch : height;
        gl.ActiveTexture(GL_TEXTURE0 + GLenum(i));
        gl.BindTexture(GL_TEXTURE_2D, planes.planes[i]);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RED, GL_UNSIGNED_BYTE, plane);
        plane += size_t(w) * size_t(h);
    }

    gl.BindFramebuffer(GL_FRAMEBUFFER, planes.fbo);
    gl.Viewport(0, 0, width, height);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_SCISSOR_TEST);
    gl.UseProgram(yuvProgram);
    gl.Uniform2f(yuvViewport, float(width), float(height));
    gl.Uniform1f(yuvFlip, -1.f); // the texture's first row is the picture's top
    DrawWholeQuad(float(width), float(height), 0.f);
    gl.ActiveTexture(GL_TEXTURE0);
    // Back to where the frame draws (or the frame buffer outside a frame).
    BindDestination();
    return true;
}

} // namespace plat
