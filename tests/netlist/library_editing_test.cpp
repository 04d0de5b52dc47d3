// What the model library window does to a library: the type it opens on, value cells,
// names, Copy's naming, Find Model Name's matching and the SPICE text translation.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/state_registry.h"
#include "devices/model_type_table.h"
#include "netlist/models/library_editing.h"
#include "netlist/models/model_instance.h"
#include "netlist/models/model_statement.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The reference is to the model held by the library, so whatever a test changes through it changes
// the library too.
LibraryModel& Add(CLBRDoc& library, int type, const std::string& name) {
  LibraryModel* model = library.AddModel(type);
  SetLibraryModelDefaults(*model);
  model->name = name;
  return *model;
}

// The name must be one that the model's own type has, because the index found goes straight into
// the values. A reference comes back so that a test can set a value as well as read it.
double& ModelValue(LibraryModel& model, const char* parameter) {
  return model.values[static_cast<std::size_t>(FindModelParameter(model.type, parameter))];
}

// The state shared by the program is reset on both sides of a test, so no test sees what another
// left. The home folder and the message recorder are members, so they outlive TearDown.
class LibraryEditingTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
  test::TempHome home;
  test::RecordingUi ui;
};

TEST_F(LibraryEditingTest, TheWindowOpensOnTheTypeWithTheMostModels) {
  CLBRDoc library;
  // An empty library has no busiest type, and the answer is then 0.
  EXPECT_EQ(BusiestLibraryType(library), 0);
  for (int i = 0; i < 3; ++i) Add(library, kModelNpn, "Q" + std::to_string(i));
  for (int i = 0; i < 5; ++i) Add(library, kModelDiode, "D" + std::to_string(i));
  EXPECT_EQ(BusiestLibraryType(library), kModelDiode);
  // Equal counts: the first type in type order.
  for (int i = 0; i < 2; ++i) Add(library, kModelNpn, "QX" + std::to_string(i));
  // Three and two NPN models make five, level with the five diodes; diodes are type 1 and NPN type
  // 2, so the diodes stay.
  EXPECT_EQ(BusiestLibraryType(library), kModelDiode);
  // LPNP models are never shown.
  for (int i = 0; i < 9; ++i) Add(library, kModelLpnp, "L" + std::to_string(i));
  // Nine is the highest count here, so the answer would change if this type took part.
  EXPECT_EQ(BusiestLibraryType(library), kModelDiode);
}

TEST_F(LibraryEditingTest, ValueCellsAreStoredOnlyWhenTheyPassTheirChecks) {
  CLBRDoc library;
  LibraryModel& diode = Add(library, kModelDiode, "D1");
  const int is = FindModelParameter(kModelDiode, "IS");
  const double before = ModelValue(diode, "IS");
  struct Case {
    const char* typed;
    bool stored;
    double value;
  };
  // The rows run in order on one model, so a refused text must leave the value of the row before
  // it. A refused row added after "2.5f" would have to expect 2.5e-15, not the starting value.
  const Case cases[] = {
      {"0", false, before},      // IS must be greater than zero
      {"-1n", false, before},
      {"banana", false, before},
      {"", false, before},
      {"2.5f", true, 2.5e-15},
      {" 1e-14 ", true, 1e-14},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoreLibraryCellText(diode, is, c.typed), c.stored) << c.typed;
    EXPECT_DOUBLE_EQ(ModelValue(diode, "IS"), c.value) << c.typed;
  }
  // The last row stored 1e-14, and the cell shows that number as the formatter writes it, not the
  // text with blanks that was typed.
  EXPECT_EQ(LibraryCellText(diode, is), FormatParameterValue(1e-14));
  // "undefined" only for a parameter whose default is not given.
  int undefinedParameter = -1;
  const ModelTypeEntry& row = ModelTypeTable[kModelDiode];
  // The table is searched for the first real parameter without a default, so the test does not
  // depend on one parameter's name.
  for (int i = 0; i < row.namedCount && undefinedParameter < 0; ++i)
    if (row.parameters[i].valueType == kModelValueReal && IsNotGiven(row.parameters[i].defaultValue))
      undefinedParameter = i;
  // Without such a parameter the index would still be -1, so the test must stop here.
  ASSERT_GE(undefinedParameter, 0);
  EXPECT_TRUE(StoreLibraryCellText(diode, undefinedParameter, "undefined"));
  EXPECT_EQ(LibraryCellText(diode, undefinedParameter), "undefined");
  // IS has a default, so the word is refused for it.
  EXPECT_FALSE(StoreLibraryCellText(diode, is, "undefined"));
}

