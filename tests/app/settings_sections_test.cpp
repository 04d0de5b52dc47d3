// The sections of the settings file owned by the application: preferences, palettes,
// the printer texts, LED colour types, text styles and the tip state, read from the forms
// users' files hold and written back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "expr/calculator.h"
#include "app/app_state.h"
#include "app/component_buttons.h"
#include "core/color_table.h"
#include "core/path_groups.h"
#include "app/led_color_types.h"
#include "app/preferences.h"
#include "app/print_macros.h"
#include "app/settings_file.h"
#include "app/text_styles.h"
#include "app/tip_file.h"
#include "app/tool_buttons.h"
#include "core/key_writers.h"
#include "core/state_registry.h"
#include "solver/transient_state.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// Runs each test from reset state with the settings file inside a temporary home. A test hands
// Load the text of some sections and checks what arrives in the application's state, then takes
// the text of a real save through Saved and picks one section out with Section. So both directions
// are pinned: how the forms in users' files are read, and the exact lines written back.
class SettingsSectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    // Assigned after the reset, so that the reset cannot undo it.
    App().settingsPath = SettingsFilePath();
  }
  // Puts a valid [Main] section ahead of the body, since a file with a wrong type is rejected
  // whole. The version is a parameter because some keys are read differently in older files.
  void Load(const std::string& body, const char* version = "8.00") {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before LoadSettings opens the file. Binary mode keeps the CR LF ends as given.
    std::ofstream(App().settingsPath, std::ios::binary)
        << "[Main]\r\nFileType=QVLT.DAT\r\nVersion=" << version << "\r\n" << body;
    LoadSettings();
  }
  std::string Saved() {
    // EXPECT and not ASSERT: a fatal assertion returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_EQ(SaveSettings(), kMsgOk);
    std::ifstream in(App().settingsPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The lines of one section of the saved file.
  std::vector<std::string> Section(const std::string& saved, const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(saved);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
      // getline splits at LF only, so the CR of each line end is still there and would spoil the
      // comparisons.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') {
        // The name is compared with its case, so this also checks how the header is written. Any
        // other header ends the section.
        inside = line == "[" + name + "]";
        continue;
      }
      // Blank lines are dropped, so the sizes the tests compare count content lines only.
      if (inside && !line.empty()) lines.push_back(line);
    }
    return lines;
  }
  test::TempHome home;
};

TEST_F(SettingsSectionsTest, PreferencesWriteTheirKeysAndCustomColours) {
  // Without a window there is no placement, and its key is left out.
  EXPECT_EQ(Section(Saved(), "Preferences").size(), 254u + 1 + 16);
  Preferences().mainWindowPlacement = WindowPlacement{44, 0, 1, -1, -1, -1, -1, {10, 20, 600, 400}};
  const std::vector<std::string> lines = Section(Saved(), "Preferences");
  ASSERT_EQ(lines.size(), 255u + 1 + 16);
  EXPECT_EQ(lines[0].rfind("Main Window Placement=", 0), 0u);
  EXPECT_EQ(lines[255], "G3D PatchColor=Spectrum");
  EXPECT_EQ(lines[256], "CUSTOM_COLOR_0=0");
  EXPECT_EQ(lines.back(), "CUSTOM_COLOR_15=0");
  const std::string all = Saved();
  EXPECT_NE(all.find("G2D Window Background="), std::string::npos);
  EXPECT_NE(all.find("G2DFFT_Max\r\nG2DFFT_Min\r\nG2DFFT_NPts=1024\r\n"), std::string::npos);  // empty: the key alone
  EXPECT_NE(all.find("FTT AutoScale Harmonics=10"), std::string::npos);
  EXPECT_NE(all.find("Circuit Text Area=Height=-15,FStyle=0,Color=4,Name=Courier New"), std::string::npos) << all;
  EXPECT_NE(all.find(";Default Attributes"), std::string::npos);
  EXPECT_EQ(all.find("Operational Options"), std::string::npos);  // read only
}

