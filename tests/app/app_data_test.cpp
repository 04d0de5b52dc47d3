// The data halves of the application's windows: document types, colours, fonts, LED
// types, print macros, tips, find in files, work files and the circuit documents' undo
// steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis/numeric_output_banner.h"
#include "core/color_table.h"
#include "core/document_types.h"
#include "app/find_in_files.h"
#include "app/document_font.h"
#include "core/font_records.h"
#include "app/led_color_types.h"
#include "app/print_macros.h"
#include "app/text_styles.h"
#include "app/tip_file.h"
#include "app/work_files.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/electrical_types.h"
#include "core/key_writers.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "core/undo_list.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The tests write to process-wide tables such as Paths(), Colors(), Tips() and FindInFiles(), so
// SetUp resets them before each test and no test sees what another left. The member home is
// constructed before SetUp runs, so the temporary home already exists when the default paths are
// set.
class AppDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    InitDefaultPaths(true);
  }
  // Missing parent folders are made first, because opening a stream does not create them. The
  // stream is a temporary that closes at the end of its statement, so the file is complete when
  // the path is returned. Binary mode keeps line ends as written, which the byte positions and
  // sizes expected below rely on. The default text is one byte long.
  fs::path Touch(const fs::path& path, const std::string& text = "x") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  test::TempHome home;
};

TEST_F(AppDataTest, DocumentTypesByExtensionAndPathList) {
  const fs::path data = DefaultDataPath();
  Paths().userPaths[kPathLibrary] = (home.path() / "lib").string();
  Touch(data / "amp.CIR");
  Touch(home.path() / "lib" / "amp.MAC");
  // The name goes in and out: a bare name that is found comes back as the full path, while one
  // without a match comes back unchanged.
  std::string name = "amp";
  EXPECT_EQ(GetFileDocumentType(name, kTypeForOpen, -1), kDocumentCircuit);
  EXPECT_EQ(name, (data / "amp.CIR").string());  // the rows are tried in table order
  name = "nothing";
  EXPECT_EQ(GetFileDocumentType(name, kTypeForOpen, -1), kDocumentUnknown);
  EXPECT_EQ(name, "nothing");
  EXPECT_EQ(DocumentTypeOfPath("notes.txt"), kDocumentUnknown);
  // The same extension gave no type by DocumentTypeOfPath above; here, without flags or a wanted
  // type, it counts as SPICE text.
  name = "/x/notes.txt";
  EXPECT_EQ(GetFileDocumentType(name, 0, -1), kDocumentSpiceText);
  // For saving, the wanted type decides: an extension foreign to it is replaced, so .txt becomes
  // .CIR, but one that the type accepts, like .mac below, stays as typed.
  name = "/x/amp.txt";
  EXPECT_EQ(GetFileDocumentType(name, kTypeForSave, kDocumentCircuit), kDocumentCircuit);
  EXPECT_EQ(name, "/x/amp.CIR");
  name = "/x/amp.mac";
  GetFileDocumentType(name, kTypeForSave, kDocumentCircuit);
  EXPECT_EQ(name, "/x/amp.mac");
  name = "/x/models.lib";
  EXPECT_EQ(GetFileDocumentType(name, kTypeForSave, kDocumentBinaryLibrary), kDocumentBinaryLibrary);
  EXPECT_EQ(name, "/x/models.LBR");
}

