#include "scene/CustomerShaders.h"

#include "base/Log.h"
#include "platform/ShaderCache.h"

#include <string>

CustomerShaders CustomerShaders::m_instance;

namespace {

// Each colour channel raised by 0.2 (at most 1), then premultiplied by the texel's alpha.
const char* const kHighlightBody = R"(void main() {
    vec4 texel = texture2D(u_texture, v_texCoord);
    vec3 lit = min(texel.rgb + vec3(0.2), vec3(1.0)) * texel.a;
    gl_FragColor = vec4(lit, texel.a);
}
)";

// Luminance-like grey: 0.2 red + 0.7 green + 0.1 blue.
const char* const kGreyBody = R"(void main() {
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
    static const std::string source = eng::ShaderCache::texturedFragmentSource(kHighlightBody);
    return source.c_str();
}
const char* CustomerShaders::greyFragmentSource() {
    static const std::string source = eng::ShaderCache::texturedFragmentSource(kGreyBody);
    return source.c_str();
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
    m_highlight = build(highlightFragmentSource(), HIGHLIGHT_KEY);
    m_grey = build(greyFragmentSource(), GREY_KEY);
    return m_highlight && m_grey;
}
