// The help page: rendering with its slide-in, scrolling by line and page.
#pragma once

#include <cstdint>

#include "platform/gdi.h"

enum THelpCommand : uint8_t {
  hcShow = 1,
  hcLineDown = 2,
  hcLineUp = 3,
  hcPageDown = 4,
  hcPageUp = 5,
};

struct THelpColour {
  COLORREF Main, Highlight;
};
extern const THelpColour HelpColours[7];  // 1..6

// Moves HelpTopLine, renders and presents the page. Called by "Anleitung" and GameTick.
void ScrollHelp(THelpCommand command);
void RenderHelpPage(THelpCommand command);
void DrawHelpLine(HDC page, uint16_t line, int y);
uint16_t HelpLinesThatFit(uint16_t start);
