// Touchstone files: option lines, the table grammar (port layouts, noise blocks, units,
// number formats), hostile text with its messages, and the writer read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/state_registry.h"
#include "tests/support/recording_ui.h"
#include "translate/touchstone_file.h"

namespace qv {
namespace {

// Feeds Touchstone text held in strings to the option-line parser and the table reader, then
// checks the writer's text character by character. The read tests go through one helper that
// gathers status, data, points and message texts in this struct, so they can be examined after the
// message recorder is gone. Each test asserts the status and the sizes it relies on before it
// indexes points or messages. Matrices are held row by row, while version 1 two-port text puts
// element 21 before 12, so several expectations look swapped against their input.
struct TouchstoneRead {
  MessageId result;
  TouchstoneData data;
  std::vector<TouchstonePoint> points;
  std::vector<std::string> messages;
};

// Stands in for opening a file: the port count and a path made from it are set before the read, as
// the reader takes both from the data. With ports 1 the path is t.s1p, the name that
// ExtremeNumbers expects in its messages.
TouchstoneRead ReadTouchstoneText(int ports, const std::string& text) {
  // Must be constructed before the read: it is not passed to the reader, yet the messages raised
  // during the read are collected from it afterwards.
  test::RecordingUi ui;
  TouchstoneRead r;
  r.data.portCount = ports;
  r.data.path = "t.s" + std::to_string(ports) + "p";
  std::istringstream in(text);
  // This is the library's three-argument reader, not recursion. The helper's own name hides it
  // from ordinary lookup, so it is found through the types of its arguments; renaming the helper
  // would be harmless, changing those types might not be.
  r.result = ReadTouchstoneText(in, r.data, r.points);
  for (const MessageRecord& m : ui.messages) r.messages.push_back(m.text);
  return r;
}

// Searches every recorded message for a fragment, so the cases pin only the wording that matters.
// With no messages recorded the answer is false.
bool Mentions(const TouchstoneRead& r, const std::string& part) {
  for (const std::string& m : r.messages)
    if (m.find(part) != std::string::npos) return true;
  return false;
}

TEST(TouchstoneOptions, ItemsInAnyOrderAndDefaults) {
  struct Case {
    const char* line;
    bool ok;
    double unit;
    char kind;
    int format;
    double r;
  };
  // A bare # gives the defaults GHz, S, MA and 50 ohms, and each item present replaces only its
  // own: "# THZ H" changes unit and kind but keeps MA and 50. Case does not matter, and R75 is
  // read like R 75. "5O" ends in a letter O, so it is no number. The zeros in the refused rows are
  // fillers that are not compared.
  const Case cases[] = {
      {"# MHZ S MA R 50", true, 1e6, 'S', kTouchstoneMa, 50},
      {"# S MA R 50 MHZ", true, 1e6, 'S', kTouchstoneMa, 50},
      {"#", true, 1e9, 'S', kTouchstoneMa, 50},
      {"# hz y ri r 75", true, 1, 'Y', kTouchstoneRi, 75},
      {"# KHz Z DB R75", true, 1e3, 'Z', kTouchstoneDb, 75},
      {"# THZ H", true, 1e12, 'H', kTouchstoneMa, 50},
      {"# GHz S RI MHz Y", true, 1e6, 'Y', kTouchstoneRi, 50},  // the last of a kind wins
      {"# MHZS", false, 0, 0, 0, 0},
      {"# GHz X MA", false, 0, 0, 0, 0},
      {"# GHz S MAG", false, 0, 0, 0, 0},
      {"# R", false, 0, 0, 0, 0},
      {"# R 5O", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A new recorder and new data for each case keep the count of one message exact and stop
    // options of an earlier line from passing as parsed.
    test::RecordingUi ui;
    TouchstoneData d;
    const MessageId result = ParseTouchstoneOptions(c.line, d);
    EXPECT_EQ(result == kMsgOk, c.ok) << c.line;
    if (!c.ok) {
      ASSERT_EQ(ui.messages.size(), 1u) << c.line;
      EXPECT_NE(ui.messages[0].text.find("Illegal Format"), std::string::npos) << ui.messages[0].text;
      continue;
    }
    EXPECT_EQ(d.unitFactor, c.unit) << c.line;
    EXPECT_EQ(d.kind, c.kind) << c.line;
    EXPECT_EQ(d.format, c.format) << c.line;
    EXPECT_EQ(d.referenceResistance, c.r) << c.line;
  }
}

// The count comes from the digits between the kind letter and the final p, in either case. Zero
// means the name gives no count; a suffix on a directory, as in dir.s2p/file, does not count as an
// extension.
TEST(TouchstonePortCount, FromTheExtension) {
  EXPECT_EQ(TouchstonePortCount("a/b.s2p"), 2);
  EXPECT_EQ(TouchstonePortCount("x.Y10P"), 10);
  EXPECT_EQ(TouchstonePortCount("x.s1p"), 1);
  EXPECT_EQ(TouchstonePortCount("x.snp"), 0);
  EXPECT_EQ(TouchstonePortCount("dir.s2p/file"), 0);
  EXPECT_EQ(TouchstonePortCount("x"), 0);
}

TEST(TouchstoneRead, TwoPortOrderUnitsAndComments) {
  const TouchstoneRead r = ReadTouchstoneText(2,
                          "! comment\n"
                          "Lines before the table that are no option line are skipped\n"
                          "# MHz S RI R 50 ! trailing comment\n"
                          "1 0.11 0.01 0.21 0.02 0.12 0.03 0.22 0.04\n"
                          "  2 1 0 2 0 3 0 4 0 ! more\n");
  ASSERT_EQ(r.result, kMsgOk);
  ASSERT_EQ(r.points.size(), 2u);
  // The 1 in the table is multiplied by the MHz factor 1e6, so points hold hertz whatever the
  // file's unit.
  EXPECT_EQ(r.points[0].frequency, 1e6);
  // Stored row by row: 11, 12, 21, 22.
  EXPECT_EQ(r.points[0].matrix[0].re, 0.11);
  // The row's pairs are 11, 21, 12, 22, so the third pair, 0.12, lands in the second place of the
  // matrix and 0.21 in the third.
  EXPECT_EQ(r.points[0].matrix[1].re, 0.12);
  EXPECT_EQ(r.points[0].matrix[2].re, 0.21);
  EXPECT_EQ(r.points[0].matrix[3].im, 0.04);
  EXPECT_EQ(r.points[1].matrix[1].re, 3);
  EXPECT_TRUE(r.messages.empty());
}

TEST(TouchstoneRead, NumberFormats) {
  // DB 0 is magnitude 1; MA 2 at 90 degrees is 2j; a first frequency of 0 is kept as 1e-9 Hz.
  const TouchstoneRead db = ReadTouchstoneText(1, "# Hz S DB\n0 0 180\n");
  ASSERT_EQ(db.result, kMsgOk);
  EXPECT_EQ(db.points[0].frequency, 1e-9);
  // The magnitude is 10^(0/20) = 1 and the cosine of 180 degrees is -1. The sine of pi in doubles
  // is about 1.2e-16 rather than 0, hence a tolerance instead of equality.
  EXPECT_NEAR(db.points[0].matrix[0].re, -1, 1e-15);
  EXPECT_NEAR(db.points[0].matrix[0].im, 0, 1e-15);
  const TouchstoneRead ma = ReadTouchstoneText(1, "# Hz S MA\n5 2 90\n");
  ASSERT_EQ(ma.result, kMsgOk);
  EXPECT_NEAR(ma.points[0].matrix[0].re, 0, 1e-15);
  EXPECT_NEAR(ma.points[0].matrix[0].im, 2, 1e-15);
  EXPECT_EQ(ma.points[0].frequency, 5);
}

TEST(TouchstoneRead, NoiseBlockOfATwoPortEndsTheTable) {
  // After 2 GHz the frequency drops back to 1, and the row has five numbers where a two-port point
  // has nine. That is taken as the start of the noise data, so the two points stand and no warning
  // is raised.
  const TouchstoneRead r = ReadTouchstoneText(2,
                          "# GHz S MA R 50\n"
                          "1 .9 -10 .1 20 .1 20 .8 -5\n"
                          "2 .8 -20 .2 30 .2 30 .7 -9\n"
                          "! noise parameters\n"
                          "1 1.2 .5 30 .3\n"
                          "2 1.4 .4 40 .35\n");
  ASSERT_EQ(r.result, kMsgOk);
  EXPECT_EQ(r.points.size(), 2u);
  EXPECT_EQ(r.data.pointCount, 2);
  EXPECT_TRUE(r.messages.empty());
}

TEST(TouchstoneRead, ManyPortRowsSpanLines) {
  // Three ports: a row per line; five ports: four pairs a line, rows run on.
  std::string three = "# Hz Y RI\n";
  // Each value encodes its place: the real part is 10 * row + column and the imaginary part the
  // frequency number, so a misplaced element or a mixed-up point shows in the value itself.
  for (int f = 1; f <= 2; ++f) {
    three += std::to_string(f);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) three += " " + std::to_string(10 * i + j) + " " + std::to_string(f);
      three += "\n";
    }
  }
  const TouchstoneRead r3 = ReadTouchstoneText(3, three);
  ASSERT_EQ(r3.result, kMsgOk) << (r3.messages.empty() ? "" : r3.messages[0]);
  ASSERT_EQ(r3.points.size(), 2u);
  EXPECT_EQ(r3.points[1].matrix[5].re, 12);  // element (1, 2)
  EXPECT_EQ(r3.points[1].matrix[5].im, 2);

