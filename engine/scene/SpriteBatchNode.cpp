/*
 * Creates a parent node tied to one texture and filters what may be added to it. Both factories
 * end in createWithTexture, which fixes the texture that addChild later compares each sprite with.
 */
#include "scene/SpriteBatchNode.h"

#include "base/Log.h"
#include "platform/TextureCache.h"
#include "scene/Sprite.h"

namespace eng {

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, unsigned capacity) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    return texture ? createWithTexture(texture, capacity) : nullptr;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, unsigned capacity) {
    if (!texture) {
        log("SPRITE: a sprite batch needs a texture");
        return nullptr;
    }
    auto* batch = new SpriteBatchNode();
    batch->m_texture = texture;
    // A capacity of 0 means the default, so the stored value is at least 1.
    batch->m_capacity = capacity ? capacity : DEFAULT_CAPACITY;
    batch->autorelease();
    return batch;
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    ENG_ASSERT(sprite != nullptr, "SpriteBatchNode only takes sprites as children");
    // The plain return repeats the assertion's test, so the child is refused even where the
    // assertion lets execution continue.
    if (!sprite) return;
    ENG_ASSERT(sprite->getTexture() == m_texture.get(), "a sprite in a batch must show the batch's texture");
    if (sprite->getTexture() != m_texture.get()) return;
    Node::addChild(child, zOrder, tag);
}

} // namespace eng
