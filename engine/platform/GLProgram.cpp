/*
 * Keeps shader sources, attribute bindings and uniform values, and checks them as text without a
 * graphics driver. link splits the sources into tokens and looks for main in both and for a
 * declaration of each bound attribute in the vertex shader. The version number tells a backend
 * when its compiled copy is out of date, so changes to sources or bindings and a successful link
 * raise it.
 */
#include "platform/GLProgram.h"

#include "base/Log.h"

#include <cctype>
#include <string_view>
#include <vector>

namespace eng {

GLProgram* GLProgram::create(const std::string& vertexSource, const std::string& fragmentSource) {
    auto* program = new GLProgram();
    if (!program->initWithSources(vertexSource, fragmentSource)) {
        // Not yet autoreleased and seen by nobody else, so it can be deleted directly.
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
    // New sources undo an earlier link and drop the backend's data, which was built from the old
    // ones. Bindings and uniforms are kept.
    m_linked = false;
    m_backendData.reset();
    ++m_version;
    return true;
}

void GLProgram::bindAttribLocation(const std::string& name, unsigned index) {
    m_attribs[name] = index;
    ++m_version;
}

namespace {

// The shader source as a list of words (runs of letters, digits and '_') and single other
// characters, white space dropped; `spaced` tells whether white space came before a token.
struct ShaderToken {
    std::string_view text;
    bool word;
    bool spaced;
};

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Turns "void main(" into "void", "main" (spaced) and "(", so the checks need not care how much
// white space or how many line breaks the source has. The tokens are views into `source`, which
// must outlive them unchanged.
std::vector<ShaderToken> shaderTokens(std::string_view source) {
    std::vector<ShaderToken> tokens;
    size_t i = 0;
    bool spaced = false;
    while (i < source.size()) {
        const char c = source[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            spaced = true;
            ++i;
            continue;
        }
        // A token has at least one character, so the loop always moves on; only words grow beyond
        // that.
        size_t end = i + 1;
        const bool word = isWordChar(c);
        if (word)
            while (end < source.size() && isWordChar(source[end])) ++end;
        tokens.push_back({source.substr(i, end - i), word, spaced});
        spaced = false;
        i = end;
    }
    return tokens;
}

// "void main (": the two words apart, the parenthesis after any white space.
bool declaresMain(const std::vector<ShaderToken>& t) {
    for (size_t i = 0; i + 2 < t.size(); ++i)
        if (t[i].text == "void" && t[i + 1].text == "main" && t[i + 1].spaced && t[i + 2].text == "(") return true;
    return false;
}

// "attribute TYPE NAME ;" or "attribute QUALIFIER TYPE NAME ;", the words apart.
bool declaresAttribute(const std::vector<ShaderToken>& t, std::string_view name) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].text != "attribute") continue;
        // `at` is where the name should stand: two tokens after "attribute" in "attribute vec4
        // a_position;", three in "attribute highp vec4 a_position;".
        for (size_t types = 1; types <= 2; ++types) {
            const size_t at = i + types + 1;
            // The token after the name must exist for the ";" test. A longer form would reach
            // further still, so there is no point in trying it.
            if (at + 1 >= t.size()) break;
            bool ok = true;
            for (size_t k = i + 1; k <= at && ok; ++k) ok = t[k].word && t[k].spaced;
            if (ok && t[at].text == name && t[at + 1].text == ";") return true;
        }
    }
    return false;
}

} // namespace

// The flag is cleared first, so a failed check leaves even a previously linked program unlinked.
// The version rises only on success.
bool GLProgram::link() {
    m_linked = false;
    const std::vector<ShaderToken> vertex = shaderTokens(m_vertexSource);
    if (!declaresMain(vertex) || !declaresMain(shaderTokens(m_fragmentSource))) {
        log("SHADER: program \"%s\" does not link: a shader has no main()", m_key.c_str());
        return false;
    }
    // The map is sorted by name, so with several undeclared attributes the log names the
    // alphabetically first.
    for (const auto& a : m_attribs) {
        if (!declaresAttribute(vertex, a.first)) {
            log("SHADER: program \"%s\" binds attribute \"%s\" that the vertex shader does not declare",
                m_key.c_str(), a.first.c_str());
            return false;
        }
    }
    m_linked = true;
    ++m_version;
    return true;
}

// Replaces the earlier values of this name. The version stays as it is, since a new uniform value
// calls for no recompiling.
void GLProgram::setUniform(const std::string& name, std::vector<float> values) {
    m_uniforms[name] = std::move(values);
}

} // namespace eng
