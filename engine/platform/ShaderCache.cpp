/*
 * Builds the engine's GL programs from the GLSL text below and hands programs out by key. The
 * constructor fills the map, so the first getInstance() already compiles the sources into
 * GLProgram objects. The map holds a reference to each program, while programForKey returns a
 * plain pointer that lasts only as long as the map or another holder keeps the program. Loading
 * again reuses the objects found under the default keys, whereas reset() empties the map first and
 * so creates new ones.
 */
#include "platform/ShaderCache.h"

#include "base/Log.h"

namespace eng {

namespace {

const char* kVertexTextureColor = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Ends before main, so a body can add its own uniforms at global scope. The varyings must match
// those of kVertexTextureColor in name and type.
const char* kTexturedFragmentHead = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
)";

const char* kFragmentTextureColorBody = R"(void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";

// Tests the alpha of the texture alone, before the vertex colour is applied. With u_alphaValue at
// 0.5, a texel of alpha 0.5 is discarded and one of 0.6 is drawn; a faded vertex colour does not
// change which pixels pass.
const char* kFragmentAlphaTestBody = R"(uniform float u_alphaValue;
void main() {
    vec4 texColor = texture2D(u_texture, v_texCoord);
    if (texColor.a <= u_alphaValue)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const char* kVertexColor = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* kFragmentColor = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

} // namespace

ShaderCache* ShaderCache::getInstance() {
    static ShaderCache m_instance;
    return &m_instance;
}

ShaderCache::ShaderCache() { loadDefaultShaders(); }

const char* ShaderCache::defaultVertexSource() { return kVertexTextureColor; }

std::string ShaderCache::texturedFragmentSource(const char* body) { return std::string(kTexturedFragmentHead) + body; }

void ShaderCache::loadDefaultShaders() {
    struct Def {
        const char* key;
        const char* vertex;
        std::string fragment;
        bool textured;
    };
    const Def defs[] = {
        {GLProgram::SHADER_POSITION_TEXTURE_COLOR, kVertexTextureColor,
         texturedFragmentSource(kFragmentTextureColorBody), true},
        {GLProgram::SHADER_POSITION_TEXTURE_COLOR_ALPHA_TEST, kVertexTextureColor,
         texturedFragmentSource(kFragmentAlphaTestBody), true},
        {GLProgram::SHADER_POSITION_COLOR, kVertexColor, kFragmentColor, false},
    };
    for (const auto& d : defs) {
        // A program already cached is initialised again in place, so pointers to it held elsewhere
        // stay valid after a reload. The count() check comes first because operator[] would insert
        // an empty entry for a missing key.
        RefPtr<GLProgram> program = m_programs.count(d.key) ? m_programs[d.key] : RefPtr<GLProgram>();
        if (!program) {
            // Built here rather than through create(): the cache may be filled outside any
            // frame, where an autoreleased reference could outlive the pool.
            auto* fresh = new GLProgram();
            // The new object starts with one reference and the RefPtr adds its own; release()
            // gives up the first, leaving the RefPtr as owner.
            program = fresh;
            fresh->release();
        }
        program->initWithSources(d.vertex, d.fragment);
        // Locations must be bound before link(), since GL applies attribute bindings only when a
        // program is linked.
        program->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_POSITION, GLProgram::VERTEX_ATTRIB_POSITION);
        program->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_COLOR, GLProgram::VERTEX_ATTRIB_COLOR);
        // The plain colour program declares no a_texCoord, so it gets no location for it.
        if (d.textured)
            program->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_TEX_COORD, GLProgram::VERTEX_ATTRIB_TEX_COORD);
        addProgram(program, d.key);
        program->link();
        // Uniform locations are known only once a program is linked, so this comes last.
        program->updateUniforms();
    }
}

void ShaderCache::reloadDefaultShaders() { loadDefaultShaders(); }

void ShaderCache::reset() {
    m_programs.clear();
    loadDefaultShaders();
}

void ShaderCache::addProgram(GLProgram* program, const std::string& key) {
    if (!program) {
        log("SHADER: no program to keep under \"%s\"", key.c_str());
        return;
    }
    program->setKey(key);
    m_programs[key] = program;
}

GLProgram* ShaderCache::programForKey(const std::string& key) const {
    auto it = m_programs.find(key);
    return it == m_programs.end() ? nullptr : it->second.get();
}

} // namespace eng
