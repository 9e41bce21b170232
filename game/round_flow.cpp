// Placeholder until this subsystem lands: every call does nothing.
#include "game/round_flow.h"
const TRoundEndText RoundEndTexts[5] = {};
bool CheckRoundEnd() { return false; }
void EndRound(TRoundEndKind) {}
void NewGame() {}
void ContinueGame() {}
