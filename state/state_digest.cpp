// FNV-1a over the state's fields, each at its width, little-endian.
#include "state/state_digest.h"

#include <string_view>

#include "state/board.h"
#include "state/figures.h"
#include "state/game_state.h"
#include "state/high_scores.h"

namespace {
// Folds the state into one 32-bit number by feeding it byte by byte through a running hash.
// GameStateDigest passes the fields to Add, which splits them into bytes for Byte. The order of
// the calls is part of the result, so moving, adding or widening a field changes the digest.
class TDigest {
 public:
  template <class T>
  void Add(T v) {
    const uint64_t bits = uint64_t(v);
    // Shifting makes the byte order independent of the processor. An int16_t of -2 is
    // sign-extended, then cut to FE, FF.
    for (size_t i = 0; i < sizeof(T); ++i) Byte(uint8_t(bits >> (8 * i)));
  }
  // The xor must precede the multiplication, which wraps modulo 2^32.
  void Byte(uint8_t b) { FHash = (FHash ^ b) * 16777619u; }
  uint32_t Value() const { return FHash; }

 private:
  uint32_t FHash = 2166136261u;
};
}  // namespace

uint32_t GameStateDigest() {
  TDigest d;
  const TGameState& g = Game;
  d.Add(g.Level), d.Add(g.Lives), d.Add(g.Score), d.Add(g.SpeedBase), d.Add(g.Difficulty);
  d.Add(g.TimeLeft), d.Add(g.PillsLeft), d.Add(g.PowerMode), d.Add(g.PowerStart);
  d.Add(g.GhostsEaten), d.Add(g.AnimPhase);
  d.Add(g.Running), d.Add(g.CanContinue), d.Add(g.Busy), d.Add(g.Hidden), d.Add(g.SoundOn);
  d.Add(uint8_t(g.MenuPage));
  d.Add(g.HelpShowing), d.Add(g.HelpTopLine), d.Add(g.HelpScrollHeld);
  for (bool m : g.MenuMarks) d.Add(m);
  d.Add(g.HoverItem), d.Add(g.LastHoverItem);
  // Clock values count too, so equal play at different clock readings gives different digests.
  d.Add(g.LastSecond), d.Add(g.LastAnimStep), d.Add(g.LastGameStep);
  d.Add(g.Dragging), d.Add(g.DragCursorX), d.Add(g.DragCursorY), d.Add(g.DragLeft);
  d.Add(g.DragTop);

  const TPlayer& p = Player;
  d.Add(p.Col), d.Add(p.Row), d.Add(p.DirX), d.Add(p.DirY), d.Add(p.OffsetX), d.Add(p.OffsetY);
  d.Add(p.SpeedBonus), d.Add(p.Facing), d.Add(p.Caught);
  for (int i = 1; i <= kGhostSlots; ++i) {
    const TGhost& h = Ghosts[i];
    d.Add(h.DirX), d.Add(h.DirY), d.Add(h.OffsetX), d.Add(h.OffsetY), d.Add(h.Col), d.Add(h.Row);
    d.Add(h.Colour), d.Add(h.Eaten);
  }
  for (int i = 1; i <= kScoreLabelSlots; ++i) {
    const TScorePopup& s = ScorePopups[i];
    d.Add(s.X), d.Add(s.Y), d.Add(s.Timer), d.Add(s.Label);
  }
  for (int c = 0; c < kMapCells; ++c) d.Add(uint8_t(Board[c]));
  for (int i = 1; i <= kHighScorePlaces; ++i) {
    const THighScoreEntry& e = HighScores[i];
    const std::string_view name = e.Name.View();
    // The length goes first so that characters cannot be confused with the fields that follow.
    d.Add(uint8_t(name.size()));
    for (char c : name) d.Byte(uint8_t(c));
    d.Add(e.Score), d.Add(e.Mode), d.Add(e.Editing);
  }
  return d.Value();
}
