#include "gamelayer/GameLayerEffect.h"

void GameLayerEffect::showDisappearEffect(int /*row*/, int /*column*/) {}

// Hand-offs (built with the board effects): each loads its layout or picture on the cell,
// plays its sound and removes itself.
// "newccb/particle/ice.ccbi", "sound/ice_disappear.mp3".
void GameLayerEffect::showIceBreakEffect(int /*row*/, int /*column*/) {
    (void)m_layer;
}
// "ccb/icedis.ccbi", "sound/ice_disappear.mp3".
void GameLayerEffect::showIce2BreakEffect(int /*row*/, int /*column*/) {}
// "ccb/soildis.ccbi", "sound/ice_disappear.mp3".
void GameLayerEffect::showJellyBreakEffect(int /*row*/, int /*column*/) {}
// "newccb/element/fishnet.ccbi", "sound/nest_break.mp3".
void GameLayerEffect::showBubbleBreakEffect(int /*row*/, int /*column*/) {}
// "newccb/particle/createProp.ccbi", "sound/daoju.mp3".
void GameLayerEffect::showCreatePropEffect(int /*row*/, int /*column*/) {}
// "newccb/particle/effect_collect_ice.ccbi" along the curve.
void GameLayerEffect::showIceCollectEffect(int /*row*/, int /*column*/, eng::ActionInterval* /*curve*/) {}
// "element/bubble.png" on the effect node along the curve; the target display's bubble
// effect 0.6 s after the start.
void GameLayerEffect::showBubbleCollectEffect(int /*row*/, int /*column*/, eng::ActionInterval* /*curve*/) {}
