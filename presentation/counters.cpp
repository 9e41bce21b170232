// The lives, score and time boxes of the title bar, drawn with digit pictures.
//
// The title bar lies outside the board area that every game step presents, so a box is
// copied to the window the moment it is drawn.
#include "presentation/counters.h"

#include "state/form.h"

namespace {

// Digit d is the 9 x 17 cell at (10 d, 0) of the digit strip.
constexpr int kDigitPitch = 10, kDigitW = 9, kDigitH = 17;
// A piece of the dark inside of a counter box in the title-bar picture. It is 12 wide
// at a pitch of 10, so each empty cell overlaps the next by 2 pixels.
constexpr int kEmptyX = 194, kEmptyY = 28, kEmptyW = 12, kEmptyH = 17;
// The rectangle shown in the window: 10 per cell wide and 20 high.
constexpr int kShownH = 20;

// The decimal digits of value, most significant first, without leading zeros; 0 is the
// one digit 0. Returns the count.
int DecimalDigits(uint32_t value, uint8_t (&digits)[10]) {
  uint8_t reversed[10];
  int n = 0;
  do {
    reversed[n++] = uint8_t(value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
  return n;
}

}  // namespace

void DrawCounter(uint16_t centreX, uint16_t y, int32_t value, uint8_t cells) {
  HDC bb = BackBuffer();
  // No caller passes a negative value (the lives are unsigned and stop at 0); should one
  // ever come, the box shows 0 rather than digits of a wrapped number.
  uint8_t digits[10];
  const int n = DecimalDigits(value < 0 ? 0u : uint32_t(value), digits);

  const int left = int(centreX) - 5 * int(cells);
  for (int k = 0; k < cells; ++k)
    BitBlt(bb, left + kDigitPitch * k, y, kEmptyW, kEmptyH, TitleBar(), kEmptyX, kEmptyY, SRCCOPY);

  // Centred on the box's centre whatever its length: an even count of digits in an odd
  // box lies half a cell off the cells.
  const int start = int(centreX) - 5 * n;
  for (int i = 0; i < n; ++i)
    BitBlt(bb, start + kDigitPitch * i, y, kDigitW, kDigitH, DigitStrip(), kDigitPitch * digits[i],
           0, SRCCOPY);

  // The back buffer lies at (3, 3) in the window: this puts the box where the buffer shows it.
  BitBlt(FormCanvas(), left + 3, y + 3, kDigitPitch * cells, kShownH, bb, left, y, SRCCOPY);
}
