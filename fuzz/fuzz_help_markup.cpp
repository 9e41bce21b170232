// Fuzzes the help text's markup: measuring, parsing and drawing arbitrary lines, and
// scrolling a page made of them.
//
// The input is a help text, one line per "\n" (so a single line is the simplest input).
// It is loaded the way the program loads its text resources, and then:
//  - every line's height is what MeasureHelpLine says, and MeasureHelpLine and the
//    segments RunHelpMarkup hands out agree with a plain second reading of the grammar
//    kept here (text mode, format mode, codes ended by their commas);
//  - every text state the codes leave is one the drawing can take (colour 1..6, sizes
//    and weights of at most three digits);
//  - every line is drawn into a page canvas with the state carried from line to line;
//  - the page is scrolled by line and by page on the booted program: the top line stays
//    on the text and the render finishes (Busy false, the page showing).
// AddressSanitizer and UndefinedBehaviorSanitizer watch all of it for out-of-bounds
// access, and libFuzzer's timeout for a hang.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "help/help_page.h"
#include "help/help_text.h"
#include "platform/headless/headless.h"
#include "platform/toolkit.h"
#include "shell/form.h"
#include "shell/game_state.h"

namespace {

[[noreturn]] void Fail(const char* what, int line = 0) {
  std::fprintf(stderr, "fuzz_help_markup: %s (line %d)\n", what, line);
  std::abort();
}

// The input's lines as text resources 1, 2, ...; "|ENDE|" after the last one.
struct TLineSource {
  std::vector<std::string_view> Lines;
  int operator()(unsigned id, char* buffer, int size) const {
    const std::string_view text = id >= 1 && id <= Lines.size() ? Lines[id - 1] : "|ENDE|";
    const int n = int(std::min(text.size(), size_t(size - 1)));
    std::memcpy(buffer, text.data(), size_t(n));
    buffer[n] = '\0';
    return n;
  }
};

// A second reading of the grammar: the segments that are drawn and the line height.
struct TReading {
  std::vector<std::string_view> Segments;
  int Height = 0;
};

int ThreeDigitArgument(std::string_view code) {
  std::string_view digits = code.substr(1, 3);
  if (digits.empty()) return -1;
  int v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

TReading Read(std::string_view line) {
  TReading r;
  bool format = false;
  std::string pendingCode;
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (!format) {
      if (c == '|') {
        if (i > start) r.Segments.push_back(line.substr(start, i - start));
        format = true;
        pendingCode.clear();
      }
    } else if (c == ',') {
      if (!pendingCode.empty() && pendingCode[0] == 'H')
        r.Height = std::max(r.Height, ThreeDigitArgument(pendingCode));
      pendingCode.clear();
    } else if (c == '|') {
      format = false;
      start = i + 1;
    } else {
      pendingCode += c;
    }
  }
  return r;
}

void ExpectDrawableState(const THelpFont& f, int line) {
  if (f.Colour < 1 || f.Colour > 6) Fail("a colour outside the six", line);
  if (f.CharHeight < 0 || f.CharHeight > 999) Fail("a character height out of range", line);
  if (f.CharWidth < 0 || f.CharWidth > 999) Fail("a character width out of range", line);
  if (f.Weight < 0 || f.Weight > 999) Fail("a weight out of range", line);
  if (f.StrikeOut) Fail("strikeout switched on", line);
}

void CheckLine(std::string_view text, int line) {
  const TReading expected = Read(text);
  if (MeasureHelpLine(text) != std::min(expected.Height, 255)) Fail("the line height differs", line);

  THelpFont font;
  std::vector<std::string_view> segments;
  RunHelpMarkup(text, font, [&](std::string_view s, const THelpFont& f) {
    if (s.empty()) Fail("an empty segment is drawn", line);
    if (s.data() < text.data() || s.data() + s.size() > text.data() + text.size())
      Fail("a segment lies outside its line", line);
    ExpectDrawableState(f, line);
    segments.push_back(s);
  });
  ExpectDrawableState(font, line);
  if (segments.size() != expected.Segments.size() ||
      !std::equal(segments.begin(), segments.end(), expected.Segments.begin()))
    Fail("the segments differ", line);
}

void Boot() {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string folder = std::string(base) + "/mrwuzzel-fuzz-XXXXXX";
  if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) Fail("cannot make a scratch folder");
  static std::string keep = folder;
  std::atexit([] {
    unlink((keep + "/HIGHSCORE.DAT").c_str());
    rmdir(keep.c_str());
  });
  ResetProgramState();
  Application.Initialize(std::make_unique<THeadlessBackend>());
  Application.CreateForm(Form1);
  Application.ProcessMessages();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Boot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TLineSource source;
  for (size_t start = 0; start <= input.size() && source.Lines.size() < 400;) {
    size_t end = std::min(input.find('\n', start), input.size());
    source.Lines.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  for (size_t i = 0; i < source.Lines.size(); ++i) CheckLine(source.Lines[i], int(i + 1));

  LoadHelpTextFrom(std::ref(source));
  if (HelpLineCount > kHelpCapacity) Fail("more lines than the table holds");
  for (int i = 1; i <= HelpLineCount; ++i) {
    const THelpLine& l = HelpLines[i];
    if (l.Text.Length > 119) Fail("a line longer than the load buffer", i);
    if (l.Height != MeasureHelpLine(l.Text.View())) Fail("a stored height differs", i);
  }

  // Every line into a page, as a render draws them, the state carried down the page.
  TSurface surface(630, 420);
  TCanvas page(&surface);
  SetBkMode(&page, TRANSPARENT);
  SetTextAlign(&page, TA_LEFT | TA_BASELINE);
  HelpFont = {};
  int y = 30;
  for (int i = 1; i <= HelpLineCount; ++i) {
    DrawHelpLine(&page, uint16_t(i), y);
    ExpectDrawableState(HelpFont, i);
    y = (y + HelpLines[i].Height) % 420;
  }

  // Scrolling a page of these lines on the program: the top line stays on the text.
  Game.HelpTopLine = 1;
  const int last = std::max<int>(HelpLineCount, 1);
  for (THelpCommand c : {hcPageDown, hcLineDown, hcPageDown, hcPageUp, hcLineUp}) {
    ScrollHelp(c);
    if (Game.HelpTopLine < 1 || Game.HelpTopLine > last) Fail("the top line left the text", Game.HelpTopLine);
    if (Game.Busy || !Game.HelpShowing) Fail("the render did not finish");
  }
  return 0;
}
