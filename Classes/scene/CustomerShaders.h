// The game's two shader programs, built once at start-up from their GLSL sources and kept
// for the whole process: the highlight program (brightens a texture: the pieces' highlight)
// and the grey program (turns a texture grey: the HUD's last-swap indicator). Both are also
// kept in the engine's shader cache under their keys, so any sprite can be given them with
// setShaderProgram; the headless renderer records the key of the program each draw used.
#pragma once

#include "base/RefPtr.h"
#include "platform/GLProgram.h"

class CustomerShaders {
  public:
    static CustomerShaders m_instance;
    static CustomerShaders& getInstance() { return m_instance; }

    static constexpr const char* HIGHLIGHT_KEY = "ShaderHighlight";
    static constexpr const char* GREY_KEY = "ShaderGrey";

    // Builds the highlight program and then the grey program (again when called again);
    // false when one of them does not link (logged).
    bool init();

    eng::GLProgram* getHighlightProgram() const { return m_highlight.get(); }
    eng::GLProgram* getGreyProgram() const { return m_grey.get(); }

    static const char* vertexSource();
    static const char* highlightFragmentSource();
    static const char* greyFragmentSource();

  private:
    static eng::RefPtr<eng::GLProgram> build(const char* fragment, const char* key);

    eng::RefPtr<eng::GLProgram> m_highlight;
    eng::RefPtr<eng::GLProgram> m_grey;
};
