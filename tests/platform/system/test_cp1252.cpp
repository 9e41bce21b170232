// Windows-1252 and UTF-8: the conversions every backend's messages go through.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/system/cp1252.h"

namespace {

TEST(Cp1252, UnicodeBothWays) {
  EXPECT_EQ(UnicodeFromCp1252(0x41), U'A');
  EXPECT_EQ(UnicodeFromCp1252(0x80), U'\u20AC');  // the euro sign
  EXPECT_EQ(UnicodeFromCp1252(0x81), 0u);         // undefined
  EXPECT_EQ(UnicodeFromCp1252(0xFC), U'\u00FC');
  EXPECT_EQ(Cp1252FromUnicode(U'\u20AC'), 0x80);
  EXPECT_EQ(Cp1252FromUnicode(U'\u00FC'), 0xFC);
  EXPECT_EQ(Cp1252FromUnicode(U'\u4E00'), -1);
  std::string out;
  EXPECT_TRUE(Cp1252FromUtf8("M\xC3\xBChle \xE2\x82\xAC", out));
  EXPECT_EQ(out, "M\xFChle \x80");
  EXPECT_EQ(Utf8FromCp1252(out), "M\xC3\xBChle \xE2\x82\xAC");
}

// A message is shown as UTF-8: one that is UTF-8 already stays as it is, anything else is
// the game's own Windows-1252 text.
TEST(Cp1252, MessagesBecomeUtf8) {
  struct TCase {
    std::string In;
    bool Utf8;
    std::string Shown;
  };
  const TCase cases[] = {
      {"", true, ""},
      {"plain", true, "plain"},
      {"M\xC3\xBChle", true, "M\xC3\xBChle"},  // a two-byte character
      {"\xE2\x82\xAC \xF0\x9F\x99\x82", true, "\xE2\x82\xAC \xF0\x9F\x99\x82"},  // three and four
      {"M\xFChle", false, "M\xC3\xBChle"},                                       // 1252 text
      {"end \xC3", false, "end \xC3\x83"},            // a character cut off
      {"\xE2\x82-", false, "\xC3\xA2\xE2\x80\x9A-"},  // a bad continuation
      {"\xF8\x88\x80\x80\x80", false, "\xC3\xB8\xCB\x86\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.In);
    EXPECT_EQ(IsValidUtf8(c.In), c.Utf8);
    EXPECT_EQ(Utf8FromMessage(c.In), c.Shown);
  }
}

}  // namespace
