#include "gamelayer/GameLayerUseProp.h"

// Hand-off: releases the tank's fish onto the board (built with the fish tanks).
void GameLayerUseProp::useMiniFishTank(MosaroSprite* /*tank*/) {
    (void)m_layer;
}

// Hand-off: the flight of a zeroed bomb and its penalty (built with the bomb pieces).
void GameLayerUseProp::useBombZero(MosaroSprite* /*bomb*/) {}

// Hand-offs: what each special and item does to the board (built with the props). The
// game layer has already marked a tapped special for removal when these run.
void GameLayerUseProp::usePropBomb(int /*row*/, int /*column*/) {}
void GameLayerUseProp::useMedicineBottle(int /*row*/, int /*column*/) {}
void GameLayerUseProp::useAnchorRow(int /*row*/) {}
void GameLayerUseProp::useAnchorCol(int /*column*/) {}
void GameLayerUseProp::useFishhook(int /*row*/, int /*column*/) {}
void GameLayerUseProp::useHat(int /*row*/, int /*column*/) {}
void GameLayerUseProp::useGlobalItem(const std::string& /*key*/, int /*row*/, int /*column*/) {}
