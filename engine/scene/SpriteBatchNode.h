// A parent for many sprites that show parts of one texture (a board's cells from one sheet).
// Its children are sprites of that texture only; a backend may draw the run of quads they
// produce in one go, since they share texture, program and blending.
#pragma once

#include "base/RefPtr.h"
#include "platform/Texture2D.h"
#include "render/BlendFunc.h"
#include "scene/Node.h"

#include <string>

namespace eng {

class SpriteBatchNode : public Node {
public:
    static constexpr unsigned DEFAULT_CAPACITY = 29;

    // nullptr (logged) when the image cannot be read.
    static SpriteBatchNode* create(const std::string& file, unsigned capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, unsigned capacity = DEFAULT_CAPACITY);

    Texture2D* getTexture() const { return m_texture.get(); }
    unsigned getCapacity() const { return m_capacity; }

    // Only sprites showing the batch's texture are taken; anything else fails the
    // consistency check and is not added.
    void addChild(Node* child, int zOrder = 0, int tag = INVALID_TAG) override;

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

private:
    SpriteBatchNode() = default;

    RefPtr<Texture2D> m_texture;
    unsigned m_capacity = DEFAULT_CAPACITY;
    BlendFunc m_blend;
};

} // namespace eng
