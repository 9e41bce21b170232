// Writes TGameState, Player, Ghosts, ScorePopups, Board, the high-score table, the help
// position and the window as one JSON object.
#include "shell/sim/state_json.h"

#include <sstream>

#include "game/ghosts.h"
#include "game/hero.h"
#include "game/round_setup.h"
#include "highscores/table.h"
#include "platform/core/system/cp1252.h"
#include "platform/backends/headless/headless.h"
#include "state/board.h"
#include "state/figures.h"
#include "state/form.h"
#include "state/game_state.h"

namespace {
// Builds the JSON text front to back in one stream. It keeps no stack of open brackets, so the
// caller must pair each Open with a Close of the matching kind; a mismatch goes out as it is.
class TJson {
 public:
  // The comma and the name belong to the enclosing level, so Key runs before the flag is set again
  // for the new, still empty level.
  void Open(const char* name = nullptr, char bracket = '{') {
    Key(name);
    FOut << bracket;
    FFirst = true;
  }
  // Whatever was inside, the closed object or array is itself an element of the level around it,
  // so what follows there needs a comma. That is why one flag serves every depth.
  void Close(char bracket = '}') {
    FOut << bracket;
    FFirst = false;
  }
  template <class T>
  void Field(const char* name, T value) {
    Key(name);
    // bool is taken first, as the unary plus below would turn it into 0 or 1. That plus promotes
    // 8-bit values to int; without it a uint8_t of 65 would be written as the letter A.
    if constexpr (std::is_same_v<T, bool>)
      FOut << (value ? "true" : "false");
    else
      FOut << +value;
  }
  void Text(const char* name, std::string_view cp1252) {
    Key(name);
    FOut << '"';
    for (char c : Utf8FromCp1252(cp1252)) {
      if (c == '"' || c == '\\')
        FOut << '\\' << c;
      else if (uint8_t(c) < 0x20)
        FOut << "\\u00"
             << "0123456789abcdef"[(c >> 4) & 15] << "0123456789abcdef"[c & 15];
      else
        FOut << c;
    }
    FOut << '"';
  }
  std::string Str() const { return FOut.str(); }

 private:
  std::ostringstream FOut;
  bool FFirst = true;
  // Elements of an array come with a null name and get only the comma.
  void Key(const char* name) {
    if (!FFirst) FOut << ',';
    FFirst = false;
    if (name) FOut << '"' << name << "\":";
  }
};
}  // namespace

