// The one window, Form1, with its parts in their declared order and its event handlers.
//
// The handlers are defined where their work lives: FormCreate and Timer1Timer in
// main_loop.cpp, FormPaint in window.cpp, FormClose in sound.cpp, Image2MouseDown and
// Image2MouseUp in menus/commands.cpp, Edit1Change in highscores/name_entry.cpp.
#pragma once

#include "platform/toolkit.h"

class TForm1 : public TForm {
 public:
  TForm1();

  TImage* Image1;  // the back buffer, shown at (3, 3)
  TImage* Image2;  // title bar
  TTimer* Timer1;  // 24 ms
  TImage* Image3;  // options button lit
  TImage* Image6;  // hide and close buttons lit
  TImage* Image8;  // digits
  TImage* Image9;  // board tiles
  TImage* Image7;  // hero
  TImage* Image10; // ghosts
  TImage* Image11; // score labels
  TImage* Image12; // background tile
  TImage* Image14; // menu panel
  TImage* Image15; // glow
  TEdit* Edit1;    // hidden name-entry field

  void FormCreate();
  void FormPaint();
  void FormClose();
  void Timer1Timer();
  void Image2MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void Image2MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void Edit1Change();
};

extern TForm1* Form1;

// Shorthands for the canvases every drawing Part uses.
inline HDC BackBuffer() { return &Form1->Image1->Canvas; }
inline HDC FormCanvas() { return Form1->Canvas(); }
