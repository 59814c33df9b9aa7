/*
 * Draws the refresh interval shared by all spawn cells, which is 1 until then.
 */
#include "gamelayer/ZergPosParam.h"

#include "utils/GameUtil.h"

int ZERGPOSPARAM::MAXREFRESHTIMES = 1;

void ZERGPOSPARAM::chooseRefreshTimes() { MAXREFRESHTIMES = GameUtil::randomNumber(1, 3); }