  std::string five = "# Hz Z RI\n1";
  // Pair k is (k, -k), with a line break after k = 3, 7 and so on up to 23. The breaks fall inside
  // the five-pair matrix rows, so the reader has to count numbers to find where a row ends; pair
  // 24 stands alone on the last line.
  for (int k = 0; k < 25; ++k) five += " " + std::to_string(k) + " -" + std::to_string(k) + (k % 4 == 3 ? "\n" : "");
  five += "\n";
  const TouchstoneRead r5 = ReadTouchstoneText(5, five);
  ASSERT_EQ(r5.result, kMsgOk) << (r5.messages.empty() ? "" : r5.messages[0]);
  ASSERT_EQ(r5.points.size(), 1u);
  EXPECT_EQ(r5.points[0].matrix[24].re, 24);
  // Index 7 is 5 * 1 + 2, element (1, 2), which the text puts at the end of its second line.
  EXPECT_EQ(r5.points[0].matrix[7].im, -7);
}

// Hostile text: every refusal names what is wrong, and the line for lines.
TEST(TouchstoneRead, BadTablesAreRefusedWithTheirLine) {
  struct Case {
    int ports;
    const char* text;
    const char* message;
    const char* line;
  };
  // The counts in the messages leave out the frequency: the first case has seven numbers on its
  // line, so six are reported against the eight needed. In the three-port case 6 + 6 = 12 values
  // are found, and the line named is the last one that belongs to the point.
  const Case cases[] = {
      {2, "# GHz S MA\n1 .9 -10 .1 20 .1 20\n", "are 6 numbers where a 2-port needs 8", "line 2"},
      {2, "# GHz S MA\n1 .9 -10 .1 20 .1 20 .8 -5 .3\n", "are 9 numbers", "line 2"},
      {2, "1 .9 -10 .1 20 .1 x20 .8 -5\n", "'x20' is not a number", "line 1"},
      {3, "1 1 0 0 0 0 0\n 0 0 1 0 0 0\n", "are 12 numbers where a 3-port needs 18", "line 2"},
      {4, "# H\n1 1 0\n", "Parameter type can't be A or G or H or T", "line 1"},
      {2, "# GHz S MA\n! nothing\n", "Can't find the table", ""},
      {2, "# GHz Q\n1 .9 -10 .1 20 .1 20 .8 -5\n", "Illegal Format", "line 1"},
      {1, "# GHz S MA\n1 .5 0\n# GHz S RI\n", "", ""},  // an option line after the table ends it
  };
  for (const Case& c : cases) {
    const TouchstoneRead r = ReadTouchstoneText(c.ports, c.text);
    if (!*c.message) {
      EXPECT_EQ(r.result, kMsgOk) << c.text;
      continue;
    }
    EXPECT_EQ(r.result, kMsgAlreadyReported) << c.text;
    // Exactly one message is required, so a fault must not be reported again further up; the
    // assertion also guards the messages[0] used below.
    ASSERT_EQ(r.messages.size(), 1u) << c.text;
    EXPECT_TRUE(Mentions(r, c.message)) << r.messages[0];
    EXPECT_TRUE(Mentions(r, c.line)) << r.messages[0];
  }
}

TEST(TouchstoneRead, FallingFrequencyEndsTheTableWithAWarning) {
  const TouchstoneRead r = ReadTouchstoneText(1, "# Hz S RI\n1 .5 0\n3 .4 0\n2 .3 0\n4 .2 0\n");
  ASSERT_EQ(r.result, kMsgOk);
  EXPECT_EQ(r.points.size(), 2u);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_NE(r.messages[0].find("does not increase"), std::string::npos) << r.messages[0];
  EXPECT_NE(r.messages[0].find("line 4"), std::string::npos) << r.messages[0];
}

// Version 2 files: the two-port order, matrix formats and counts are read as written.
TEST(TouchstoneVersion2, TwoPortDataOrderPlacesTheValues) {
  // S11 = .1, S21 = .2, S12 = .3, S22 = .4 (real parts) written in both orders.
  const std::string head = "! version 2\n[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 2\n";
  // The announced count has to equal the points that follow, two in both files, or the read is
  // refused.
  const std::string tail = "[Number of Frequencies] 2\n[Network Data]\n";
  // The second point is split over two lines here, which a version 2 file may do because a point
  // is complete by its count of numbers.
  const TouchstoneRead a = ReadTouchstoneText(2, head + "[Two-Port Data Order] 12_21\n" + tail +
                                                     "1 .1 0 .2 0 .3 0 .4 0\n2 .1 0 .2 0\n  .3 0 .4 0\n[End]\n");
  const TouchstoneRead b = ReadTouchstoneText(2, head + "[Two-Port Data Order] 21_12\n" + tail +
                                                     "1 .1 0 .3 0 .2 0 .4 0\n2 .1 0 .3 0 .2 0 .4 0\n[End]\n");
  for (const TouchstoneRead* r : {&a, &b}) {
    ASSERT_EQ(r->result, kMsgOk) << (r->messages.empty() ? "" : r->messages[0]);
    ASSERT_EQ(r->points.size(), 2u);
    for (const TouchstonePoint& p : r->points) {
      // Row by row: 11, 12, 21, 22.
      EXPECT_EQ(p.matrix[0].re, .1);
      EXPECT_EQ(p.matrix[1].re, .3);
      EXPECT_EQ(p.matrix[2].re, .2);
      EXPECT_EQ(p.matrix[3].re, .4);
    }
  }
}

TEST(TouchstoneVersion2, LowerAndUpperMatricesReferenceAndSkippedSections) {
  // A symmetric three-port: element (i, j) = 10 (i + 1) + (j + 1) for i >= j.
  const std::string head =
      "[Version] 2.1\n# MHz Y RI\n[Number of Ports] 3\n[Number of Frequencies] 1\n"
      "[Reference] 75 75\n 75\n[Begin Information]\nanything [Unknown] 1 2 3\n[End Information]\n";
  // Lower lists each row up to the diagonal, 11 then 21 22 then 31 32 33; upper lists each row
  // from the diagonal on, 11 21 31 then 22 32 then 33. Both hold six pairs, and the reader mirrors
  // them into the full nine elements. The reference list in the head also runs over a line break.
  const TouchstoneRead lower = ReadTouchstoneText(
      3, head + "[Matrix Format] Lower\n[Network Data]\n2 11 0\n 21 0 22 0\n 31 0 32 0 33 0\n[End]\n");
  const TouchstoneRead upper = ReadTouchstoneText(
      3, head + "[Matrix Format] upper\n[Network Data]\n2 11 0 21 0 31 0 22 0 32 0 33 0\n[End]\n");
  for (const TouchstoneRead* r : {&lower, &upper}) {
    ASSERT_EQ(r->result, kMsgOk) << (r->messages.empty() ? "" : r->messages[0]);
    ASSERT_EQ(r->points.size(), 1u);
    EXPECT_EQ(r->points[0].frequency, 2e6);
    EXPECT_EQ(r->data.referenceResistance, 75);
    EXPECT_EQ(r->data.kind, 'Y');
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_EQ(r->points[0].matrix[static_cast<std::size_t>(3 * i + j)].re, 10 * (std::max(i, j) + 1) + std::min(i, j) + 1)
            << i << j;
  }
  // The port count from the file itself (a ".ts" name gives none); noise data skipped.
  const TouchstoneRead ts = ReadTouchstoneText(
      0, "[Version] 2.0\n# GHz S MA\n[Number of Ports] 1\n[Number of Frequencies] 2\n"
         "[Number of Noise Frequencies] 1\n[Network Data]\n1 .5 0\n2 .4 0\n[Noise Data]\n1 1 .5 30 .3\n[End]\n");
  ASSERT_EQ(ts.result, kMsgOk) << (ts.messages.empty() ? "" : ts.messages[0]);
  EXPECT_EQ(ts.data.portCount, 1);
  EXPECT_EQ(ts.points.size(), 2u);
}

// What a version 2 file says that the program cannot honour, or a file that breaks the
// grammar, is refused naming the keyword and the line.
TEST(TouchstoneVersion2, RefusalsNameTheKeywordAndLine) {
  // The expected line numbers are sums of these fragments: this one takes three lines, the order
  // line one and the data three. Adding a line to a fragment shifts the numbers in the cases that
  // use it.
  const std::string two = "[Version] 2.0\n# Hz S RI\n[Number of Ports] 2\n";
  const std::string order = "[Two-Port Data Order] 12_21\n";
  const std::string data = "[Number of Frequencies] 1\n[Network Data]\n1 0 0 1 0 1 0 0 0\n";
  struct Case {
    int ports;
    std::string text;
    const char* message;
    const char* line;
  };
  const Case cases[] = {
      {2, two + data + "[End]\n", "[Two-Port Data Order] (12_21 or 21_12) is missing", "line 5"},
      {2, two + "[Two-Port Data Order] 12-21\n", "is 12_21 or 21_12", "line 4"},
      {2, "[Version] 3.0\n", "versions 1.0, 2.0 and 2.1", "line 1"},
      {2, two + order + "[Mixed-Mode Order] D1,2 C1,2\n", "[Mixed-Mode Order]: mixed-mode", "line 5"},
      {2, two + order + "[Reference] 50 75\n", "different reference resistances (50 and 75)", "line 5"},
      {2, two + order + "[Reference] 50 0\n", "'0' is no resistance greater than 0", "line 5"},
      {2, two + order + data, "The file ends without [End]", "line 7"},
      {2, two + order + "[Number of Frequencies] 2\n[Network Data]\n1 0 0 1 0 1 0 0 0\n[End]\n",
       "[Number of Frequencies] is 2 but the network data hold 1 points", "line 8"},
      {2, two + order + "[Number of Frequencies] 2\n[Network Data]\n2 0 0 1 0 1 0 0 0\n1 0 0 1 0 1 0 0 0\n[End]\n",
       "The frequency 1 does not increase", "line 8"},
      {3, two, "[Number of Ports] 2 differs from the 3 ports", "line 3"},
      {2, two + order + "[Colour] blue\n", "Unknown keyword [Colour]", "line 5"},
      {2, two + order + "[Number of Frequencies] 1\n1 0 0 1 0 1 0 0 0\n", "Values stand before [Network Data]", "line 6"},
      {2, "# Hz S RI\n[Two-Port Data Order] 12_21\n", "belongs to a version 2 file", "line 2"},
      {2, two + order + "[Number of Frequencies] 1\n[Network Data]\n1 0 0 1 0 1 0 0 0 7\n[End]\n",
       "More numbers than a point holds", "line 7"},
  };
  for (const Case& c : cases) {
    const TouchstoneRead r = ReadTouchstoneText(c.ports, c.text);
    EXPECT_EQ(r.result, kMsgAlreadyReported) << c.text;
    ASSERT_EQ(r.messages.size(), 1u) << c.text;
    EXPECT_TRUE(Mentions(r, c.message)) << r.messages[0];
    EXPECT_TRUE(Mentions(r, c.line)) << r.messages[0];
  }
}

// Numbers at the ends of their range: a reference resistance that is no resistance and a
// frequency beyond the doubles are refused with the file and line; tiny values are data.
TEST(TouchstoneRead, ExtremeNumbers) {
  struct Case {
    const char* text;
    const char* message;
  };
  // 1E300 is itself a valid double, but the GHz factor makes it 1e309, beyond the largest double
  // of about 1.8e308, so the check has to cover the scaled frequency.
  const Case cases[] = {
      {"# Hz S DB R 0\n1 0 0\n", "The reference resistance 0 in # Hz S DB R 0 must be greater than 0"},
      {"# Hz S DB R -50\n1 0 0\n", "must be greater than 0"},
      {"# GHz S MA\n1E300 .5 0\n", "The frequency '1E300' is beyond the range of numbers"},
  };
  for (const Case& c : cases) {
    const TouchstoneRead r = ReadTouchstoneText(1, c.text);
    EXPECT_EQ(r.result, kMsgAlreadyReported) << c.text;
    ASSERT_EQ(r.messages.size(), 1u) << c.text;
    EXPECT_TRUE(Mentions(r, c.message)) << r.messages[0];
    EXPECT_TRUE(Mentions(r, "File t.s1p, line ")) << r.messages[0];
  }
  const TouchstoneRead tiny = ReadTouchstoneText(1, "# Hz Y RI\n1 1E-300 0\n2 1E-300 -1E-300\n");
  ASSERT_EQ(tiny.result, kMsgOk);
  EXPECT_EQ(tiny.points[1].matrix[0].im, -1e-300);
}

TEST(TouchstoneWrite, OptionLineAndPairOrder) {
  TouchstoneData d;
  d.portCount = 2;
  d.unitFactor = 1e9;
  TouchstonePoint p;
  p.frequency = 2e9;
  p.matrix = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};  // 11 12 21 22
  // Kind and number format are arguments of their own, so the same data can be written in another
  // form. The reference resistance is not set in this test; the 50 in the expected text is the
  // default.
  const std::string text = FormatTouchstoneText(d, 'Z', kTouchstoneRi, {p});
  // The frequency is written in the file's unit, 2e9 / 1e9 = 2, and the pair 5 6 (element 21) goes
  // before 3 4 (element 12), the order the version 1 reader expects.
  EXPECT_EQ(text, "# GHz Z RI R 50\n2 1 2  5 6  3 4  7 8\n");
}

