// The seven-level logic: state encoding and display, strengths of resistances, the JK
// next-state table, transition classes, the AND/OR reductions and the latch model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state_registry.h"
#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/flip_flops.h"
#include "digital/logic_reductions.h"
#include "digital/node_resolution.h"

namespace qv {
namespace {

int Level(char c) { return std::string("0RF1XZ?").find(c); }

TEST(DigitalStates, DisplayCharacters) {
  struct Case { int state; char shown; };
  const Case cases[] = {{508, 'X'}, {507, '1'}, {504, '0'}, {MakeState(kLevel1, 0), 'Z'},
                        {MakeState(kLevel0, 0), 'Z'}, {MakeState(kLevelRise, 34), 'R'},
                        {MakeState(kLevelFall, 1), 'F'}, {MakeState(kLevelZ, 20), 'Z'}};
  for (const Case& c : cases) EXPECT_EQ(DigitalNodeStateChar(c.state), c.shown) << c.state;
}

TEST(DigitalStates, LevelTables) {
  EXPECT_EQ(StateLevelTable['0'], 0);
  EXPECT_EQ(StateLevelTable['R'], 1);
  EXPECT_EQ(StateLevelTable['F'], 2);
  EXPECT_EQ(StateLevelTable['1'], 3);
  EXPECT_EQ(StateLevelTable['X'], 4);
  EXPECT_EQ(StateLevelTable['?'], 5);
  EXPECT_EQ(StateLevelTable['Z'], 0xFF);
  EXPECT_EQ(StateLevelTable['A'], 0xFF);
  const char* complements = "1FR0XXX";
  for (int level = 0; level < 7; ++level) EXPECT_EQ(InvertedLevelTable[level], Level(complements[level])) << level;
  EXPECT_EQ(BitWeightTable[30], 1 << 30);
  EXPECT_EQ(FinalLevelOfState(kLevelRise), kLevel1);
  EXPECT_EQ(FinalLevelOfState(kLevelFall), kLevel0);
  EXPECT_EQ(FinalLevelOfState(kLevelX), kLevelX);
}

TEST(DigitalStates, StrengthOfResistance) {
  struct Case { double ohms; int strength; };
  // Defaults DIGDRVF 2 and DIGDRVZ 20K: 50 ohms gives 34; DIGDRVF itself 61, not 63.
  const Case cases[] = {{50, 34}, {2, 61}, {1, 61}, {20e3, 0}, {1e6, 0}, {200, 27}};
  for (const Case& c : cases) EXPECT_EQ(StrengthOfResistance(c.ohms, 2, 20e3), c.strength) << c.ohms;
}

TEST(FlipFlops, JkNextStateTable) {
  struct Case { int j, q, k, next; };
  const Case cases[] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 1, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 1, 0, 1},
                        {1, 0, 1, 1}, {1, 1, 1, 0},
                        {2, 0, 0, 2},   // J unknown, K 0, Q 0: 0 or 1
                        {2, 1, 1, 0},   // J unknown, K 1, Q 1: 0 either way
                        {0, 2, 0, 2}, {1, 2, 1, 2}, {0, 2, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(JkNextState(c.j, c.q, c.k), c.next) << c.j << c.q << c.k;
}

TEST(FlipFlops, LatchModel) {
  struct Case { char s, g, pre, clr, r, q0, qb0, q, qb; };
  const Case cases[] = {
      {'1', '1', '1', '1', '0', '0', '1', '1', '0'},  // set through the open gate
      {'0', '1', '1', '1', '1', '1', '0', '0', '1'},  // reset
      {'1', '0', '1', '1', '0', '0', '1', '0', '1'},  // gate closed: holds
      {'0', '0', '0', '0', '0', '0', '1', '1', '1'},  // preset and clear together
      {'X', '1', '1', '1', '0', '0', '1', 'X', 'X'},  // unknown data through the gate
  };
  for (const Case& c : cases) {
    int q = 0, qb = 0;
    LatchSettle(Level(c.s), Level(c.g), Level(c.pre), Level(c.clr), Level(c.r), Level(c.q0), Level(c.qb0), q, qb);
    EXPECT_EQ(q, Level(c.q)) << c.s << c.g << c.pre << c.clr << c.r;
    EXPECT_EQ(qb, Level(c.qb)) << c.s << c.g << c.pre << c.clr << c.r;
  }
}

TEST(LogicReductions, TransitionClasses) {
  struct Case { char from, to; int kind; };
  const Case cases[] = {{'1', 'X', 2}, {'0', 'X', 1}, {'R', 'X', 1}, {'1', '1', 4}, {'0', '1', 1},
                        {'0', 'R', 1}, {'1', '0', 2}, {'1', 'Z', 3}, {'0', '?', 3}};
  for (const Case& c : cases) EXPECT_EQ(TransitionClass(Level(c.from), Level(c.to)), c.kind) << c.from << c.to;
}

// A store holding only nodes 1..n at the given states and a pin list 1..n (a negative
// entry for a complemented input).
class Reductions : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
  // inputs: a level character each, lower case for an input without strength; a leading
  // '~' complements the entry.
  void Inputs(const std::vector<std::string>& inputs) {
    DigitalStore& d = Digital();
    d.nodeCount = static_cast<int>(inputs.size());
    d.states.assign(inputs.size() + 2, kStateXStrong);
    d.pinList.assign(inputs.size() + 2, 0);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      std::string text = inputs[i];
      const bool complemented = text[0] == '~';
      if (complemented) text.erase(0, 1);
      const char c = text[0];
      const bool weak = c == 'z' || c == 'x' || (c >= 'a' && c <= 'z');
      d.states[i + 1] = static_cast<std::int16_t>(MakeState(Level(static_cast<char>(std::toupper(c))), weak ? 0 : 34));
      d.pinList[i + 1] = complemented ? -static_cast<int>(i + 1) : static_cast<int>(i + 1);
    }
  }
  int Last() const { return Digital().nodeCount; }
};

