/*
 * Draws through OpenGL by gathering geometry into batches. Draw calls transform their vertices to
 * world space on the CPU, choose a key of texture, program and blend, and append to one pending
 * batch, which flush submits. Scissor, stencil and render-texture calls flush before they change
 * anything, because pending geometry must be drawn under the state it was submitted in. Each entry
 * of the target stack has its own scissor and stencil stacks, and the apply methods rebuild GL
 * state from the top entry. GL objects are attached to textures and programs as backend data and
 * are created on first use.
 */
#include "render/sdl/GLRenderer.h"

#include "base/Log.h"
#include "director/Director.h"
#include "platform/GLProgram.h"
#include "platform/ShaderCache.h"
#include "platform/Texture2D.h"
#include "render/sdl/GLTextCache.h"

// Has to come before the GL headers: it makes glext.h declare the shader, framebuffer and buffer
// functions that gl.h alone may not.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace eng {

namespace {

// Indices are 16 bits wide, so the last vertex of a full batch, 65531, must still fit in a
// uint16_t. The limit is also a multiple of four, room for 16383 whole quads.
constexpr size_t kMaxBatchVertices = 65532;

// GL names belong to the context of the renderer that made them. Objects may outlive it
// (textures in the cache until the process ends); their names then went with the context.
unsigned s_liveGeneration = 0;
// Only ever counts up, so a later renderer cannot match the records of an earlier one: the first
// gets 1, its destruction sets the live value to 0, and the next gets 2.
unsigned s_lastGeneration = 0;

// The GL side of a Texture2D. The framebuffer and its depth-stencil buffer stay 0 until the
// texture is first used as a render target. The version is that of the last upload and is compared
// with the texture's own to detect new pixels.
struct GLTextureData : BackendData {
    GLuint name = 0;
    GLuint framebuffer = 0;
    GLuint depthStencil = 0;
    unsigned version = 0;
    unsigned generation = s_liveGeneration;
    ~GLTextureData() override {
        // Names of a vanished context must not be deleted: the same numbers may now belong to
        // objects of the current one.
        if (generation != s_liveGeneration)
            return;
        if (framebuffer)
            glDeleteFramebuffers(1, &framebuffer);
        if (depthStencil)
            glDeleteRenderbuffers(1, &depthStencil);
        if (name)
            glDeleteTextures(1, &name);
    }
};

// The GL side of a GLProgram. A location of -1 means that the linked program has no such uniform.
// The uniforms map caches locations by name and is valid for one link only, so buildProgram
// empties it.
struct GLProgramData : BackendData {
    GLuint program = 0;
    unsigned version = 0;
    bool failed = false;
    GLint mvp = -1;
    GLint sampler = -1;
    std::map<std::string, GLint> uniforms;
    unsigned generation = s_liveGeneration;
    ~GLProgramData() override {
        if (generation != s_liveGeneration)
            return;
        if (program)
            glDeleteProgram(program);
    }
};

// Returns 0 after logging when compilation fails; otherwise the caller owns the shader and must
// delete it.
GLuint compileShader(GLenum kind, const std::string& source, const std::string& key) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {0};
        glGetShaderInfoLog(shader, sizeof info - 1, nullptr, info);
        log("GL: the %s shader of program \"%s\" does not compile: %s",
            kind == GL_VERTEX_SHADER ? "vertex" : "fragment", key.c_str(), info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds the GL program of a GLProgram; false (logged) when it does not compile or link.
bool buildProgram(GLProgram* p, GLProgramData& data) {
    // A rebuild after a version change replaces the old program, which is deleted first so that
    // its name does not leak.
    if (data.program)
        glDeleteProgram(data.program);
    data.program = 0;
    data.failed = false;
    data.uniforms.clear();
    data.generation = s_liveGeneration;
    // Recorded before compiling, so that a program that fails is not compiled again at each flush,
    // but only once its version changes.
    data.version = p->getVersion();
    GLuint vs = compileShader(GL_VERTEX_SHADER, p->getVertexSource(), p->getKey());
    GLuint fs = vs ? compileShader(GL_FRAGMENT_SHADER, p->getFragmentSource(), p->getKey()) : 0;
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        data.failed = true;
        return false;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    // Attribute locations take effect at link time, so they are all bound before glLinkProgram.
    // The fixed three must match the arrays that flush enables.
    glBindAttribLocation(prog, GLProgram::VERTEX_ATTRIB_POSITION, GLProgram::ATTRIBUTE_NAME_POSITION);
    glBindAttribLocation(prog, GLProgram::VERTEX_ATTRIB_COLOR, GLProgram::ATTRIBUTE_NAME_COLOR);
    glBindAttribLocation(prog, GLProgram::VERTEX_ATTRIB_TEX_COORD, GLProgram::ATTRIBUTE_NAME_TEX_COORD);
    for (const auto& a : p->getAttribLocations())
        glBindAttribLocation(prog, a.second, a.first.c_str());
    glLinkProgram(prog);
    // The linked program keeps its attached shaders alive; deleting them here only gives up our
    // own hold, and GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {0};
        glGetProgramInfoLog(prog, sizeof info - 1, nullptr, info);
        log("GL: program \"%s\" does not link: %s", p->getKey().c_str(), info);
        glDeleteProgram(prog);
        data.failed = true;
        return false;
    }
    data.program = prog;
    data.mvp = glGetUniformLocation(prog, GLProgram::UNIFORM_NAME_MVP_MATRIX);
    data.sampler = glGetUniformLocation(prog, GLProgram::UNIFORM_NAME_SAMPLER);
    return true;
}

GLProgram* defaultProgram(const char* key) {
    return ShaderCache::getInstance()->programForKey(key);
}

} // namespace