TEST_F(AppDataTest, ColourLookupsAndPaletteEditing) {
  EXPECT_EQ(FindNearestColorIndex(Rgb(255, 0, 0)), 9);
  EXPECT_EQ(FindNearestColorIndex(Rgb(128, 0, 128)), 5);  // also row 55: the lower row
  // No row has this exact colour; row 9, pure red, is one step away in a single component.
  EXPECT_EQ(FindNearestColorIndex(Rgb(254, 0, 0)), 9);
  std::array<ColorRef, kPaletteEntries> saved{};
  // Edits go to a working palette that GetEditingPaletteColor reads. The rows that windows draw
  // with change at the commit, so a cancelled edit leaves them at their defaults.
  BeginPaletteEdit(saved);
  SetEditingPaletteColor(20, Rgb(1, 2, 3));
  SetEditingPaletteColor(3, Rgb(1, 2, 3));  // fixed colours are not edited
  EXPECT_EQ(GetEditingPaletteColor(20, true), Rgb(1, 2, 3));
  EXPECT_EQ(Colors().rows[20].color, DefaultPaletteColor(20));  // windows keep their colours
  CancelPaletteEdit(saved);
  EXPECT_EQ(Colors().rows[20].color, DefaultPaletteColor(20));
  // The cancelled edit is gone, so entry 20 has to be set again before the commit can carry it
  // into the rows.
  BeginPaletteEdit(saved);
  SetEditingPaletteColor(20, Rgb(1, 2, 3));
  CommitPaletteEdit();
  EXPECT_EQ(Colors().rows[20].color, Rgb(1, 2, 3));
  EXPECT_EQ(Colors().rows[3].color, Rgb(128, 128, 0));
}

TEST_F(AppDataTest, FontRecordsConvertBothWays) {
  FontSpec font;
  SetDefaultFont(font);
  font.style = kFontBold | kFontUnderline;
  LogFontRecord logFont = FontSpecToLogFont(font);
  EXPECT_EQ(logFont.weight, 700);
  EXPECT_EQ(logFont.underline, 1);
  EXPECT_EQ(logFont.faceName, "Arial");
  FontSpec back;
  // A LogFontRecord brings no colour back, so the conversion must leave the target's own colour
  // alone; 6 is set here to show that it survives.
  back.colour = 6;
  LogFontToFontSpec(back, logFont);
  EXPECT_EQ(back.style, 5);
  EXPECT_EQ(back.colour, 6);
  // Weight 700 came back as bold and 600 does not, so the limit lies above 600.
  logFont.weight = 600;
  LogFontToFontSpec(back, logFont);
  EXPECT_EQ(back.style & kFontBold, 0);
  EXPECT_EQ(FindOrAddFontFace("courier new"), FindOrAddFontFace("Courier NEW"));
  // Face names are cut to 31 characters, the room a Windows LOGFONT has beside its terminating
  // null.
  const int face = FindOrAddFontFace(std::string(40, 'f'));
  EXPECT_EQ(FontFaceTable()[static_cast<std::size_t>(face)].size(), 31u);
  // A positive height is taken as the point size itself; a negative one is converted at 96 pixels
  // per inch: 16 x 72 / 96 = 12. Back again, 11 x 96 / 72 = 14.67 rounds to 15 and gets the minus
  // sign.
  EXPECT_EQ(FontHeightToPointSize(12), 12);
  EXPECT_EQ(FontHeightToPointSize(-16), 12);
  EXPECT_EQ(PointSizeToFontHeight(11), -15);
  EXPECT_EQ(MulDiv(-16, 72, 96), -12);
  // Halves round away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
  EXPECT_EQ(MulDiv(5, 1, 2), 3);
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
}

TEST_F(AppDataTest, CircuitUndoStepsRestoreFontAndText) {
  CTxtDoc doc;
  doc.mainView = &doc;
  const int page = doc.FindTextPage();
  doc.PageText(page)->SetText("R1 1 0 1K");
  const FontSpec before = doc.textFont;
  SetDocumentFont(doc, FontSpec{-20, 1, 4, 9}, true);
  // The step keeps the page's text as it is at this call, so it must be saved before SetText
  // changes the page.
  doc.SaveTextPageUndo(page, "Analysis limits change");
  doc.PageText(page)->SetText("R1 1 0 2K\r\n.TRAN 1U 1M");
  EXPECT_EQ(UndoMenuState(doc, false).text, "&Undo Analysis limits change\tCtrl+Z");
  // Steps are undone newest first, the text and then the font, and redone in the opposite order.
  // Redo brings back the text that was set after the step was saved, so undoing has to keep the
  // text it replaces.
  ASSERT_TRUE(UndoLastStep(doc));
  EXPECT_EQ(doc.PageText(page)->Text(), "R1 1 0 1K");
  ASSERT_TRUE(UndoLastStep(doc));
  EXPECT_EQ(doc.textFont, before);
  ASSERT_TRUE(RedoNextStep(doc));
  EXPECT_EQ(doc.textFont, (FontSpec{-20, 1, 4, 9}));
  ASSERT_TRUE(RedoNextStep(doc));
  EXPECT_EQ(doc.PageText(page)->Text(), "R1 1 0 2K\r\n.TRAN 1U 1M");
}