TEST_F(Reductions, AndOrTables) {
  struct Case { std::vector<std::string> in; char andLevel, nandLevel, orLevel, pldAnd; };
  const Case cases[] = {
      {{"1", "X", "0"}, '0', '1', '1', '0'},  // a '0' anywhere wins over 'X'
      {{"1", "X"}, 'X', 'X', '1', 'X'},
      {{"R", "F"}, 'R', 'F', 'F', 'F'},       // the first edge in input order; PLD AND gives F
      {{"F", "R"}, 'F', 'R', 'F', 'F'},
      {{"X", "1"}, 'X', 'X', '1', 'X'},
      {{"1", "z"}, 'X', 'X', '1', 'X'},       // an undriven input counts as X
      {{"0", "z"}, '0', '1', 'X', '0'},
      {{"1", "1", "1"}, '1', '0', '1', '1'},
      {{"Z"}, 'X', 'X', 'X', 'X'},            // 'Z' counts as X
      {{"0", "?"}, '0', '1', '?', '0'},       // a later '?' replaces nothing in AND, raises OR
  };
  for (const Case& c : cases) {
    Inputs(c.in);
    EXPECT_EQ(AndLevels(1, Last(), kAndType), Level(c.andLevel)) << testing::PrintToString(c.in);
    EXPECT_EQ(AndLevels(1, Last(), kNandType), Level(c.nandLevel)) << testing::PrintToString(c.in);
    EXPECT_EQ(OrLevels(1, Last(), kOrType), Level(c.orLevel)) << testing::PrintToString(c.in);
    EXPECT_EQ(PldAndLevels(1, Last(), kPlandType), Level(c.pldAnd)) << testing::PrintToString(c.in);
  }
}

TEST_F(Reductions, ComplementedProgrammableInputs) {
  Inputs({"~1", "1"});
  EXPECT_EQ(InputLevel(Digital().pinList[1]), kLevel0);  // a complemented input at '1' reads '0'
  EXPECT_EQ(PldAndLevels(1, 2, kPlandType), kLevel0);
  EXPECT_EQ(PldOrLevels(1, 2, kPlnorType), kLevel0);
  std::uint8_t levels[2];
  Inputs({"1", "z"});
  InputLevels(1, 2, levels);
  EXPECT_EQ(levels[0], kLevel1);
  EXPECT_EQ(levels[1], kLevelZ);  // no strength reads 'Z' here
}

}  // namespace
}  // namespace qv
