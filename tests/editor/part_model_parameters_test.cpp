// The parameters of a part's model as the attribute dialog's grid edits them: read from the
// circuit's own statement, a library's or the type's defaults; typed values checked (a
// MOSFET LEVEL of another parameter set asks first); and written back into the circuit
// (over the own statement, else onto the "Models" page under the library's name) so that
// reading the model again gives the edited values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "circuit/cir_doc.h"
#include "core/number_text.h"
#include "core/text_buffer.h"
#include "devices/model_type_table.h"
#include "editor/part_model_parameters.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// Rows are matched by exact, case-sensitive name. A miss records a non-fatal failure and returns
// -1, so the calling test carries on with -1 as its index.
int ParameterIndexNamed(const PartModelParameters& model, const char* name) {
  for (int i = 0; i < ParameterCount(model); ++i)
    if (ParameterName(model, i) == name) return i;
  ADD_FAILURE() << "no parameter " << name;
  return -1;
}

// Goes through the cell's text rather than a stored number, so a test checks what the grid would
// show without depending on how the number is formatted. A text that doesn't parse is reported,
// but its value is still returned.
double CellNumber(const PartModelParameters& model, const char* name) {
  int error = 0;
  const std::string text = ParameterCellText(model, ParameterIndexNamed(model, name));
  const double value = ParseNumber(text.c_str(), &error);
  EXPECT_EQ(error, 0) << text;
  return value;
}

// Page indexes in a newly made document: circuit text goes on page 1, and models copied or created
// by saving are expected on page 2.
constexpr int kTextPage = 1;
constexpr int kModelsPage = 2;

TEST(PartModelParameters, TheCircuitsOwnStatementIsEditedWhereItStands) {
  CCirDoc doc;
  // Two models share the name DA, so the lookup has to use the type as well as the name. The
  // diode's statement also runs over a continuation line, which a rewrite has to replace together
  // with the first line.
  doc.PageText(kTextPage)->SetText("* bias\r\n.MODEL DA D (IS=2e-14\r\n+ N=1.5)\r\n.MODEL DA NPN (BF=50)\r\nR1 1 0 1k\r\n");
  PartModelParameters model = LoadPartModelParameters(doc, kModelDiode, "da");
  ASSERT_TRUE(model.defined);
  EXPECT_EQ(model.type, kModelDiode);
  // An empty source file marks the statement as the circuit's own, which is why saving writes over
  // it instead of adding a copy to the Models page.
  EXPECT_TRUE(model.sourceFile.empty());
  EXPECT_DOUBLE_EQ(CellNumber(model, "IS"), 2e-14);
  EXPECT_DOUBLE_EQ(CellNumber(model, "N"), 1.5);
  EXPECT_DOUBLE_EQ(CellNumber(model, "RS"), 0.0) << "a parameter left out shows its default";

  // Blanks around a typed number are accepted.
  ASSERT_EQ(StoreParameterCellText(model, ParameterIndexNamed(model, "IS"), " 1e-15 "), CellStore::kStored);
  ASSERT_TRUE(SavePartModelToCircuit(doc, model));
  const std::string text = doc.PageText(kTextPage)->Text();
  // Position 0 shows that the comment line still comes first and the statement kept its place. The
  // name is written as it was asked for, "da", not as the old statement spelled it.
  EXPECT_EQ(text.find("* bias\r\n.MODEL da D ("), 0u) << text;
  EXPECT_NE(text.find("\r\n.MODEL DA NPN (BF=50)\r\nR1 1 0 1k\r\n"), std::string::npos) << "the other lines stay: " << text;
  EXPECT_EQ(text.find("+ N=1.5"), std::string::npos) << "the old continuation line is replaced: " << text;
  EXPECT_TRUE(doc.PageText(kModelsPage)->Text().empty());

  const PartModelParameters again = LoadPartModelParameters(doc, kModelDiode, "DA");
  EXPECT_DOUBLE_EQ(CellNumber(again, "IS"), 1e-15);
  // N was never edited and stood on the continuation line that is now gone, so it must have been
  // carried into the rewritten statement.
  EXPECT_DOUBLE_EQ(CellNumber(again, "N"), 1.5);
  EXPECT_DOUBLE_EQ(CellNumber(LoadPartModelParameters(doc, kModelNpn, "DA"), "BF"), 50.0) << "the NPN of that name stays";
}