TEST_F(SettingsSectionsTest, PreferenceKeysReadInAnyCaseWithTheLegacyOnes) {
  // CUSTOM_COLOR_16 and CUSTOM_COLOR_X name none of the sixteen entries, 0 to 15. The load must
  // get past them and still read the keys that follow.
  Load("[Preferences]\r\nsound=No\r\nGmin Stepping=No\r\nCUSTOM_COLOR_3=16777215\r\ncustom_color_4=255\r\n"
       "CUSTOM_COLOR_16=7\r\nCUSTOM_COLOR_X=7\r\nG3D PatchColor=gRaY\r\nValueFormat=5E\r\n"
       "Convergance Asset=No\r\nFFT Window Background=Color=3\r\nOperatingPointFormat=6F\r\n");
  const PreferenceState& p = Preferences();
  EXPECT_EQ(p.sound, 0);
  EXPECT_EQ(p.customColors[3], 16777215u);
  EXPECT_EQ(p.customColors[4], 255u);
  EXPECT_EQ(p.patchColoring, 2);
  // The single ValueFormat key reaches the formats of both the 2D and the 3D plots.
  EXPECT_STREQ(p.plot2D.formats.valueX.specifier, "5E");
  EXPECT_STREQ(p.plot3D.value[2].specifier, "5E");
  EXPECT_STREQ(p.fftWindow.formats.valueX.specifier, "3");  // the FFT window keeps its own
  EXPECT_EQ(p.convergenceAssist, 0);
  // What other parts read is handed to them.
  EXPECT_EQ(Transient().g_gminStepping, 0);
  EXPECT_EQ(Transient().g_autoAdjustOptions, 0);
  const std::string saved = Saved();
  EXPECT_NE(saved.find("CUSTOM_COLOR_3=16777215\r\n"), std::string::npos);
  EXPECT_NE(saved.find("OperatingPointFormat=6F\r\n"), std::string::npos);
  // An unknown patch colouring changes nothing.
  Load("[Preferences]\r\nG3D PatchColor=Purple\r\n");
  // The load before left 2 here. A load starts from the defaults, so the unknown word leaves the
  // default 1 and not the earlier value.
  EXPECT_EQ(Preferences().patchColoring, 1);
}

TEST_F(SettingsSectionsTest, OlderFilesTakeTheOperationalOptionsWord) {
  Load("[Preferences]\r\nOperational Options=1\r\nSound=No\r\nQuit Warning=Yes\r\n", "7.10");
  // In a 7.10 file the word wins over the single keys: 1 gives sound on in spite of Sound=No, and
  // quit warning off in spite of Quit Warning=Yes.
  EXPECT_EQ(Preferences().sound, 1);
  EXPECT_EQ(Preferences().quitWarning, 0);
  EXPECT_EQ(Preferences().nodeSnap, 0);
  // The same word under version 8.00 has no say over Sound. The test pins these two versions, not
  // where between them the change lies.
  Load("[Preferences]\r\nOperational Options=1\r\nSound=No\r\n", "8.00");
  EXPECT_EQ(Preferences().sound, 0);  // a current file's keys stand
}

TEST_F(SettingsSectionsTest, PalettesTakeOnlyTheUserEntries) {
  Load("[Palettes]\r\nPALETTE_5=255\r\npalette_20=255\r\nPALETTE_64=255\r\n");
  // Entry 5 is not the user's to change, so it keeps its built-in colour although the file gives
  // 255.
  EXPECT_EQ(Colors().rows[5].color, Rgb(128, 0, 128));
  // The number holds red in its lowest byte, so 255 is pure red.
  EXPECT_EQ(Colors().rows[20].color, Rgb(255, 0, 0));
  EXPECT_EQ(Colors().rows[20].paletteColor, PaletteIndex(20));
  const std::vector<std::string> lines = Section(Saved(), "Palettes");
  // All 64 entries are written, the fixed ones too, so a line's index equals the number in its
  // key. PALETTE_64 would be one past the end.
  ASSERT_EQ(lines.size(), 64u);
  EXPECT_EQ(lines[20], "PALETTE_20=255");
  // Red 90, green 145 and blue 171 packed as red + 256 green + 65536 blue, which is 11243866.
  EXPECT_EQ(lines[16], "PALETTE_16=" + std::to_string(90 + 256 * 145 + 65536 * 171));
}

