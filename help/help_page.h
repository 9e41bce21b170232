// The help page: rendering with its slide-in, scrolling by line and page.
#pragma once

#include <cstdint>

#include "help/help_text.h"
#include "platform/core/draw/gdi.h"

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
extern const THelpColour HelpColours[kHelpColours + 1];  // 1..6

// The text state of the render in progress: set to its defaults when a render starts and
// carried from line to line, so a line without codes looks like the end of the one above.
extern THelpFont HelpFont;

// Moves HelpTopLine, renders the page and presents the play area. Called by "Anleitung"
// with hcShow and by GameTick on every tick a scroll key or mouse zone is held.
void ScrollHelp(THelpCommand command);
// Moves HelpTopLine by lines line steps (down when positive), each stopping where
// hcLineDown or hcLineUp would, then renders and presents the page once. For the wheel.
void ScrollHelpLines(int lines);
// Builds the page from HelpTopLine down, ORs it onto the freshly painted background and
// copies it to the window; hcShow slides it in from the right first, pumping the event
// loop between frames. Busy is set throughout; HelpShowing is set at the end.
void RenderHelpPage(THelpCommand command);
// Draws one line with its baseline at y on the page (whose alignment is baseline) from
// x = 10, segment by segment, each in a font of its own. Called by RenderHelpPage.
void DrawHelpLine(HDC page, uint16_t line, int y);
// How many lines after start still fit when start's baseline is 30: heights from start on
// that add up to 340 at most; the last line is never counted. Used by ScrollHelp.
uint16_t HelpLinesThatFit(uint16_t start);
