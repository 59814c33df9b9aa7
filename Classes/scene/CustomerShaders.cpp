#include "scene/CustomerShaders.h"

#include "base/Log.h"
#include "platform/ShaderCache.h"

CustomerShaders CustomerShaders::m_instance;

namespace {

// Each colour channel raised by 0.2 (at most 1), then premultiplied by the texel's alpha.
const char* const kHighlight = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 texel = texture2D(u_texture, v_texCoord);
    vec3 lit = min(texel.rgb + vec3(0.2), vec3(1.0)) * texel.a;
    gl_FragColor = vec4(lit, texel.a);
}
)";

// Luminance-like grey: 0.2 red + 0.7 green + 0.1 blue.
const char* const kGrey = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 texel = texture2D(u_texture, v_texCoord);
    float g = 0.2 * texel.r + 0.7 * texel.g + 0.1 * texel.b;
    gl_FragColor = vec4(g, g, g, texel.a);
}
)";

} // namespace

// Both programs use the engine's textured vertex program, so a sprite drawn with them is
// placed exactly as with the default program.
const char* CustomerShaders::vertexSource() {
    return eng::ShaderCache::defaultVertexSource();
}
const char* CustomerShaders::highlightFragmentSource() {
    return kHighlight;
}
const char* CustomerShaders::greyFragmentSource() {
    return kGrey;
}

eng::RefPtr<eng::GLProgram> CustomerShaders::build(const char* fragment, const char* key) {
    eng::GLProgram* fresh = eng::GLProgram::create(vertexSource(), fragment);
    if (!fresh)
        return nullptr;
    eng::RefPtr<eng::GLProgram> program(fresh);
    program->bindAttribLocation(eng::GLProgram::ATTRIBUTE_NAME_POSITION,
                                eng::GLProgram::VERTEX_ATTRIB_POSITION);
    program->bindAttribLocation(eng::GLProgram::ATTRIBUTE_NAME_TEX_COORD,
                                eng::GLProgram::VERTEX_ATTRIB_TEX_COORD);
    if (!program->link()) {
        eng::log("SHADERS: the program \"%s\" does not link", key);
        return nullptr;
    }
    program->updateUniforms();
    eng::ShaderCache::getInstance()->addProgram(program.get(), key);
    return program;
}

bool CustomerShaders::init() {
    m_highlight = build(kHighlight, HIGHLIGHT_KEY);
    m_grey = build(kGrey, GREY_KEY);
    return m_highlight && m_grey;
}
