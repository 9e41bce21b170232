// The one window, Form1, with its parts in their declared order.
//
// The parts (places, sizes, pictures) are built in state/form.cpp. The event handlers
// are the shell's: it defines them and binds them when the form is constructed
// (shell/start_up.cpp), and they call into everything below.
#pragma once

#include "platform/core/toolkit/toolkit.h"

class TForm1 : public TForm {
 public:
  // Builds the parts, then binds the handlers to their events.
  TForm1();

  TImage* Image1;   // the back buffer, shown at (3, 3)
  TImage* Image2;   // title bar
  TTimer* Timer1;   // 24 ms
  TImage* Image3;   // options button lit
  TImage* Image6;   // hide and close buttons lit
  TImage* Image8;   // digits
  TImage* Image9;   // board tiles
  TImage* Image7;   // hero
  TImage* Image10;  // ghosts
  TImage* Image11;  // score labels
  TImage* Image12;  // background tile
  TImage* Image14;  // menu panel
  TImage* Image15;  // glow
  TEdit* Edit1;     // hidden name-entry field

  // The event handlers.
  void FormCreate();
  void FormPaint();
  void FormClose();
  void Timer1Timer();
  void Image2MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void Image2MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void FormMouseWheel(int notches);
  void FormKeyDown(int vk);
  void Edit1Change();

 private:
  // The parts in their declared order, and the window icon.
  void BuildControls();
};

extern TForm1* Form1;

// The canvases the drawing uses, by what they hold. The pictures are only ever sources
// of copies; the back buffer is where every screen is composed before it is shown.
inline HDC BackBuffer() { return &Form1->Image1->Canvas; }
inline HDC FormCanvas() { return Form1->Canvas(); }
inline HDC TitleBar() { return &Form1->Image2->Canvas; }
inline HDC OptionsButtonLit() { return &Form1->Image3->Canvas; }
inline HDC WindowButtonsLit() { return &Form1->Image6->Canvas; }
inline HDC DigitStrip() { return &Form1->Image8->Canvas; }
inline HDC TileSheet() { return &Form1->Image9->Canvas; }
inline HDC HeroStrip() { return &Form1->Image7->Canvas; }
inline HDC GhostStrip() { return &Form1->Image10->Canvas; }
inline HDC ScoreLabelStrip() { return &Form1->Image11->Canvas; }
inline HDC BackgroundTile() { return &Form1->Image12->Canvas; }
inline HDC MenuPanel() { return &Form1->Image14->Canvas; }
inline HDC StudGlow() { return &Form1->Image15->Canvas; }

// The back buffer as a part of the window: its place and size there, and its pixels.
inline TImage* BackBufferImage() { return Form1->Image1; }
// The pixels behind one of the canvases above, for comparing a copy with its source.
inline const TSurface& PictureOf(HDC canvas) { return *canvas->Surface; }
