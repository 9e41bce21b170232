// A digest of the game's state: the game record, the figures, the board and the top-ten
// table, field by field at their widths, so that the same state gives the same digest on
// every system and build (padding between fields never counts).
#pragma once

#include <cstdint>

uint32_t GameStateDigest();