// The Paths dialog's preferred path sets are kept in the settings file.
TEST_F(SettingsSectionsTest, PathGroupsAreReadAndWrittenBack) {
  Load("[Path Groups]\r\nInitialPath=Last\r\nTitle=\"Lab\"\r\nData=\"/d\"\r\nLibrary=\"/l\"\r\nPicture=\"/p\"\r\n");
  ASSERT_EQ(PathGroups().sets.size(), 1u);
  EXPECT_EQ(PathGroups().sets[0].name, "Lab");
  // The lists follow the order of the keys: data, library, picture. The quotes belong to the
  // file's form and are stripped on reading.
  EXPECT_EQ(PathGroups().sets[0].lists[1], "/l");
  EXPECT_EQ(PathGroups().initialPathMode, kInitialPathLast);
  const std::vector<std::string> lines = Section(Saved(), "Path Groups");
  const std::vector<std::string> expected = {"InitialPath=Last", "Title=\"Lab\"", "Data=\"/d\"", "Library=\"/l\"",
                                             "Picture=\"/p\""};
  EXPECT_EQ(lines, expected);
}

TEST_F(SettingsSectionsTest, LedTypesPrinterAndStyleSections) {
  Load("[Analog LED Types]\r\nType_7=Amber,2.05,0.02,32\r\n"
       "[Printer]\r\nField_6=lost\r\nField_2=$user\r\nTitle_Block=yes\r\nHeader=two\\nlines\r\n"
       "[Master Style]\r\nStyle=StyleName=\"Big, Bold\",Height=-20,FStyle=4,Color=9,Name=\"Courier New\"\r\n"
       "[Tip]\r\nshow=No\r\nINDEX=7\r\n");
  ASSERT_EQ(LedColorTypes().size(), 1u);
  EXPECT_EQ(LedColorTypes()[0], (LedColorType{"Amber", "2.05", "0.02", 32}));
  // The keys count from 1 and the array from 0, so Field_2 lands in fields[1].
  EXPECT_EQ(Printing().defaultTitleBlock.fields[1], "$user");
  // The fifth field keeps its default: Field_6 is beyond the last one and must not spill into it.
  EXPECT_EQ(Printing().defaultTitleBlock.fields[4], "Page $page of $maxpage");
  EXPECT_EQ(Printing().defaultTitleBlock.titleBlock, 1);
  // The value holds a backslash and the letter n, two characters. Reading does not turn them into
  // a line break.
  EXPECT_EQ(Printing().header, "two\\nlines");
  ASSERT_EQ(TextStyleList().size(), 1u);
  // The comma inside the quotes belongs to the name and does not end the item.
  EXPECT_EQ(TextStyleList()[0].name, "Big, Bold");
  EXPECT_EQ(TextStyleList()[0].font.height, -20);
  EXPECT_EQ(FontFaceTable()[TextStyleList()[0].font.faceIndex], "Courier New");
  EXPECT_EQ(Tips().show, 0);
  EXPECT_EQ(Tips().index, 7);
  const std::string saved = Saved();
  // Types are numbered by their place in the list when written, so the Type_7 that was read comes
  // back as Type_1.
  EXPECT_EQ(Section(saved, "Analog LED Types"), std::vector<std::string>{"Type_1=Amber,2.05,0.02,32"});
  EXPECT_EQ(Section(saved, "Master Style"),
            std::vector<std::string>{"Style=StyleName=\"Big, Bold\",Height=-20,FStyle=4,Color=9,Name=\"Courier New\""});
  EXPECT_EQ(Section(saved, "Tip"), (std::vector<std::string>{"Show=No", "Index=7"}));
  // An empty LED section gives the defaults; a style section without styles an empty list.
  Load("[Analog LED Types]\r\n[Master Style]\r\n");
  ASSERT_EQ(LedColorTypes().size(), 4u);
  EXPECT_EQ(LedColorTypes()[0], (LedColorType{"Yellow", "2.0", "0.015", 11}));
  EXPECT_EQ(LedColorTypes()[3].name, "Red");
  EXPECT_TRUE(TextStyleList().empty());
}

