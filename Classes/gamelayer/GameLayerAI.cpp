#include "gamelayer/GameLayerAI.h"

#include "MosaroSprite.h"
#include "gamelayer/GameLayer.h"

void GameLayerAI::aiUseProp(MosaroSprite* piece) {
    if (!piece || !piece->isPropType()) return;
    m_layer->firePropPiece(piece, false);
}
