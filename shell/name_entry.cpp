// Naming a new entry: every change of the hidden field goes into the entry being edited.
//
// The field holds Windows-1252 text of at most 10 characters; the toolkit refuses a
// typed character the code page cannot hold.
#include "highscores/screen.h"
#include "state/form.h"
#include "state/high_scores.h"

// Runs on every change of Edit1's text, typed or set by the program.
void TForm1::Edit1Change() {
  for (int i = 1; i <= kHighScorePlaces; ++i)
    if (HighScores[i].Editing) HighScores[i].Name.Assign(Edit1->Text());  // first 10 characters
  // Redrawn whether or not an entry changed, also over a menu opened meanwhile.
  ShowHighScores();
}
