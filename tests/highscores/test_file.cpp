// The high-score file: the default table, the record format with its running name
// counter, and files that are too short, too long or damaged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "highscores/table.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/highscores/highscore_support.h"
#include "tests/support/program.h"

using namespace highscore_test;

namespace {
TBootOptions WithFile(std::string bytes) {
  TBootOptions o;
  o.BeforeStart = [bytes] { WriteBytes(bytes); };
  return o;
}

}  // namespace

using HighScoreFile = HighScoreTest;

TEST_F(HighScoreFile, NoFileGivesTheDefaultTableWrittenAtOnce) {
  TProgram p;
  EXPECT_TRUE(TableIs(DefaultRows()));
  EXPECT_TRUE(p.Backend().Errors.empty()) << Joined(p.Backend().Errors);
  const std::string f = ReadBytes();
  ASSERT_EQ(f.size(), 200u);
  EXPECT_EQ(Byte(f, 0), 5);
  EXPECT_EQ(f.substr(12, 4), std::string("\xE8\x03\x00\x00", 4));
  EXPECT_EQ(Byte(f, 16), 1);
  EXPECT_EQ(ScoreAt(f, 10), 100u);
  // "Zappo" shifted by S + 1 .. S + 5; the second name goes on with S + 6.
  const uint8_t s = NameShiftStart;
  EXPECT_EQ(Byte(f, 1), uint8_t('Z' + s + 1));
  EXPECT_EQ(Byte(f, 5), uint8_t('o' + s + 5));
  EXPECT_EQ(Byte(f, 21), uint8_t('M' + s + 6));
  EXPECT_EQ(f, EncodeFile(DefaultRows()));
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{kFile});
}

TEST_F(HighScoreFile, WrittenAndReadBackGivesTheSameTable) {
  TProgram p;
  // Names of every length 0..10 over several tables, together holding every byte value.
  int next = 0;
  for (int round = 0; round < 6; ++round) {
    std::vector<TRow> rows;
    for (int i = 0; i < 10; ++i) {
      const int length = (i + round) % 11;
      std::string name;
      for (int k = 0; k < length; ++k) name += char(uint8_t(next++ * 7));
      const uint32_t scores[] = {0, 1, 255, 256, 65535, 65536, 0x12345678, 0xFFFFFFFF, 1000, 7};
      rows.push_back({name, scores[i] + uint32_t(round), uint8_t(i * 29 + round)});
    }
    for (int i = 1; i <= 10; ++i) {
      HighScores[i].Name.Assign(rows[size_t(i - 1)].Name);
      HighScores[i].Score = rows[size_t(i - 1)].Score;
      HighScores[i].Mode = rows[size_t(i - 1)].Mode;
    }
    SaveHighScores();
    EXPECT_EQ(ReadBytes(), EncodeFile(rows)) << "round " << round;
    for (THighScoreEntry& e : HighScores) e = {};
    // Difficulties outside 1..4 come back as they are, and are reported as entries no
    // game writes.
    bool foreign = false;
    for (const TRow& r : rows) foreign = foreign || r.Mode < 1 || r.Mode > 4;
    bool reported = false;
    try {
      LoadHighScores();
    } catch (const EInOutError& e) {
      reported = std::string(e.what()).find("not one the game writes") != std::string::npos;
    }
    EXPECT_EQ(reported, foreign) << "round " << round;
    EXPECT_TRUE(TableIs(rows)) << "round " << round;
  }
  EXPECT_GE(next, 256);
}

TEST_F(HighScoreFile, TheCounterRunsOverTheWholeFile) {
  TProgram p;
  const uint8_t s = NameShiftStart;
  HighScores[1].Name.Assign("");
  HighScores[2].Name.Assign("Otto");
  HighScores[3].Name.Assign("Otto");
  SaveHighScores();
  const std::string f = ReadBytes();
  // An empty first name moves the counter not at all.
  EXPECT_EQ(Byte(f, 0), 0);
  EXPECT_EQ(Byte(f, 21), uint8_t('O' + s + 1));
  // The same name in two records gives different bytes.
  EXPECT_EQ(Byte(f, 40), 4);
  EXPECT_NE(f.substr(21, 4), f.substr(41, 4));
  EXPECT_EQ(Byte(f, 41), uint8_t('O' + s + 5));
}