TEST_F(SettingsSectionsTest, WindowBarDefaultsKeepTheirSideAndButtons) {
  // Registers the handlers for the tool bar sections, so it has to come before the load that
  // relies on them.
  InstallToolBarSettingsSection();
  ResetWindowBarDefaults(1024);
  Load("[Txt Default ToolBar]\r\nPos=Bottom\r\nfind=Off\r\nNOSUCH=On\r\n"
       "[Cir Default ToolBar]\r\nPos=Middle\r\n[LBR Default ToolBar]\r\nPos=right\r\nFIND=Off\r\n");
  auto visible = [](int kind, const std::string& name) {
    // Entries with a negative row have no button in the table and are skipped before the lookup. A
    // button that is not on the bar also gives false, so the saved FIND=Off line checked below is
    // what shows that FIND is there but hidden.
    for (const ButtonEntry& e : DefaultWindowBar(kind)->entries)
      if (e.row >= 0 && ToolButtonTable()[e.row].name == name) return e.visible;
    return false;
  };
  EXPECT_EQ(DefaultWindowBar(2)->position, 3);
  EXPECT_FALSE(visible(2, "FIND"));
  EXPECT_TRUE(visible(2, "SELECT"));
  EXPECT_EQ(DefaultWindowBar(1)->position, 0) << "an unknown side is Left";
  EXPECT_EQ(DefaultWindowBar(3)->position, 2);
  EXPECT_TRUE(visible(3, "FIND")) << "a library's section keeps its side only";
  const std::string saved = Saved();
  const std::vector<std::string> text = Section(saved, "Txt Default ToolBar");
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text[0], "Pos=Bottom");
  EXPECT_NE(std::find(text.begin(), text.end(), "FIND=Off"), text.end());
  EXPECT_NE(std::find(text.begin(), text.end(), "SELECT=On"), text.end());
  EXPECT_EQ(Section(saved, "LBR Default ToolBar"), std::vector<std::string>{"Pos=Right"});
  // Handlers are registered by name outside the fixture; a null one removes them so that they do
  // not carry over into later tests.
  for (const char* name : {"Main Toolbar", "Cir Default ToolBar", "Txt Default ToolBar", "LBR Default ToolBar"})
    SetSettingsSectionHandler(name, nullptr);
}

