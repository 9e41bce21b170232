// The game state as JSON, with the names the game uses, for scenario dumps.
#pragma once

#include <string>

class THeadlessBackend;

std::string GameStateJson(THeadlessBackend& backend);