TEST_F(HighScoreFile, AShortFileLoadsTheEntriesBeforeTheIncompleteRecord) {
  const std::string full = EncodeFile(DefaultRows());
  const struct {
    size_t Size;
    int Entries;
  } cases[] = {{199, 9}, {120, 6}, {20, 1}, {19, 0}, {0, 0}};
  for (const auto& c : cases) {
    const std::string cut = full.substr(0, c.Size);
    TProgram p(WithFile(cut));
    const std::vector<TRow> all = DefaultRows();
    const std::vector<TRow> loaded(all.begin(), all.begin() + c.Entries);
    EXPECT_TRUE(TableIs(loaded)) << c.Size << " bytes";  // the rest as at start-up: empty
    ASSERT_EQ(p.Backend().Errors.size(), 1u) << c.Size << " bytes";
    const std::string& e = p.Backend().Errors[0];
    EXPECT_NE(e.find("HIGHSCORE.DAT"), std::string::npos) << e;
    EXPECT_NE(e.find("the file holds only " + std::to_string(c.Size) +
                     " of the 200 bytes of a high-score table"),
              std::string::npos)
        << e;
    EXPECT_EQ(e.find("I/O error"), std::string::npos) << e;
    EXPECT_NE(e.find(std::to_string(c.Entries) + " of 10 entries were read"), std::string::npos)
        << e;
    EXPECT_EQ(ReadBytes(), cut) << "a short file is not replaced by the defaults";
    EXPECT_EQ(Game.MenuPage, mpMain) << "start-up went on";
  }
}

TEST_F(HighScoreFile, ALongFileLoadsTenEntriesAndTheNextSaveLeaves200Bytes) {
  std::string longer = EncodeFile(DefaultRows()) + std::string(60, '\x5A');
  TProgram p(WithFile(longer));
  EXPECT_TRUE(TableIs(DefaultRows()));
  EXPECT_TRUE(p.Backend().Errors.empty()) << Joined(p.Backend().Errors);
  EXPECT_EQ(ReadBytes().size(), 260u);
  SaveHighScores();
  EXPECT_EQ(ReadBytes(), EncodeFile(DefaultRows()));
}

TEST_F(HighScoreFile, TheEditingPlaceInTheFileMeansNothing) {
  std::string f = EncodeFile(DefaultRows());
  for (int r = 0; r < 10; ++r) f[size_t(r * 20 + 17)] = char(0x01 + r);
  TProgram p(WithFile(f));
  for (int i = 1; i <= 10; ++i) EXPECT_FALSE(HighScores[i].Editing) << i;
  // Nor does loading clear a flag that is set.
  HighScores[4].Editing = true;
  LoadHighScores();
  EXPECT_TRUE(HighScores[4].Editing);
  EXPECT_TRUE(TableIs(DefaultRows()));
}

TEST_F(HighScoreFile, ALengthAboveTenTakesTheTenNameBytesOfItsRecord) {
  std::vector<TRow> rows = DefaultRows();
  rows[0].Name = "Ottokarlsb";  // ten characters
  rows[0].Score = 0x04030201;
  rows[1].Name = "Bo";
  std::string f = EncodeFile(rows);
  f[0] = char(200);
  TProgram p(WithFile(f));
  EXPECT_EQ(HighScores[1].Name.Length, 10);
  EXPECT_EQ(HighScores[1].Name.View(), "Ottokarlsb");
  EXPECT_EQ(HighScores[1].Score, 0x04030201u);  // no name byte came from the score
  EXPECT_EQ(HighScores[2].Name.View(), "Bo");   // the counter moved by the ten taken
  // No game writes such a length: said once, naming the entry.
  ASSERT_EQ(p.Backend().Errors.size(), 1u) << Joined(p.Backend().Errors);
  EXPECT_NE(p.Backend().Errors[0].find("entry 1 is not one the game writes"), std::string::npos)
      << p.Backend().Errors[0];
}
