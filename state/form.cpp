// The window and its parts as the form declares them: places, sizes, pictures, the icon.
#include "state/form.h"

#include <string>

#include "platform/core/system/resources.h"

TForm1* Form1 = nullptr;

namespace {
// The pictures lie beyond the right edge of the 642-pixel client area (the title bar is
// simply invisible): they are only ever sources of copies.
constexpr int kOffscreenX = 700;

TImage* AddPicture(TForm1* form, const char* name, const char* resource, int top, int w, int h) {
  TImage* img = form->AddImage(name);
  img->Left = kOffscreenX;
  img->Top = top;
  img->Width = w;
  img->Height = h;
  img->PictureData = FindResource("PNG", resource);
  return img;
}
}  // namespace

void TForm1::BuildControls() {
  Caption = "mr. Wuzzel";
  FontName = "MS Sans Serif";
  FontHeight = -14;
  SetBounds(260, 152, 642, 460);

  Image1 = AddImage("Image1");
  Image1->Left = 3;
  Image1->Top = 3;
  Image1->Width = 637;
  Image1->Height = 455;
  Image1->Bitmap.SetSize(637, 457);
  Image2 = AddPicture(this, "Image2", "title_bar", 0, 640, 60);
  Image2->Left = 0;
  Image2->Visible = false;
  Timer1 = AddTimer("Timer1");
  Timer1->Interval = 24;
  Image3 = AddPicture(this, "Image3", "options_lit", 0, 75, 33);
  Image6 = AddPicture(this, "Image6", "buttons_lit", 40, 66, 33);
  Image8 = AddPicture(this, "Image8", "digits", 80, 99, 17);
  Image9 = AddPicture(this, "Image9", "tiles", 100, 400, 100);
  Image7 = AddPicture(this, "Image7", "hero", 200, 175, 20);
  Image10 = AddPicture(this, "Image10", "ghosts", 220, 209, 22);
  Image11 = AddPicture(this, "Image11", "score_labels", 250, 222, 29);
  Image12 = AddPicture(this, "Image12", "background", 280, 64, 64);
  Image14 = AddPicture(this, "Image14", "menu_panel", 350, 300, 300);
  Image15 = AddPicture(this, "Image15", "glow", 650, 44, 43);
  Edit1 = AddEdit("Edit1");
  Edit1->Left = 662;
  Edit1->Top = 256;
  Edit1->Width = 37;
  Edit1->Height = 24;
  Edit1->MaxLength = 10;

  // The window icon: the hero's face, facing right with the mouth open.
  std::span<const uint8_t> hero = FindResource("PNG", "hero");
  if (!hero.empty()) {
    TImage probe("icon");
    probe.PictureData = hero;
    try {
      probe.DecodePicture();
      Icon.SetSize(20, 20);
      TCanvas dst(&Icon);
      BitBlt(&dst, 0, 0, 20, 20, &probe.Canvas, 154, 0, SRCCOPY);
    } catch (const std::exception&) {
      // No icon then; PreparePictures reports the broken picture.
    }
  }
  // The same face drawn for each size a desktop shows (the menu's icons), where the
  // build embedded them; a picture that cannot be read leaves the window with the rest.
  for (const char* size : {"16", "32", "48", "64", "128", "256"}) {
    std::span<const uint8_t> data = FindResource("ICON", std::string("mrwuzzel-") + size);
    std::string why;
    if (!data.empty()) AddIconSize(data, why);
  }
}