TEST_F(SettingsSectionsTest, ComponentButtonsPalettesAndLastUsedComponents) {
  InstallToolBarSettingsSection();
  // Defaults: buttons 1 to 14 named, 15 to 20 empty and blank; the palettes' names.
  EXPECT_EQ(ComponentButtons().names[1], "Resistor");
  EXPECT_EQ(ComponentButtons().names[13], "Fixed Analog");
  EXPECT_EQ(ComponentButtons().names[14], "");
  // A value-initialised glyph has all rows zero, which is what blank means here.
  EXPECT_EQ(ComponentButtons().glyphs[14], ComponentGlyph{});
  EXPECT_NE(ComponentButtons().glyphs[0], ComponentGlyph{});
  EXPECT_EQ(ComponentButtons().paletteNames[8], "Palette 9");

  // Palette bars count from 0 to 8 but buttons from 1 to 20, so Bar 9, BITMAP_NAME_21 and
  // BITMAP_DATA_0 all fall just outside their ranges.
  Load("[Component Palette]\r\nBar 0=Passive\r\nbar 3=\r\nBar 9=Nine\r\n"
       "[Tool Bitmaps]\r\nBITMAP_COLS=16\r\nBITMAP_ROWS=15\r\nBITMAP_NAME_2=Capacitor\r\n"
       "bitmap_data_2=1,2,3\r\nBITMAP_NAME_3=\r\nBITMAP_NAME_20=Diode\r\nBITMAP_DATA_20=65535,7\r\n"
       "BITMAP_NAME_21=Twenty-one\r\nBITMAP_DATA_0=9\r\n"
       "[Last Used Components]\r\nMax=10\r\nCOMPONENT_1=NPN\r\nCOMPONENT_2=Resistor\r\n");
  const ComponentButtonState& b = ComponentButtons();
  EXPECT_EQ(b.paletteNames[0], "Passive");
  EXPECT_EQ(b.paletteNames[3], "Digital ICs") << "an empty name is not taken";
  EXPECT_EQ(b.names[1], "Capacitor");
  // Only three rows are given; the rest stay zero.
  EXPECT_EQ(b.glyphs[1], (ComponentGlyph{1, 2, 3}));
  EXPECT_EQ(b.names[2], "") << "an empty name unbinds the button";
  EXPECT_EQ(b.names[19], "Diode");
  EXPECT_EQ(b.glyphs[19], (ComponentGlyph{65535, 7}));
  EXPECT_EQ(LastUsedComponents().texts[0], "NPN");
  EXPECT_EQ(LastUsedComponents().texts[1], "Resistor");

  const std::string saved = Saved();
  const std::vector<std::string> bitmaps = Section(saved, "Tool Bitmaps");
  ASSERT_GE(bitmaps.size(), 4u);
  EXPECT_EQ(bitmaps[0], "BITMAP_COLS=16");
  EXPECT_EQ(bitmaps[1], "BITMAP_ROWS=15");
  auto has = [&bitmaps](const std::string& line) { return std::find(bitmaps.begin(), bitmaps.end(), line) != bitmaps.end(); };
  EXPECT_TRUE(has("BITMAP_NAME_2=Capacitor"));
  // The three rows read are filled up with twelve zeros to the 15 that BITMAP_ROWS states.
  EXPECT_TRUE(has("BITMAP_DATA_2=1,2,3,0,0,0,0,0,0,0,0,0,0,0,0"));
  EXPECT_TRUE(has("BITMAP_NAME_20=Diode"));
  for (const std::string& line : bitmaps) {
    // The equals sign is part of the prefix, so that a longer number starting with the same digits
    // cannot match.
    EXPECT_NE(line.rfind("BITMAP_NAME_3=", 0), 0u) << "an empty name is not written";
    EXPECT_NE(line.rfind("BITMAP_DATA_15=", 0), 0u) << "a blank glyph is not written";
    EXPECT_NE(line.rfind("BITMAP_NAME_21=", 0), 0u) << "only buttons 1 to 20";
  }
  EXPECT_EQ(Section(saved, "Component Palette").front(), "Bar 0=Passive");
  // Bars 0 to 8; the Bar 9 of the file has added no tenth line.
  EXPECT_EQ(Section(saved, "Component Palette").size(), 9u);
  const std::vector<std::string> used = Section(saved, "Last Used Components");
  EXPECT_NE(std::find(used.begin(), used.end(), "COMPONENT_1=NPN"), used.end());

  // A file of 5.40 has a count before each glyph's rows.
  Load("[Tool Bitmaps]\r\nBITMAP_DATA_1=15,4,5,6\r\n", "5.40");
  // The leading 15 is the count and is dropped. Read in the 8.00 form it would have become the
  // first row.
  EXPECT_EQ(ComponentButtons().glyphs[0], (ComponentGlyph{4, 5, 6}));
  // Every load starts from the defaults.
  EXPECT_EQ(ComponentButtons().names[1], "Resistor");
  EXPECT_EQ(ComponentButtons().paletteNames[0], "Analog");
  EXPECT_EQ(LastUsedComponents().texts[0], "");
  for (const char* name : {"Main Toolbar", "Cir Default ToolBar", "Txt Default ToolBar", "LBR Default ToolBar",
                           "Tool Bitmaps", "Component Palette", "Last Used Components"})
    SetSettingsSectionHandler(name, nullptr);
}

TEST_F(SettingsSectionsTest, DefaultsOfTheAreas) {
  // The fixture has written no file at this point, so the values below are the defaults alone.
  LoadSettings();
  EXPECT_EQ(TextStyleList().size(), 9u);
  EXPECT_EQ(TextStyleList()[3].name, "Normal Bold");
  EXPECT_EQ(TextStyleList()[8].font.colour, 9);
  EXPECT_EQ(Printing().footer, "$|Page $Page");
  EXPECT_EQ(Printing().header, "$<$user\\n$company");
  EXPECT_EQ(Preferences().displayStyles[1].colour, 15);
  EXPECT_EQ(Preferences().displayStyles[8].height, -11);  // three quarters of 11 points
  EXPECT_EQ(Preferences().displayStyles[9].height, -10);  // two thirds of -15
  EXPECT_EQ(Preferences().plot2D.waveforms[1].lineColor, 9);
  EXPECT_STREQ(Calculator().format.specifier, "16e");
}

}  // namespace
}  // namespace qv