GLRenderer::GLRenderer() : m_text(std::make_unique<GLTextCache>()) {
    // From here on, records made under an earlier renderer count as stale and are replaced when
    // next used.
    s_liveGeneration = ++s_lastGeneration;
    // The bottom entry stands for the window and is never popped, so top() is valid even for state
    // calls made before the first frame.
    m_targets.push_back(Target());
    GLTextCache::installMeasurer();
}

GLRenderer::~GLRenderer() {
    if (m_white)
        glDeleteTextures(1, &m_white);
    // The cache goes while the generation is still live; after the reset to 0 below, texture
    // records would skip the deletion of their GL names. The context must still be current here.
    m_text.reset();
    GLTextCache::removeMeasurer();
    s_liveGeneration = 0;
}

void GLRenderer::setWindowSize(int width, int height) {
    m_windowWidth = width;
    m_windowHeight = height;
}

// Stands in for the texture of untextured draws. In a shader that multiplies texel and vertex
// colour, a white texel leaves the vertex colour as it is. Created once, on first use.
unsigned GLRenderer::whiteTexture() {
    if (!m_white) {
        const uint8_t pixel[4] = {255, 255, 255, 255};
        glGenTextures(1, &m_white);
        glBindTexture(GL_TEXTURE_2D, m_white);
        // The default minifying filter expects mipmaps; without this setting the texture would be
        // incomplete and would not sample as white.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }
    return m_white;
}

// --- frames and targets ---

void GLRenderer::beginFrame() {
    m_batches = 0;
    // Drops passes left open by an earlier frame; the assignment below also empties the window's
    // own scissor and stencil stacks.
    m_targets.resize(1);
    Target& screen = m_targets[0];
    screen = Target();
    screen.width = m_windowWidth;
    screen.height = m_windowHeight;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, m_windowWidth, m_windowHeight);
    // glClear obeys the scissor test and the colour and stencil write masks, so leftovers of the
    // last frame are undone before the clear. Otherwise parts of the window or some stencil bits
    // would survive.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glStencilMask(0xff);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(m_border.r, m_border.g, m_border.b, m_border.a);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    applyTargetState();
    // Nothing outside the design area is drawn: the borders stay the border colour.
    pushScissor(Rect(Director::getInstance()->getVisibleOrigin(), Director::getInstance()->getVisibleSize()));
}

