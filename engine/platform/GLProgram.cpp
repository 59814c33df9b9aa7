#include "platform/GLProgram.h"

#include "base/Log.h"

#include <regex>

namespace eng {

GLProgram* GLProgram::create(const std::string& vertexSource, const std::string& fragmentSource) {
    auto* program = new GLProgram();
    if (!program->initWithSources(vertexSource, fragmentSource)) {
        delete program;
        return nullptr;
    }
    program->autorelease();
    return program;
}

bool GLProgram::initWithSources(const std::string& vertexSource, const std::string& fragmentSource) {
    if (vertexSource.empty() || fragmentSource.empty()) {
        log("SHADER: a program needs both a vertex and a fragment source");
        return false;
    }
    m_vertexSource = vertexSource;
    m_fragmentSource = fragmentSource;
    m_linked = false;
    m_backendData.reset();
    ++m_version;
    return true;
}

void GLProgram::bindAttribLocation(const std::string& name, unsigned index) {
    m_attribs[name] = index;
    ++m_version;
}

static bool declaresMain(const std::string& source) {
    static const std::regex mainRe(R"(\bvoid\s+main\s*\()");
    return std::regex_search(source, mainRe);
}

static bool declaresAttribute(const std::string& source, const std::string& name) {
    std::regex attrRe("\\battribute\\s+\\w+(\\s+\\w+)?\\s+" + name + "\\s*;");
    return std::regex_search(source, attrRe);
}

bool GLProgram::link() {
    m_linked = false;
    if (!declaresMain(m_vertexSource) || !declaresMain(m_fragmentSource)) {
        log("SHADER: program \"%s\" does not link: a shader has no main()", m_key.c_str());
        return false;
    }
    for (const auto& a : m_attribs) {
        if (!declaresAttribute(m_vertexSource, a.first)) {
            log("SHADER: program \"%s\" binds attribute \"%s\" that the vertex shader does not declare",
                m_key.c_str(), a.first.c_str());
            return false;
        }
    }
    m_linked = true;
    ++m_version;
    return true;
}

void GLProgram::setUniform(const std::string& name, std::vector<float> values) {
    m_uniforms[name] = std::move(values);
}

} // namespace eng
