// The flow of a game: end-of-round checks, the end-of-round sequence, new and resumed games.
#pragma once

#include <cstdint>

enum TRoundEndKind : uint8_t {
  rkCleared = 1,
  rkCaught = 2,
  rkTimeOut = 3,
  rkGameOver = 4,
};

struct TRoundEndText {
  const char* Title;
  const char* Subtitle;
};
extern const TRoundEndText RoundEndTexts[5];  // 1..4

// The checks at the head of StepPlayer, in their order. True when StepPlayer must end
// at once: the game is over.
bool CheckRoundEnd();
// Banner, shrink, wipe, then the next round; after the last life, play is off for good
// and the caller of the game step shows what follows a game. Called by CheckRoundEnd.
void EndRound(TRoundEndKind kind);
// "neues Spiel" and "weiterspielen".
void NewGame();
void ContinueGame();