TEST_F(AppDataTest, LedTypesOfParts) {
  std::string name, on, current;
  ParseLedType("Orange, {VF*2} 0.01", name, on, current);
  EXPECT_EQ(name, "Orange");
  EXPECT_EQ(on, "{VF*2}");
  EXPECT_EQ(current, "0.01");
  // The three strings still hold the parts of the previous call; a text without a comma must clear
  // them, not leave them as they were.
  ParseLedType("no comma", name, on, current);
  EXPECT_TRUE(name.empty() && on.empty() && current.empty());
  // Commas separate the fields of a "COLOR" text, so one inside a field is dropped: "2,1" becomes
  // "21". The empty current gets the default.
  EXPECT_EQ(MakeLedColorType("", "2,1", "", 3), (LedColorType{"", "21", ".015", 3}));
  CTxtDoc doc;
  CircuitElement* part = doc.NewElement();
  EXPECT_EQ(GetLedColorType(part), 9);
  SetAttributeValue(doc.circuit, *part, "COLOR_INDEX", std::string_view("12"));
  SetAttributeValue(doc.circuit, *part, "COLOR", std::string_view("Blue,3.4,0.012"));
  EXPECT_EQ(GetLedColorType(part), 12);
  GetLedTypeTexts(part, name, on, current);
  EXPECT_EQ(on, "3.4");
}

TEST_F(AppDataTest, LedEntryOfAPartIsFoundOrAddedOnceAndGivenBack) {
  CTxtDoc doc;
  CircuitElement* part = doc.NewElement();
  // No "COLOR": an entry of empty name with the default on voltage and current, added once.
  const int added = FindOrAddLedColorType(part);
  EXPECT_EQ(added, 4);
  EXPECT_EQ(LedColorTypes()[4], (LedColorType{"", "2", ".015", 9}));
  EXPECT_EQ(FindOrAddLedColorType(part), added);
  // Giving a type to a part without "COLOR" changes nothing.
  ApplyLedColorType(doc.circuit, *part, LedColorTypes()[2]);
  EXPECT_EQ(FindAttribute(part, "COLOR"), nullptr);
  // The match takes in the colour index as well as the text: with the default index 9 this is a
  // new entry, and with "COLOR_INDEX" 11 the same text finds entry 0.
  SetAttributeValue(doc.circuit, *part, "COLOR", std::string_view("Yellow,2.0,0.015"));
  EXPECT_EQ(FindOrAddLedColorType(part), 5) << "the colour index differs (9, not 11)";
  SetAttributeValue(doc.circuit, *part, "COLOR_INDEX", std::string_view("11"));
  EXPECT_EQ(FindOrAddLedColorType(part), 0);
  // Now that the part has a "COLOR", applying a type rewrites both that attribute and the colour
  // index.
  ApplyLedColorType(doc.circuit, *part, LedColorTypes()[2]);
  EXPECT_EQ(GetAttributeValue(part, "COLOR"), "Blue,3.4,0.012");
  EXPECT_EQ(GetLedColorType(part), 12);
}

TEST_F(AppDataTest, TextStyleMatching) {
  const FontSpec normal = TextStyleList()[0].font;
  // The result is the style's list index plus one, which leaves 0 for no match and agrees with the
  // combo box, whose item 0 is the prompt.
  EXPECT_EQ(FindMatchingTextStyle(normal), 1);
  FontSpec other = normal;
  other.colour = 5;
  EXPECT_EQ(FindMatchingTextStyle(other), 0);  // differs only in colour
  EXPECT_EQ(TextStyleComboItems()[0], "<Select Style>");
  SetTextStyleAt(12, TextStyle{normal, "Far"});
  EXPECT_EQ(TextStyleList().size(), 13u);
}