void GLRenderer::endFrame() {
    flush();
    if (m_targets.size() > 1)
        log("GL: a render-texture pass was left open at the end of the frame");
    m_targets.resize(1);
    // Clearing the stack also removes the design-area scissor that beginFrame pushed, which has no
    // pop of its own.
    m_targets[0].scissors.clear();
    m_targets[0].stencils.clear();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    m_lastBatches = m_batches;
}

// Example for the window: 800 pixels wide, viewport starting at pixel 100, scale 2. Then x0 is -50
// and w is 400, so world x 0 lands at -1 + 100 / 400 = -0.75 in clip space, which is pixel 100
// again.
void GLRenderer::setProjection(float* m) const {
    // World to clip space: an orthographic matrix, column major.
    std::fill(m, m + 16, 0.0f);
    const Target& t = top();
    float x0, y0, w, h;
    bool flip = false;
    if (!t.texture) {
        const Director* d = Director::getInstance();
        const Rect vp = d->getViewportRect();
        // The viewport is the whole window; design points go to pixels by the director's scale.
        x0 = -vp.origin.x / d->getScaleX();
        y0 = -vp.origin.y / d->getScaleY();
        w = float(m_windowWidth) / d->getScaleX();
        h = float(m_windowHeight) / d->getScaleY();
    } else {
        // Targets keep their rows top first, as textures do: the top of world space goes to row 0.
        x0 = 0;
        y0 = 0;
        w = float(t.width);
        h = float(t.height);
        flip = true;
    }
    // For a target the y scale is negative and the offset is 1, so world y 0 goes to clip 1 and y
    // = h goes to -1, the first row in memory.
    m[0] = 2.0f / w;
    m[5] = (flip ? -2.0f : 2.0f) / h;
    m[10] = -1;
    m[12] = -1 - 2.0f * x0 / w;
    m[13] = flip ? 1.0f : (-1 - 2.0f * y0 / h);
    m[15] = 1;
}

// Must agree with setProjection, or scissors would cut somewhere other than where the geometry
// lands. In a target 256 pixels high, a rectangle at y 10 of height 20 becomes y 226 to 246.
Rect GLRenderer::worldToTargetPixels(const Rect& world) const {
    const Target& t = top();
    if (!t.texture) {
        const Director* d = Director::getInstance();
        const Rect vp = d->getViewportRect();
        return Rect(vp.origin.x + world.origin.x * d->getScaleX(),
                    vp.origin.y + world.origin.y * d->getScaleY(), world.size.width * d->getScaleX(),
                    world.size.height * d->getScaleY());
    }
    // Rows of a target are flipped: world y becomes height - y.
    return Rect(world.origin.x, float(t.height) - world.origin.y - world.size.height, world.size.width,
                world.size.height);
}

void GLRenderer::beginRenderTexture(Texture2D* target) {
    flush();
    if (!target || !target->isRenderTarget()) {
        log("GL: beginRenderTexture needs a render target");
        // Keep the state calls balanced: draws go on into the enclosing target.
        m_targets.push_back(top());
        return;
    }
    // Creates the record and the texture's storage, if needed, before the record is read; a
    // framebuffer can only be complete with an attachment that has storage.
    textureName(target);
    auto* data = static_cast<GLTextureData*>(target->getBackendData());
    // The framebuffer is built once per texture and kept in its record for later passes. Its own
    // stencil buffer keeps clipping inside the pass from disturbing the enclosing target's stencil
    // bits.
    if (!data->framebuffer) {
        glGenFramebuffers(1, &data->framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, data->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, data->name, 0);
        glGenRenderbuffers(1, &data->depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, data->depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, target->getPixelsWide(),
                              target->getPixelsHigh());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  data->depthStencil);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            log("GL: the framebuffer of a %dx%d render target is incomplete", target->getPixelsWide(),
                target->getPixelsHigh());
    }
    // A new entry starts with empty scissor and stencil stacks, so the clipping of the enclosing
    // target does not reach into the pass.
    Target t;
    t.texture = target;
    t.width = target->getPixelsWide();
    t.height = target->getPixelsHigh();
    m_targets.push_back(t);
    glBindFramebuffer(GL_FRAMEBUFFER, data->framebuffer);
    glViewport(0, 0, t.width, t.height);
    // Only the stencil is cleared. The colours of earlier passes stay until clearRenderTexture is
    // called, so a target can be drawn into bit by bit.
    glStencilMask(0xff);
    glClearStencil(0);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
    applyTargetState();
}