TEST_F(LibraryEditingTest, NamesKeepIdentifierCharactersOnly) {
  EXPECT_EQ(EditedLibraryModelName(kModelNpn, "Q 1+A"), "Q_1+A");
  // The same text keeps its dot for a BSIM3 type, where the number after it names a bin, and loses
  // it for an NPN on the next line.
  EXPECT_EQ(EditedLibraryModelName(kModelBsim3N, "NCH.2"), "NCH.2");
  EXPECT_EQ(EditedLibraryModelName(kModelNpn, "NCH.2"), "NCH_2");
  // A library file stores a name in 24 bytes with its closing NUL, which leaves 23 characters.
  EXPECT_EQ(EditedLibraryModelName(kModelNpn, std::string(30, 'A')), std::string(23, 'A'));
}

TEST_F(LibraryEditingTest, CopiesGetNumberedNamesWhereTheNameIsTaken) {
  CLBRDoc source, target;
  // The BF value and the memo differ from the defaults, so finding them in the copy shows that the
  // contents went across, not just the name.
  ModelValue(Add(source, kModelNpn, "Q1"), "BF") = 77;
  source.models.back().memo = "fast";
  Add(target, kModelNpn, "Q1");
  LibraryModel* first = CopyLibraryModel(source, kModelNpn, "q1", target);
  ASSERT_TRUE(first);
  // The lookup ignores case, and the number is added to the stored name: "Q1" is taken in the
  // target, so "1" is appended to give "Q11".
  EXPECT_EQ(first->name, "Q11");
  EXPECT_EQ(first->memo, "fast");
  EXPECT_EQ(ModelValue(*first, "BF"), 77);
  // Q1 and Q11 are both taken in the target now, so the number goes on to 2.
  EXPECT_EQ(CopyLibraryModel(source, kModelNpn, "Q1", target)->name, "Q12");
  // Within its own library.
  EXPECT_EQ(CopyLibraryModel(source, kModelNpn, "Q1", source)->name, "Q1_copy");
  // Q1_copy is taken as well by now, so numbering starts. Q11 is free here because the earlier Q11
  // went into the other library.
  EXPECT_EQ(CopyLibraryModel(source, kModelNpn, "Q1", source)->name, "Q11");
  EXPECT_EQ(CopyLibraryModel(source, kModelNpn, "NOPE", target), nullptr);
  // These are Q1, Q1_copy and Q11; the copies made into the target and the failed one added
  // nothing here.
  EXPECT_EQ(source.CountModels(kModelNpn), 3);
}

TEST_F(LibraryEditingTest, FindMatchesPatternsInTheTypeThenTheLibraryThenOnDisk) {
  CLBRDoc library;
  Add(library, kModelNpn, "2N2222");
  Add(library, kModelNpn, "2N3904");
  Add(library, kModelDiode, "1N4148");
  auto match = FindModelInType(library, kModelNpn, "2n39*");
  ASSERT_TRUE(match);
  // The index counts from 0 within the type: 2N2222 is 0 and 2N3904 is 1.
  EXPECT_EQ(match->index, 1);
  EXPECT_TRUE(FindModelInType(library, kModelNpn, "2N2?22"));
  EXPECT_FALSE(FindModelInType(library, kModelNpn, "1N4148"));
  // The search is given NPN but goes on to the other types, so the match has to report the type it
  // was found in.
  match = FindModelInLibrary(library, kModelNpn, "1n41*");
  ASSERT_TRUE(match);
  EXPECT_EQ(match->type, kModelDiode);
  EXPECT_FALSE(FindModelInLibrary(library, kModelNpn, "BC547"));

  const fs::path folder = home.path() / "libs";
  fs::create_directories(folder);
  ASSERT_EQ(library.WriteLibraryFile((folder / "b.lbr").string()), kMsgOk);
  CLBRDoc other;
  Add(other, kModelDiode, "1N4148");
  ASSERT_EQ(other.WriteLibraryFile((folder / "a.LBR").string()), kMsgOk);
  LibraryMatch found;
  EXPECT_EQ(FindModelOnDisk(folder.string(), "2n3904", found), (folder / "b.lbr").string());
  EXPECT_EQ(found.type, kModelNpn);
  EXPECT_EQ(found.index, 1);
  // Both files hold a 1N4148, and a.LBR is the one returned although it was written second. Its
  // capital extension does not keep it from being searched.
  EXPECT_EQ(FindModelOnDisk(folder.string(), "1N4148", found), (folder / "a.LBR").string());
  // On disk the name is exact: no patterns.
  EXPECT_EQ(FindModelOnDisk(folder.string(), "2N39*", found), "");
}

