#include "gamelayer/GameLayerUseProp.h"

// Hand-off: releases the tank's fish onto the board (built with the fish tanks).
void GameLayerUseProp::useMiniFishTank(MosaroSprite* /*tank*/) { (void)m_layer; }

// Hand-off: the flight of a zeroed bomb and its penalty (built with the bomb pieces).
void GameLayerUseProp::useBombZero(MosaroSprite* /*bomb*/) {}