void GLRenderer::clearRenderTexture(const Color4F& color) {
    flush();
    // A stencil mask phase switches colour writes off, which would also block the clear;
    // applyTargetState puts the proper masks back. The clear is still limited by the current
    // scissor.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
    applyTargetState();
}

void GLRenderer::endRenderTexture() {
    flush();
    if (m_targets.size() <= 1) {
        log("GL: endRenderTexture without a pass");
        return;
    }
    // The enclosing entry kept its own stacks during the pass, so binding its framebuffer, setting
    // its viewport and applying its state resumes it where it was left.
    m_targets.pop_back();
    const Target& t = top();
    GLuint fbo = 0;
    if (t.texture)
        fbo = static_cast<GLTextureData*>(t.texture->getBackendData())->framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, t.texture ? t.width : m_windowWidth, t.texture ? t.height : m_windowHeight);
    applyTargetState();
}

// --- clipping ---

void GLRenderer::pushScissor(const Rect& worldRect) {
    flush();
    Rect r = worldToTargetPixels(worldRect);
    Target& t = top();
    // The stack stores effective rectangles in target pixels, so intersecting with the last one is
    // enough for any depth. Where the two do not meet, say 0 to 100 and 150 to 200, the width is
    // held at 0 and nothing is drawn.
    if (!t.scissors.empty()) {
        const Rect& o = t.scissors.back();
        float x0 = std::max(r.getMinX(), o.getMinX()), y0 = std::max(r.getMinY(), o.getMinY());
        float x1 = std::min(r.getMaxX(), o.getMaxX()), y1 = std::min(r.getMaxY(), o.getMaxY());
        r = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }
    t.scissors.push_back(r);
    applyScissor();
}

void GLRenderer::popScissor() {
    flush();
    Target& t = top();
    if (t.scissors.empty()) {
        log("GL: popScissor without a scissor");
        return;
    }
    t.scissors.pop_back();
    applyScissor();
}