// The translation's statements read back to the library's values.
TEST_F(LibraryEditingTest, TheSpiceTextReadsBackToTheSameValues) {
  CLBRDoc library;
  LibraryModel& q = Add(library, kModelNpn, "QFAST");
  q.memo = "a fast one";
  ModelValue(q, "BF") = 321;
  ModelValue(q, "IS") = 3.3e-15;
  ModelValue(Add(library, kModelDiode, "DSLOW"), "N") = 1.7;
  Add(library, kModelDiode, "");  // unnamed: left out
  const std::string text = LibraryAsSpiceText(library, "x.lbr", "ACME", "Ann", "Date 1/2/3");
  // A search from the end that is limited to position 0 can match only at the very start, so this
  // checks the heading.
  EXPECT_EQ(text.rfind("*****\n* x.lbr ACME Ann\n* Date 1/2/3\n*****\n", 0), 0u) << text;
  EXPECT_NE(text.find("*** a fast one\n.MODEL QFAST NPN ("), std::string::npos) << text;
  // Diodes (type 1) come before NPN (type 2).
  EXPECT_LT(text.find(".MODEL DSLOW"), text.find(".MODEL QFAST"));
  EXPECT_EQ(text.find("\r"), std::string::npos);
  const std::size_t start = text.find(".MODEL QFAST");
  std::string statement;
  // The parser takes one statement without line breaks, so the continuation lines are joined here.
  // A line end followed by "+ " becomes a blank; any other line end closes the statement.
  for (std::size_t i = start; i < text.size() && text.compare(i, 2, "\n*") != 0; ++i) {
    if (text.compare(i, 3, "\n+ ") == 0) {
      statement += ' ';
      // Two here and one from the loop's own step pass over the three characters of the line end,
      // plus sign and blank.
      i += 2;
    } else if (text[i] != '\n') {
      statement += text[i];
    } else {
      break;
    }
  }
  ModelDocument doc;
  ModelSourceLocation source;
  ASSERT_EQ(ParseModelStatement(doc, statement, source, 0, ""), 0) << statement;
  ModelInstance* m = GetModelInstance(doc, -1, 0);
  ASSERT_TRUE(m);
  EXPECT_NEAR(m->working.values[static_cast<std::size_t>(FindModelParameter(kModelNpn, "BF"))], 321, 1e-9);
  EXPECT_NEAR(m->working.values[static_cast<std::size_t>(FindModelParameter(kModelNpn, "IS"))], 3.3e-15, 1e-24);
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A SPICE text as a binary library: its analog models, none from inside a .SUBCKT, none
// of the digital ones (a binary library holds numbers only).
TEST_F(LibraryEditingTest, SpiceTextBecomesLibraryModels) {
  const std::string text =
      "* lib\n.MODEL DA D (IS=2n\n+ N=1.5)\n.SUBCKT X A B\n.MODEL DIN D (IS=1)\n.ENDS\n"
      ".model q1 npn (BF=222)\n.MODEL BAD D (IS=\n.MODEL IO_X UIO\n";
  CLBRDoc library;
  // DA and q1 count. DIN stands inside the .SUBCKT, BAD breaks off after "IS=" and IO_X is
  // digital.
  EXPECT_EQ(AddModelsFromSpiceText(library, text), 2);
  ASSERT_EQ(library.CountModels(kModelDiode), 1);
  LibraryModel& d = library.models.front();
  EXPECT_EQ(d.name, "DA");
  EXPECT_DOUBLE_EQ(ModelValue(d, "IS"), 2e-9);
  // N stands on the "+" line, so this value shows that the continuation was joined to its
  // statement.
  EXPECT_DOUBLE_EQ(ModelValue(d, "N"), 1.5);
  ASSERT_EQ(library.CountModels(kModelNpn), 1);
  // The statement says "q1"; the library gets the name in capitals.
  EXPECT_EQ(library.GetModel(kModelNpn, 0)->name, "Q1");
  EXPECT_EQ(ui.messages.size(), 1u);  // the statement that cannot be read
}

}  // namespace
}  // namespace qv