TEST(PartModelParameters, ALibraryModelIsCopiedOntoTheModelsPageAndTheLibraryStays) {
  test::TempHome home;
  const std::filesystem::path library = home.path() / "mine.lib";
  const std::string libraryText = ".MODEL DLIB D (IS=3e-14 RS=2)\n";
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // load below reads it.
  std::ofstream(library) << libraryText;
  CCirDoc doc;
  doc.PageText(kTextPage)->SetText(".LIB \"" + library.string() + "\"\r\n");
  PartModelParameters model = LoadPartModelParameters(doc, kModelDiode, "DLIB");
  ASSERT_TRUE(model.defined);
  // Compared as paths, so a different spelling of the separators doesn't fail the test.
  EXPECT_EQ(std::filesystem::path(model.sourceFile), library);
  EXPECT_DOUBLE_EQ(CellNumber(model, "RS"), 2.0);
  ASSERT_EQ(StoreParameterCellText(model, ParameterIndexNamed(model, "RS"), "5"), CellStore::kStored);
  ASSERT_TRUE(SavePartModelToCircuit(doc, model));
  const std::string models = doc.PageText(kModelsPage)->Text();
  // Saving changes the caller's model too: its source file is cleared, so the same object now
  // stands for the circuit's own statement.
  EXPECT_TRUE(model.sourceFile.empty()) << "the copy is the circuit's now";
  EXPECT_EQ(models.find("*** From file " + library.string() + "\r\n.MODEL DLIB D ("), 0u) << models;
  EXPECT_EQ(test::ReadBytes(library), libraryText);

  // The library and the Models page both define DLIB now. RS reads 5 and not the library's 2, so
  // the circuit's statement takes precedence, while the unedited IS came along with the copy.
  const PartModelParameters again = LoadPartModelParameters(doc, kModelDiode, "DLIB");
  EXPECT_TRUE(again.sourceFile.empty()) << "read from the circuit's own page";
  EXPECT_DOUBLE_EQ(CellNumber(again, "RS"), 5.0);
  EXPECT_DOUBLE_EQ(CellNumber(again, "IS"), 3e-14);
}

TEST(PartModelParameters, ANameNothingDefinesShowsTheDefaultsAndIsWrittenAsANewModel) {
  CCirDoc doc;
  PartModelParameters model = LoadPartModelParameters(doc, kModelDiode, "NewModel1");
  // An unknown name is not a failed load: the type is the one asked for and every row is filled,
  // and only this flag tells that no statement was found.
  EXPECT_FALSE(model.defined);
  ASSERT_EQ(model.type, kModelDiode);
  ASSERT_EQ(ParameterCount(model), ModelTypeTable[kModelDiode].namedCount);
  for (int i = 0; i < ParameterCount(model); ++i) EXPECT_EQ(ParameterCellText(model, i), ParameterDefaultText(model, i)) << i;
  ASSERT_TRUE(SavePartModelToCircuit(doc, model));
  // With every cell at its default no parameter is written, leaving just the name, the type and
  // empty parentheses.
  EXPECT_EQ(doc.PageText(kModelsPage)->Text(), ".MODEL NewModel1 D ( )");
  EXPECT_TRUE(LoadPartModelParameters(doc, kModelDiode, "NEWMODEL1").defined);
  // A model without a name can't be written, and an invalid type gives type -1 instead of a usable
  // model.
  PartModelParameters unnamed = LoadPartModelParameters(doc, kModelDiode, "");
  EXPECT_FALSE(SavePartModelToCircuit(doc, unnamed));
  EXPECT_EQ(LoadPartModelParameters(doc, -1, "X").type, -1);
}

TEST(PartModelParameters, AStatementWithExpressionsIsLeftAsItStands) {
  CCirDoc doc;
  // IS is an expression in braces, which a grid of plain numbers can't hold. The load therefore
  // gives type -1 and no rows, and saving refuses, so the expression is not overwritten by a
  // number.
  const std::string text = ".PARAM ISVAL=1e-14\r\n.MODEL DX D (IS={ISVAL} N=1)\r\n";
  doc.PageText(kTextPage)->SetText(text);
  PartModelParameters model = LoadPartModelParameters(doc, kModelDiode, "DX");
  EXPECT_EQ(model.type, -1);
  EXPECT_EQ(ParameterCount(model), 0);
  EXPECT_FALSE(SavePartModelToCircuit(doc, model));
  EXPECT_EQ(doc.PageText(kTextPage)->Text(), text);
}