// Reads the program's globals and Form1 with its Edit1, so the form must exist by then.
std::string GameStateJson(THeadlessBackend& backend) {
  TJson j;
  j.Open();
  // The backend's clock, not the script's: a scripted run starts at 3600000, so a dump asked for
  // at 500 is due at 3600500.
  j.Field("Time", backend.Now());
  j.Open("Game");
  const TGameState& g = Game;
  j.Field("Level", g.Level);
  j.Field("Lives", g.Lives);
  j.Field("Score", g.Score);
  j.Field("SpeedBase", g.SpeedBase);
  j.Field("Difficulty", g.Difficulty);
  j.Field("TimeLeft", g.TimeLeft);
  j.Field("PillsLeft", g.PillsLeft);
  j.Field("PowerMode", g.PowerMode);
  j.Field("PowerStart", g.PowerStart);
  j.Field("GhostsEaten", g.GhostsEaten);
  j.Field("AnimPhase", g.AnimPhase);
  j.Field("Running", g.Running);
  j.Field("CanContinue", g.CanContinue);
  j.Field("Busy", g.Busy);
  j.Field("Hidden", g.Hidden);
  j.Field("SoundOn", g.SoundOn);
  j.Field("MenuPage", uint8_t(g.MenuPage));
  j.Field("HelpShowing", g.HelpShowing);
  j.Field("HelpTopLine", g.HelpTopLine);
  j.Field("HelpScrollHeld", g.HelpScrollHeld);
  j.Open("MenuMarks", '[');
  // Counted from 1 here but from 0 in the JSON: element 0 is MenuMarks[1]. Ghosts, ScorePopups and
  // HighScores shift the same way.
  for (int k = 1; k <= 8; ++k) j.Field(nullptr, g.MenuMarks[k]);
  j.Close(']');
  j.Field("HoverItem", g.HoverItem);
  j.Field("LastHoverItem", g.LastHoverItem);
  j.Field("LastSecond", g.LastSecond);
  j.Field("LastAnimStep", g.LastAnimStep);
  j.Field("LastGameStep", g.LastGameStep);
  j.Field("Dragging", g.Dragging);
  j.Field("DragCursorX", g.DragCursorX);
  j.Field("DragCursorY", g.DragCursorY);
  j.Field("DragLeft", g.DragLeft);
  j.Field("DragTop", g.DragTop);
  j.Close();

  j.Open("Player");
  j.Field("Col", Player.Col);
  j.Field("Row", Player.Row);
  j.Field("DirX", Player.DirX);
  j.Field("DirY", Player.DirY);
  j.Field("OffsetX", Player.OffsetX);
  j.Field("OffsetY", Player.OffsetY);
  j.Field("SpeedBonus", Player.SpeedBonus);
  j.Field("Facing", Player.Facing);
  j.Field("Caught", Player.Caught);
  j.Close();

  j.Open("Ghosts", '[');
  for (int i = 1; i <= 6; ++i) {
    const TGhost& h = Ghosts[i];
    j.Open();
    j.Field("DirX", h.DirX);
    j.Field("DirY", h.DirY);
    j.Field("OffsetX", h.OffsetX);
    j.Field("OffsetY", h.OffsetY);
    j.Field("Col", h.Col);
    j.Field("Row", h.Row);
    j.Field("Colour", h.Colour);
    j.Field("Eaten", h.Eaten);
    j.Close();
  }
  j.Close(']');

  j.Open("ScorePopups", '[');
  for (int i = 1; i <= 6; ++i) {
    const TScorePopup& s = ScorePopups[i];
    j.Open();
    j.Field("X", s.X);
    j.Field("Y", s.Y);
    j.Field("Timer", s.Timer);
    j.Field("Label", s.Label);
    j.Close();
  }
  j.Close(']');

  j.Open("Board", '[');
  for (int r = 0; r < kMapRows; ++r) {
    std::string row;
    for (int c = 0; c < kMapCols; ++c) {
      TCellState s = Board[r * kMapCols + c];
      // One character per cell, so a row's string is kMapCols long; any state other than the three
      // named shows as '#'.
      row += s == csEmpty ? ' ' : s == csPill ? '.' : s == csPowerPill ? 'o' : '#';
    }
    j.Text(nullptr, row);
  }
  j.Close(']');

  j.Open("HighScores", '[');
  for (int i = 1; i <= 10; ++i) {
    const THighScoreEntry& e = HighScores[i];
    j.Open();
    j.Text("Name", e.Name.View());
    j.Field("Score", e.Score);
    j.Field("Mode", e.Mode);
    j.Field("Editing", e.Editing);
    j.Close();
  }
  j.Close(']');

  j.Open("Edit1");
  j.Field("Enabled", Form1->Edit1->Enabled());
  j.Field("Focused", Form1->Edit1->Focused());
  j.Text("Text", Form1->Edit1->Text());
  j.Close();

  j.Open("Window");
  j.Field("Left", Form1->Left());
  j.Field("Top", Form1->Top());
  j.Field("Width", Form1->Width());
  j.Field("Height", Form1->Height());
  j.Field("Minimized", Form1->WindowState() == wsMinimized);
  j.Field("Visible", backend.Mapped());
  // Asked of the headless backend itself: a dump must not ask the program's backend,
  // which may be recording or replaying every question.
  j.Field("Focused", Form1->ActiveEdit == nullptr && backend.HasFocus());
  j.Close();
  j.Close();
  return j.Str() + "\n";
}
