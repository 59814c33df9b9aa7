// Shader programs kept by key. The engine's own programs (textured and vertex-coloured,
// the same with an alpha test for stencils, and plain vertex colour) are there from the
// first use; the game adds its own with addProgram.
#pragma once

#include "base/RefPtr.h"
#include "platform/GLProgram.h"

#include <map>
#include <string>

namespace eng {

class ShaderCache {
public:
    static ShaderCache* getInstance();

    // Keeps the program under the key (replacing one kept there) and names it after the key.
    void addProgram(GLProgram* program, const std::string& key);
    // nullptr when nothing is kept under the key.
    GLProgram* programForKey(const std::string& key) const;

    // Builds the engine's programs afresh (after the GL context was lost): backends compile
    // them again. Programs added by the game stay as they are.
    void reloadDefaultShaders();
    // Drops every program, the game's too, and rebuilds the engine's (tests).
    void reset();

    // The textured, vertex-coloured vertex program the engine draws sprites with.
    static const char* defaultVertexSource();
    // A fragment program to pair with it: the declarations of what it passes on (colour and
    // texture coordinate) and of the texture, then `body` (further uniforms and main).
    static std::string texturedFragmentSource(const char* body);

private:
    ShaderCache();
    void loadDefaultShaders();

    std::map<std::string, RefPtr<GLProgram>> m_programs;
};

} // namespace eng