TEST(TouchstoneWrite, ManyPortsWriteFourPairsALine) {
  TouchstoneData d;
  d.portCount = 3;
  d.unitFactor = 1;
  TouchstonePoint p;
  p.frequency = 1;
  for (int k = 0; k < 9; ++k) p.matrix.push_back({double(k), 0});
  // With three ports each matrix row gets its own line, below the limit of four pairs. The
  // comparison is exact, so the blanks at line ends and the indent of continuation lines are part
  // of what is checked.
  EXPECT_EQ(FormatTouchstoneText(d, 'S', kTouchstoneRi, {p}),
            "# Hz S RI R 50\n1 0 0  1 0  2 0  \n   3 0  4 0  5 0  \n   6 0  7 0  8 0  \n");
  d.portCount = 5;
  d.unitFactor = 3;  // no unit name: the option line leaves it out
  p.matrix.assign(25, {1, 0});
  const std::string five = FormatTouchstoneText(d, 'Y', kTouchstoneMa, {p});
  // Only the option line is compared as text; the table behind it is checked by its number of
  // lines.
  EXPECT_EQ(five.substr(0, five.find('\n')), "# Y MA R 50");
  // 25 pairs: six lines of four and one of one.
  EXPECT_EQ(std::count(five.begin(), five.end(), '\n'), 1 + 7);
}

TEST(TouchstoneWrite, DbFloorsAtMinus500) {
  double a = 0, b = 0;
  // The decibel value of a zero magnitude is minus infinity, which is no number a table could
  // hold, so -500 is written in its place with angle 0.
  EncodeTouchstoneValue({0, 0}, kTouchstoneDb, a, b);
  EXPECT_EQ(a, -500);
  EXPECT_EQ(b, 0);
  // The magnitude of -2j is 2 and its angle comes out as -90 rather than 270 degrees.
  EncodeTouchstoneValue({0, -2}, kTouchstoneMa, a, b);
  EXPECT_DOUBLE_EQ(a, 2);
  EXPECT_DOUBLE_EQ(b, -90);
}

}  // namespace
}  // namespace qv