TEST(PartModelParameters, TypedValuesAreChecked) {
  CCirDoc doc;
  // Nothing defines D1, so the IS cell starts at the type's default.
  PartModelParameters model = LoadPartModelParameters(doc, kModelDiode, "D1");
  const int is = ParameterIndexNamed(model, "IS");
  const std::string before = ParameterCellText(model, is);
  struct Case {
    const char* text;
    CellStore result;
  };
  // The cell must read the same after each entry, since the unchanged case relies on the refused
  // ones before it having altered nothing. "-1" parses as a number but is refused for IS.
  for (const Case& c : {Case{"abc", CellStore::kRefused}, Case{"", CellStore::kRefused},
                        Case{"undefined", CellStore::kRefused}, Case{before.c_str(), CellStore::kUnchanged},
                        Case{"-1", CellStore::kRefused}}) {
    EXPECT_EQ(StoreParameterCellText(model, is, c.text), c.result) << c.text;
    EXPECT_EQ(ParameterCellText(model, is), before) << c.text;
  }
  // The suffix n scales by 1e-9, so 4.5n is stored as 4.5e-9.
  EXPECT_EQ(StoreParameterCellText(model, is, "4.5n"), CellStore::kStored);
  EXPECT_DOUBLE_EQ(CellNumber(model, "IS"), 4.5e-9);
  // An index one past the last row is refused.
  EXPECT_EQ(StoreParameterCellText(model, ParameterCount(model), "1"), CellStore::kRefused);
}

TEST(PartModelParameters, AMosfetLevelOfAnotherParameterSetAsksFirst) {
  CCirDoc doc;
  doc.PageText(kTextPage)->SetText(".MODEL M3 NMOS (LEVEL=3 VTO=0.8 KP=50u)\r\n");
  PartModelParameters model = LoadPartModelParameters(doc, kModelNmos, "M3");
  ASSERT_EQ(model.type, kModelNmos);
  EXPECT_DOUBLE_EQ(CellNumber(model, "VTO"), 0.8);
  int level = 0;
  EXPECT_EQ(StoreParameterCellText(model, 0, "2", &level), CellStore::kStored) << "levels 1 to 3 share a set";
  // Level 8 belongs to another parameter set, so nothing is stored. The requested level is handed
  // back through the pointer for the caller to confirm and pass to ChangeModelLevel.
  EXPECT_EQ(StoreParameterCellText(model, 0, "8", &level), CellStore::kLevelChange);
  EXPECT_EQ(level, 8);
  EXPECT_DOUBLE_EQ(CellNumber(model, "LEVEL"), 2.0) << "not stored before the answer";
  // The cell check doesn't tell whether a level exists: 99 also asks first, and only
  // ChangeModelLevel turns it down, leaving the type as it was.
  EXPECT_EQ(StoreParameterCellText(model, 0, "99", &level), CellStore::kLevelChange);
  EXPECT_FALSE(ChangeModelLevel(model, 99));
  EXPECT_EQ(model.type, kModelNmos);
  // Accepting the level switches the model to the other type, and the rows and the LEVEL cell
  // follow it.
  ASSERT_TRUE(ChangeModelLevel(model, 8));
  EXPECT_EQ(model.type, kModelBsim3N);
  EXPECT_EQ(ParameterCount(model), ModelTypeTable[kModelBsim3N].namedCount);
  EXPECT_DOUBLE_EQ(CellNumber(model, "LEVEL"), 8.0);
  ASSERT_TRUE(SavePartModelToCircuit(doc, model));
  const std::string text = doc.PageText(kTextPage)->Text();
  EXPECT_EQ(text.find("VTO=0.8"), std::string::npos) << text;
  // The load is asked for a plain NMOS but answers with the type that the written LEVEL selects,
  // so callers must use the returned type.
  const PartModelParameters again = LoadPartModelParameters(doc, kModelNmos, "M3");
  EXPECT_EQ(again.type, kModelBsim3N) << text;
}