void GLRenderer::applyScissor() {
    const Target& t = top();
    if (t.scissors.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& r = t.scissors.back();
    glEnable(GL_SCISSOR_TEST);
    // Edges are rounded rather than the size, so rectangles that share an edge meet without a gap
    // or overlap. Edges 10.4 and 20.6 become 10 and 21, a width of 11.
    const int x0 = int(std::floor(r.getMinX() + 0.5f)), y0 = int(std::floor(r.getMinY() + 0.5f));
    const int x1 = int(std::floor(r.getMaxX() + 0.5f)), y1 = int(std::floor(r.getMaxY() + 0.5f));
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// Each nesting level owns one bit of the eight-bit stencil buffer: the first pass uses 1, the
// second 2, the third 4. A pass beyond the eighth is still pushed, with bit 0, so that its
// endStencil finds an entry to pop.
void GLRenderer::beginStencil(const StencilState& state) {
    flush();
    Target& t = top();
    if (t.stencils.size() >= 8) {
        log("GL: stencil clipping nests deeper than eight passes; the inner pass does not clip");
        t.stencils.push_back({0, state.inverted, state.alphaThreshold});
    } else {
        const uint8_t bit = uint8_t(1u << t.stencils.size());
        t.stencils.push_back({bit, state.inverted, state.alphaThreshold});
        // Start this pass's bit clear everywhere.
        glDisable(GL_SCISSOR_TEST);
        // The bit was perhaps used by an earlier pass at the same depth. The write mask confines
        // the clear to this bit and so keeps the areas of the enclosing passes; the scissor is off
        // so that it reaches every pixel.
        glStencilMask(bit);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        applyScissor();
    }
    t.maskPhase = true;
    applyStencil();
}

void GLRenderer::beginStencilContent() {
    flush();
    Target& t = top();
    if (t.stencils.empty() || !t.maskPhase) {
        log("GL: beginStencilContent outside a stencil mask");
        return;
    }
    // Leaving the mask phase makes this pass's own bit part of the test and turns colour writes on
    // again.
    t.maskPhase = false;
    applyStencil();
}

void GLRenderer::endStencil() {
    flush();
    Target& t = top();
    if (t.stencils.empty()) {
        log("GL: endStencil without a stencil pass");
        return;
    }
    t.stencils.pop_back();
    t.maskPhase = false;
    applyStencil();
}

// Derives the whole stencil state from the stack. The mask gathers the bits to test, the reference
// the values wanted: 1 for a normal pass, 0 for an inverted one. Normal bit 1 around inverted bit
// 2 gives mask 3 and reference 1, so content shows inside the outer area but outside the inner.
void GLRenderer::applyStencil() {
    const Target& t = top();
    uint8_t outerMask = 0, outerRef = 0;
    const size_t n = t.stencils.size();
    const size_t outerCount = t.maskPhase ? n - 1 : n;
    for (size_t i = 0; i < outerCount; ++i) {
        outerMask |= t.stencils[i].bit;
        if (!t.stencils[i].inverted)
            outerRef |= t.stencils[i].bit;
    }
    if (t.maskPhase) {
        // The mask marks its bit wherever it draws inside the enclosing passes' area.
        const uint8_t bit = t.stencils.back().bit;
        glEnable(GL_STENCIL_TEST);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilMask(bit);
        // The comparison looks only at the outer bits, while GL_REPLACE writes the reference
        // through the write mask, so only this pass's bit is set. In a second pass within a normal
        // one, reference 3 is compared under mask 1 and writes bit 2.
        glStencilFunc(GL_EQUAL, outerRef | bit, outerMask);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        return;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Content must not alter the stencil, or later draws of the same pass would be clipped
    // differently.
    glStencilMask(0);
    if (outerMask == 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, outerRef, outerMask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void GLRenderer::applyTargetState() {
    applyScissor();
    applyStencil();
}

// --- textures and programs ---

unsigned GLRenderer::textureName(Texture2D* texture) {
    if (!texture)
        return whiteTexture();
    auto* data = static_cast<GLTextureData*>(texture->getBackendData());
    // Replacing the backend data drops the stale record; its destructor sees the other generation
    // and leaves GL alone.
    if (data && data->generation != s_liveGeneration) {
        texture->setBackendData(nullptr);
        data = nullptr;
    }
    if (data && data->version == texture->getVersion())
        return data->name;
    if (!data) {
        auto owned = std::make_unique<GLTextureData>();
        data = owned.get();
        texture->setBackendData(std::move(owned));
        glGenTextures(1, &data->name);
    }
    // A fresh record has version 0, which is taken to mean that nothing was uploaded yet.
    const bool firstUpload = data->version == 0;
    glBindTexture(GL_TEXTURE_2D, data->name);
    const GLint filter = texture->isSmooth() ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A render target's pixels live on the GPU once it was drawn into; only its first upload
    // comes from memory.
    if (!texture->isRenderTarget() || firstUpload) {
        const std::vector<unsigned char>& pixels = texture->getPixels();
        // The version may move on while decoding; read it afterwards.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Without pixels the texture still gets one transparent texel, so that it is complete and
        // can be sampled.
        if (pixels.empty()) {
            const uint8_t clear[4] = {0, 0, 0, 0};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->getPixelsWide(), texture->getPixelsHigh(), 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
    }
    data->version = texture->getVersion();
    return data->name;
}

// Makes a program current with its uniforms set, building it first when it is new or its version
// has changed. Returns false when it did not build; flush then turns to the default program.
bool GLRenderer::useProgram(GLProgram* program) {
    auto* data = static_cast<GLProgramData*>(program->getBackendData());
    if (data && data->generation != s_liveGeneration) {
        program->setBackendData(nullptr);
        data = nullptr;
    }
    if (!data || data->version != program->getVersion()) {
        if (!data) {
            auto owned = std::make_unique<GLProgramData>();
            data = owned.get();
            program->setBackendData(std::move(owned));
        }
        buildProgram(program, *data);
    }
    if (data->failed)
        return false;
    glUseProgram(data->program);
    float mvp[16];
    // Uploaded at each flush because the same program may serve the window and targets of
    // different sizes.
    setProjection(mvp);
    if (data->mvp >= 0)
        glUniformMatrix4fv(data->mvp, 1, GL_FALSE, mvp);
    if (data->sampler >= 0)
        glUniform1i(data->sampler, 0);
    GLint alpha = glGetUniformLocation(data->program, GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE);
    if (alpha >= 0) {
        const Target& t = top();
        // The value is that of the batch's own pass, since stencil calls flush before they change
        // the stack.
        glUniform1f(alpha, t.stencils.empty() ? 0.0f : t.stencils.back().alphaThreshold);
    }
    for (const auto& u : program->getUniforms()) {
        auto it = data->uniforms.find(u.first);
        // Names that the program does not use are cached too, as -1, so the driver is asked only
        // once per link.
        if (it == data->uniforms.end())
            it = data->uniforms.emplace(u.first, glGetUniformLocation(data->program, u.first.c_str())).first;
        if (it->second < 0)
            continue;
        const std::vector<float>& v = u.second;
        // The number of floats selects the uniform's type: one to four give a float or vector, 16
        // a matrix in column order. Other sizes are passed over.
        switch (v.size()) {
        case 1:
            glUniform1f(it->second, v[0]);
            break;
        case 2:
            glUniform2f(it->second, v[0], v[1]);
            break;
        case 3:
            glUniform3f(it->second, v[0], v[1], v[2]);
            break;
        case 4:
            glUniform4f(it->second, v[0], v[1], v[2], v[3]);
            break;
        case 16:
            glUniformMatrix4fv(it->second, 1, GL_FALSE, v.data());
            break;
        default:
            break;
        }
    }
    return true;
}

// Draws with equal keys can share a batch. The texture is named and, if needed, uploaded here,
// before the key is compared.
GLRenderer::BatchKey GLRenderer::keyFor(Texture2D* texture, GLProgram* program, const BlendFunc& blend) {
    BatchKey key;
    key.texture = textureName(texture);
    key.blend = blend;
    const Target& t = top();
    // The alpha test replaces even the caller's program, because stencil marking works on
    // fragments: only those the shader discards leave the bit unset. At a threshold of 1 no test
    // is made and the whole shape marks the area.
    if (t.maskPhase && !t.stencils.empty() && t.stencils.back().alphaThreshold < 1 && texture) {
        // A mask drawn with an alpha threshold only marks the pixels above it.
        key.program = defaultProgram(GLProgram::SHADER_POSITION_TEXTURE_COLOR_ALPHA_TEST);
    } else if (program) {
        key.program = program;
    } else {
        key.program = defaultProgram(texture ? GLProgram::SHADER_POSITION_TEXTURE_COLOR
                                             : GLProgram::SHADER_POSITION_COLOR);
    }
    return key;
}

// --- batching ---

void GLRenderer::addGeometry(const BatchKey& key, const GLVertex* vertices, size_t count,
                             const uint16_t* indices, size_t indexCount) {
    if (count == 0 || indexCount == 0)
        return;
    if (count > kMaxBatchVertices) {
        log("GL: %zu vertices in one draw are more than a batch holds; not drawn", count);
        return;
    }
    // The old batch is flushed under its old key before the new key is stored. The key holds a
    // plain program pointer and a GL texture name, so both must stay alive until the flush.
    if (!m_haveKey || !(key == m_key) || m_vertices.size() + count > kMaxBatchVertices) {
        flush();
        m_key = key;
        m_haveKey = true;
    }
    const uint16_t base = uint16_t(m_vertices.size());
    m_vertices.insert(m_vertices.end(), vertices, vertices + count);
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= count)
            continue; // a damaged index list draws what it can
        // Indices arrive relative to their own draw and are shifted to its place in the batch:
        // behind two quads the base is 8, and index 2 becomes 10.
        m_indices.push_back(uint16_t(base + indices[i]));
    }
    // Drop a trailing partial triangle left by skipped indices.
    m_indices.resize(m_indices.size() - m_indices.size() % 3);
}

// Submits the pending batch and empties it. The key stays, so later draws with the same key simply
// start filling again; with nothing pending, no GL call is made.
void GLRenderer::flush() {
    if (!m_haveKey || m_indices.empty()) {
        m_vertices.clear();
        m_indices.clear();
        return;
    }
    GLProgram* program = m_key.program;
    bool ok = program && useProgram(program);
    if (!ok && program) {
        // A program that does not build falls back to the engine's textured program.
        program = defaultProgram(GLProgram::SHADER_POSITION_TEXTURE_COLOR);
        ok = program && useProgram(program);
    }
    if (ok) {
        glEnable(GL_BLEND);
        if (m_key.blend == BlendFunc::disable()) {
            glDisable(GL_BLEND);
        } else {
            // Alpha accumulates as "over" so render targets keep a usable alpha channel.
            glBlendFuncSeparate(m_key.blend.src, m_key.blend.dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_key.texture);
        const GLsizei stride = sizeof(GLVertex);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        // The pointers lead into client memory, so no vertex or index buffer may be bound.
        // glDrawElements has read the arrays by the time it returns, and the vectors can then be
        // cleared.
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                              &m_vertices[0].x);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              &m_vertices[0].r);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                              &m_vertices[0].u);
        glDrawElements(GL_TRIANGLES, GLsizei(m_indices.size()), GL_UNSIGNED_SHORT, m_indices.data());
        ++m_batches;
    }
    m_vertices.clear();
    m_indices.clear();
}

// Transforming the corners here rather than in the shader lets quads of different nodes share one
// batch.
void GLRenderer::drawQuad(const QuadCommand& c) {
    const Vertex* corners[4] = {&c.quad.bl, &c.quad.br, &c.quad.tl, &c.quad.tr};
    GLVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = c.transform.apply(corners[i]->position);
        v[i] = {p.x,
                p.y,
                corners[i]->color.r,
                corners[i]->color.g,
                corners[i]->color.b,
                corners[i]->color.a,
                corners[i]->texCoord.x,
                corners[i]->texCoord.y};
    }
    // A frame of a sprite sheet is sampled no closer than half a texel to its edge, so smooth
    // sampling never mixes in the neighbouring frame (seams between tiles).
    if (c.texture && c.textureRect.size.width > 0 && c.textureRect.size.height > 0) {
        const float tw = float(c.texture->getPixelsWide()), th = float(c.texture->getPixelsHigh());
        // textureRect has the upright size, so the sides are swapped for a frame stored rotated.
        const float rw = c.rotated ? c.textureRect.size.height : c.textureRect.size.width;
        const float rh = c.rotated ? c.textureRect.size.width : c.textureRect.size.height;
        // Quads that show the whole texture need no clamp. A frame below one texel is left out
        // because its lower limit would exceed its upper one.
        if (tw > 0 && th > 0 && (rw < tw || rh < th) && rw >= 1 && rh >= 1) {
            // A frame 32 texels wide at x 64 in a texture of 256 is held between 64.5 / 256 and
            // 95.5 / 256.
            const float u0 = (c.textureRect.origin.x + 0.5f) / tw,
                        u1 = (c.textureRect.origin.x + rw - 0.5f) / tw;
            const float v0 = (c.textureRect.origin.y + 0.5f) / th,
                        v1 = (c.textureRect.origin.y + rh - 0.5f) / th;
            for (auto& vertex : v) {
                vertex.u = std::min(std::max(vertex.u, u0), u1);
                vertex.v = std::min(std::max(vertex.v, v0), v1);
            }
        }
    }
    // Corner order is bottom left, bottom right, top left, top right; the two triangles share the
    // diagonal from bottom right to top left.
    static const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    addGeometry(keyFor(c.texture, c.program, c.blend), v, 4, idx, 6);
}

void GLRenderer::drawTriangles(const TrianglesCommand& c) {
    std::vector<GLVertex> v(c.vertices.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const Vertex& s = c.vertices[i];
        const Vec2 p = c.transform.apply(s.position);
        v[i] = {p.x, p.y, s.color.r, s.color.g, s.color.b, s.color.a, s.texCoord.x, s.texCoord.y};
    }
    if (v.empty())
        return;
    addGeometry(keyFor(c.texture, c.program, c.blend), v.data(), v.size(), c.indices.data(),
                c.indices.size());
}

void GLRenderer::drawRect(const RectCommand& c) {
    const Rect& r = c.rect;
    const Vec2 corners[4] = {{r.getMinX(), r.getMinY()},
                             {r.getMaxX(), r.getMinY()},
                             {r.getMinX(), r.getMaxY()},
                             {r.getMaxX(), r.getMaxY()}};
    GLVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = c.transform.apply(corners[i]);
        // Texture coordinates can stay 0, as every point of the white texture is the same.
        v[i] = {p.x, p.y, c.color.r, c.color.g, c.color.b, c.color.a, 0, 0};
    }
    static const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    addGeometry(keyFor(nullptr, c.program, c.blend), v, 4, idx, 6);
}