TEST_F(AppDataTest, PrintMacrosExpandOnce) {
  TitleMacros().userName = "me $user";
  TitleMacros().companyName = "Volts";
  // $nameext has to be recognised before its prefix $name, or it would give "ampext". The user
  // name itself contains "$user", which must stay as text: inserted values are not expanded again.
  std::string text = "$NAME/$name/$nameext $user";
  ExpandPageMacros(text, "amp.cir", 2, 3);
  EXPECT_EQ(text, "amp/amp/amp.cir me $user");
  CCirDoc doc;
  doc.SetPathName("/x/amp.cir");
  doc.circuit.pages[0].name = "Main";
  doc.titleBlockFields[0] = "$pagename $page/$maxpage";
  doc.titleBlockFields[1] = "Sheet $sheet of $maxsheet  ";
  EXPECT_EQ(ExpandTitleField(doc, 0, 1, 4, 2, 5), "Main 1/4");
  EXPECT_EQ(ExpandTitleField(doc, 1, 1, 4, 2, 5), "Sheet 2 of 5  ");
  // With one title for all sheets, a sheet number has no single value, so both sheet macros print
  // n\a.
  doc.titleBlockOneTitle = 1;
  EXPECT_EQ(ExpandTitleField(doc, 1, 1, 4, 2, 5), "Sheet n\\a of n\\a  ");
  EXPECT_EQ(EditTextToStoredText("two\r\nlines"), "two\\nlines");
  EXPECT_EQ(StoredTextToEditText("two\\nlines"), "two\r\nlines");
  EXPECT_EQ(TitleBlockMacroHelpText().substr(0, 36), "$NAME\tThis prints the circuit name.\r");
}

TEST_F(AppDataTest, TipsAreTakenInRange) {
  const std::string path = (home.path() / "tip.qv8").string();
  ASSERT_EQ(WriteTipFile(path, {"First\nbody 0", "Second", "Third\nbody 2", "Fourth", "Fifth"}), kMsgOk);
  std::string text;
  // An index outside the five tips wraps round and is stored back: 7 becomes 2, and -1 becomes 4,
  // the last tip.
  Tips().index = 7;
  ASSERT_TRUE(LoadTipFrom(path, text));
  EXPECT_EQ(text, "Third\nbody 2");
  EXPECT_EQ(Tips().index, 2);
  Tips().index = -1;
  ASSERT_TRUE(LoadTipFrom(path, text));
  EXPECT_EQ(text, "Fifth");
  EXPECT_EQ(Tips().index, 4);
  // A missing file shows the kind of its error and the reason.
  ASSERT_TRUE(LoadTipFrom((home.path() / "none.qv8").string(), text));
  EXPECT_EQ(text.substr(0, 6), "Error\n");
  // Counts and offsets that point outside the file give no tip.
  std::ofstream(path, std::ios::binary) << std::string("\xff\xff\xff\x7f\x08\0\0\0", 8);
  EXPECT_FALSE(LoadTipFrom(path, text));
  std::ofstream(path, std::ios::binary) << std::string("\x01\0\0\0\x0c\0\0\0\0\0\0\0\xff\xff\0\0ab", 18);
  EXPECT_FALSE(LoadTipFrom(path, text));
  std::ofstream(path, std::ios::binary) << std::string("\0\0\0\0", 4);
  EXPECT_FALSE(LoadTipFrom(path, text));
}

