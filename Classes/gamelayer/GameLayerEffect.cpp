#include "gamelayer/GameLayerEffect.h"

// Hand-off: the "ccb/soildis.ccbi" particles and "sound/ice_disappear.mp3" on the cell
// (built with the board effects).
void GameLayerEffect::showJellyBreakEffect(int /*row*/, int /*column*/) { (void)m_layer; }
