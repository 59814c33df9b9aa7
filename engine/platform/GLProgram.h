// A shader program as source texts: a vertex and a fragment shader in GLSL (the subset shared
// by GLSL ES 1.00 and GLSL 1.20), the attribute locations to bind, and uniform values set
// by the game. The program is compiled by the renderer backend that draws with it; headless
// it is only checked for the obvious faults (empty sources, no main, an attribute bound that
// the vertex shader never declares).
//
// Every engine program declares the attributes "a_position" (location 0), "a_color" (1)
// and "a_texCoord" (2), the model-view-projection matrix "u_MVPMatrix" and, when it samples
// a texture, the sampler "u_texture" (unit 0). Programs written by the game use the same names.
#pragma once

#include "base/Ref.h"
#include "render/BackendData.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class GLProgram : public Ref {
public:
    static constexpr const char* ATTRIBUTE_NAME_POSITION = "a_position";
    static constexpr const char* ATTRIBUTE_NAME_COLOR = "a_color";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
    static constexpr unsigned VERTEX_ATTRIB_POSITION = 0;
    static constexpr unsigned VERTEX_ATTRIB_COLOR = 1;
    static constexpr unsigned VERTEX_ATTRIB_TEX_COORD = 2;
    static constexpr const char* UNIFORM_NAME_MVP_MATRIX = "u_MVPMatrix";
    static constexpr const char* UNIFORM_NAME_SAMPLER = "u_texture";
    static constexpr const char* UNIFORM_NAME_ALPHA_TEST_VALUE = "u_alphaValue";

    // Keys of the engine's own programs in the ShaderCache.
    static constexpr const char* SHADER_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
    static constexpr const char* SHADER_POSITION_TEXTURE_COLOR_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
    static constexpr const char* SHADER_POSITION_COLOR = "ShaderPositionColor";

    // nullptr and one log line when either source is empty.
    static GLProgram* create(const std::string& vertexSource, const std::string& fragmentSource);
    bool initWithSources(const std::string& vertexSource, const std::string& fragmentSource);

    const std::string& getVertexSource() const { return m_vertexSource; }
    const std::string& getFragmentSource() const { return m_fragmentSource; }

    void bindAttribLocation(const std::string& name, unsigned index);
    // Explicitly bound attributes; the standard three are bound by link() when not given.
    const std::map<std::string, unsigned>& getAttribLocations() const { return m_attribs; }

    // Checks the program and marks it ready for a backend. false and a log line on a fault.
    bool link();
    bool isLinked() const { return m_linked; }
    // Asks the backend to look up the standard uniforms again (after a link).
    void updateUniforms() { ++m_version; }

    void setUniform(const std::string& name, std::vector<float> values);
    const std::map<std::string, std::vector<float>>& getUniforms() const { return m_uniforms; }

    // The key under which the ShaderCache keeps it ("" when not cached).
    const std::string& getKey() const { return m_key; }
    void setKey(const std::string& key) { m_key = key; }

    // Changes whenever sources, bindings or the link state change; backends recompile then.
    unsigned getVersion() const { return m_version; }

    BackendData* getBackendData() const { return m_backendData.get(); }
    void setBackendData(std::unique_ptr<BackendData> data) { m_backendData = std::move(data); }

private:
    friend class ShaderCache;
    GLProgram() = default;

    std::string m_vertexSource;
    std::string m_fragmentSource;
    std::map<std::string, unsigned> m_attribs;
    std::map<std::string, std::vector<float>> m_uniforms;
    std::string m_key;
    bool m_linked = false;
    unsigned m_version = 1;
    std::unique_ptr<BackendData> m_backendData;
};

} // namespace eng