TEST_F(AppDataTest, FindInFilesSearchesFoldersAndTypesInOrder) {
  const fs::path one = home.path() / "one", two = home.path() / "two";
  Touch(one / "a.cir", "not a circuit");
  // The first line is 8 characters and a line end, so the matching line starts at byte 9, the code
  // expected below.
  Touch(one / "amp.lib", "* models\n.MODEL QN NPN\n");
  Touch(one / "b.cirx", "QN");
  fs::create_directories(one / "folder.lib");  // a folder is no file to search
  Touch(two / "c.lib", "no match here\n");
  Touch(two / "sub" / "d.lib", "first\n.model qn npn\n");
  FindInFiles().field = kFindText;
  FindRun run = SearchFiles("*.cir;*.lib", one.string() + ";" + two.string(), "qn");
  ASSERT_EQ(run.results.size(), 1u);
  EXPECT_EQ(run.results[0].path, (one / "amp.lib").string());
  EXPECT_EQ(run.results[0].code, 9);  // the file position of the matching line
  EXPECT_EQ(run.searched, 3);         // a.cir (no circuit), amp.lib, c.lib; not b.cirx
  EXPECT_EQ(run.lines.back(), "Total files found=1 Total files searched=3");
  // The first search passed over sub/d.lib; with subfolders on it is found, at byte 6, just after
  // "first" and its line end.
  FindInFiles().subfolders = 1;
  run = SearchFiles("*.lib", two.string(), "QN");
  ASSERT_EQ(run.results.size(), 1u);
  EXPECT_EQ(run.results[0].path, (two / "sub" / "d.lib").string());
  EXPECT_EQ(run.results[0].code, 6);
  FindInFiles().field = kFindDefinition;
  run = SearchFiles("*.cir", one.string(), "");
  EXPECT_EQ(run.lines, (std::vector<std::string>{"Missing definition.", "Total files found=0 Total files searched=0"}));
  FindInFiles().field = kFindShape;
  run = SearchFiles("*.lib", one.string(), "QN");
  EXPECT_EQ(run.lines[0], "Search in " + (one / "amp.lib").string() + " must be type TEXT.");
  // TakeListItem removes the item it returns from the front of the list. Empty items are skipped,
  // outer blanks are trimmed, and quotes keep a semicolon inside an item. An empty result marks
  // the end of the list.
  std::string list = " ;\"a;b\"; c ;";
  EXPECT_EQ(TakeListItem(list), "a;b");
  EXPECT_EQ(TakeListItem(list), "c");
  EXPECT_EQ(TakeListItem(list), "");
}

TEST_F(AppDataTest, WorkFilesByTypeInEachFolderOnce) {
  const fs::path data = DefaultDataPath();
  // The data folder is also listed as a library folder, yet its files must be reported once.
  Paths().userPaths[kPathLibrary] = data.string() + ";" + (home.path() / "lib").string();
  Touch(data / "amp.TNO");
  Touch(data / "amp.CIR_BAK", "12345");
  Touch(home.path() / "lib" / "x.cir_bak");
  std::string index;
  GetPathEntry(kPathLibraryIndex, index, 0);
  Touch(fs::path(index) / "nom.inx");
  Touch(fs::path(index) / "old.TNO");
  fs::create_directories(data / "runs.tno");  // a folder is no work file
  EXPECT_EQ(PresentCleanupTypes(), (std::vector<int>{0, 9, 16}));
  std::vector<WorkFile> files;
  // The files come type by type, then folder by folder, with extensions matched in any case. The
  // .TNO file in the index folder is left out.
  ScanCleanupFiles({0, 16}, false, files);
  ASSERT_EQ(files.size(), 3u);  // the index folder holds only index files
  EXPECT_EQ(files[0].path, (data / "amp.TNO").string());
  EXPECT_EQ(files[1].path, (data / "amp.CIR_BAK").string());
  // One byte from Touch's default text and five from "12345" make 6.
  EXPECT_EQ(CleanupSummary({files[0], files[1]}), "Files selected=2 Total size=6");
  DeleteWorkFiles({files[0]});
  files.clear();
  ScanCleanupFiles({0}, false, files);
  EXPECT_TRUE(files.empty());
  EXPECT_EQ(CleanupSummary({}), "Files selected=0 Total size=0");
}

}  // namespace
}  // namespace qv