// Places the cached text picture in the label's box and hands it to drawQuad, so text is batched,
// clipped and masked like other quads.
void GLRenderer::drawText(const TextCommand& c) {
    const Director* d = Director::getInstance();
    // Glyphs are rasterised at the window's pixel density so text stays crisp.
    const float density = top().texture ? 1.0f : std::max(0.25f, d->getScaleY());
    GLTextCache::Entry entry =
        m_text->get(c.text, c.fontName, c.fontSize, c.dimensions, c.hAlignment, density);
    if (!entry.texture)
        return;
    const float w = entry.width, h = entry.height;
    // Left and bottom keep offset 0. Text 120 wide in a box of 200 starts at 40 when centred and
    // at 80 when right-aligned. Text taller than its box gets a negative y with top alignment and
    // runs out below.
    float x = 0, y = 0;
    if (c.hAlignment == TextHAlignment::CENTER)
        x = (c.box.width - w) / 2;
    if (c.hAlignment == TextHAlignment::RIGHT)
        x = c.box.width - w;
    if (c.vAlignment == TextVAlignment::TOP)
        y = c.box.height - h;
    if (c.vAlignment == TextVAlignment::CENTER)
        y = (c.box.height - h) / 2;
    QuadCommand q;
    q.texture = entry.texture;
    q.transform = c.transform;
    q.blend = c.blend;
    q.program = c.program;
    const Color4B col = c.color;
    // The picture's first row is its top, so the lower corners take v = 1.
    q.quad.bl = {Vec2(x, y), col, Vec2(0, 1)};
    q.quad.br = {Vec2(x + w, y), col, Vec2(1, 1)};
    q.quad.tl = {Vec2(x, y + h), col, Vec2(0, 0)};
    q.quad.tr = {Vec2(x + w, y + h), col, Vec2(1, 0)};
    drawQuad(q);
}

// Copies the window's picture into rgba, top row first. It reads the back buffer, so it belongs
// after drawing and before the buffers are swapped. Returns false for a window without area, and
// leaves the window's framebuffer bound.
bool GLRenderer::readWindowPixels(int& width, int& height, std::vector<unsigned char>& rgba) {
    flush();
    width = m_windowWidth;
    height = m_windowHeight;
    if (width <= 0 || height <= 0)
        return false;
    std::vector<unsigned char> bottomUp(size_t(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    rgba.resize(bottomUp.size());
    const size_t row = size_t(width) * 4;
    // GL delivers the bottom row first: with a height of 3, output row 0 comes from row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[size_t(height - 1 - y) * row], row, &rgba[size_t(y) * row]);
    // The window has no transparency: a screenshot is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}

} // namespace eng