// A transmission line or switch is in the form its parameters give; a form chosen by the
// user leaves the other form's parameters out of the written statement.
TEST(PartModelParameters, TheLineFormDecidesWhichParametersAreWritten) {
  struct Case {
    const char* statement;
    int type;
    int form;         // read from the statement
    int chosen;       // the other form
    const char* kept; // a parameter of both forms or of the chosen one
    const char* left; // a parameter of the form not chosen
  };
  // In the first row, ZO and TD give form 1. Form 2 is then chosen and LEN set to 7, so the saved
  // text must hold LEN=7 and no ZO. RON in the third row belongs to both forms.
  for (const Case& c : {Case{".MODEL X TRN (ZO=50 TD=1n)", kModelTline, 1, 2, "LEN", "ZO"},
                        Case{".MODEL X TRN (R=1 L=250n C=100p LEN=2)", kModelTline, 2, 1, "ZO", "LEN"},
                        Case{".MODEL X VSWITCH (RON=2 VT=0.5 VH=0.1)", kModelVswitch, 2, 1, "RON", "VT"},
                        Case{".MODEL X ISWITCH (RON=2 ION=2m IOFF=1m)", kModelIswitch, 1, 2, "IT", "ION"}}) {
    CCirDoc doc;
    doc.PageText(kTextPage)->SetText(std::string(c.statement) + "\r\n");
    PartModelParameters model = LoadPartModelParameters(doc, c.type, "X");
    ASSERT_EQ(model.type, c.type) << c.statement;
    EXPECT_EQ(model.lineForm, c.form) << c.statement;
    ChooseLineForm(model, c.chosen);
    const int kept = ParameterIndexNamed(model, c.kept), left = ParameterIndexNamed(model, c.left);
    EXPECT_TRUE(ParameterInLineForm(c.type, kept, c.chosen)) << c.statement;
    EXPECT_FALSE(ParameterInLineForm(c.type, left, c.chosen)) << c.statement;
    // A value for the chosen form; the other form's are dropped on writing.
    ASSERT_EQ(StoreParameterCellText(model, kept, "7"), CellStore::kStored) << c.statement;
    ASSERT_TRUE(SavePartModelToCircuit(doc, model));
    const std::string text = doc.PageText(kTextPage)->Text();
    EXPECT_NE(text.find(std::string(c.kept) + "=7"), std::string::npos) << text;
    // A parameter follows either a blank or the opening parenthesis. Searching with that character
    // in front keeps a longer name with the same ending from matching.
    EXPECT_EQ(text.find(std::string(" ") + c.left + "="), std::string::npos) << text;
    EXPECT_EQ(text.find(std::string("(") + c.left + "="), std::string::npos) << text;
    EXPECT_EQ(LoadPartModelParameters(doc, c.type, "X").lineForm, c.chosen) << text;
  }
  EXPECT_FALSE(HasLineForms(kModelDiode));
  // A diode has no forms, so its parameter counts as included even when form 2 is asked for.
  EXPECT_TRUE(ParameterInLineForm(kModelDiode, 5, 2));
}


// A binned family: the first bin (in text order) whose L and W ranges hold the VALUE's
// sizes, ends included; sizes no bin holds, a VALUE without both sizes, a bin without all
// four limits and a family of another name give none.
TEST(PartModelParameters, TheBinOfABinnedFamilyFollowsTheSizes) {
  CCirDoc doc;
  // NCH.1 and NCH.2 share the limit L=0.5u, NCH.3 lacks WMAX, and NCHX.1 has limits wide enough to
  // hold every size tried below.
  doc.PageText(kTextPage)
      ->SetText(".MODEL NCH.1 NMOS(LEVEL=8 LMIN=0.18U LMAX=0.5U WMIN=1U WMAX=10U)\r\n"
                ".MODEL NCH.2 NMOS(LEVEL=8 LMIN=0.5U LMAX=5U WMIN=1U WMAX=10U)\r\n"
                ".MODEL NCH.3 NMOS(LEVEL=8 LMIN=5U LMAX=9U WMIN=1U)\r\n"
                ".MODEL NCHX.1 NMOS(LEVEL=8 LMIN=0 LMAX=1 WMIN=0 WMAX=1)\r\n");
  // L=0.5u W=2u fits both NCH.1 and NCH.2, and the earlier statement wins. L=6u is within NCH.3's
  // length range, but that bin is incomplete, and NCHX.1 must not step in just because its name
  // starts with NCH.
  struct Case {
    const char* name;
    const char* value;
    const char* bin;
  } cases[] = {
      {"NCH", "L=0.18u W=1u", "NCH.1"},    {"nch", "L = 0.3u W=10u", "NCH.1"}, {"NCH", "L=0.5u W=2u", "NCH.1"},
      {"NCH", "W=2u L=0.6u AD=1p", "NCH.2"}, {"NCH", "L=6u W=2u", ""},        {"NCH", "L=0.3u", ""},
      {"NCH", "L=0.3u W=11u", ""},         {"NCHX", "L=0.5 W=0.5", "NCHX.1"}, {"NC", "L=0.3u W=2u", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BinnedModelName(doc, kModelNmos, c.name, c.value), c.bin) << c.name << " " << c.value;
  EXPECT_EQ(BinnedModelName(doc, kModelDiode, "NCH", "L=0.3u W=2u"), "") << "binning is a MOSFET's";
}

}  // namespace
}  // namespace qv
