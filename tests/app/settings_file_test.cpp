// The settings file: sections found by name in any order and case, unknown ones skipped,
// sections of parts not built yet kept, the whole file rejected on a bad type, the old
// file kept when a save fails, the global options bounded as they are read, and the IBIS
// translation's paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "app/app_state.h"
#include "app/engine_startup.h"
#include "app/global_settings.h"
#include "app/preferences.h"
#include "app/print_macros.h"
#include "app/text_styles.h"
#include "core/key_writers.h"
#include "app/settings_file.h"
#include "core/history_list.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "netlist/statements/options_table.h"
#include "plot/probe_curves.h"
#include "solver/solver_options.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"
#include "translate/ibis_spice_settings.h"

namespace qv {
namespace {

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    App().settingsPath = SettingsFilePath();
  }
  void Write(const std::string& text) { std::ofstream(App().settingsPath, std::ios::binary) << text; }
  std::string Saved() { return test::ReadFileText(App().settingsPath); }
  std::string Text(const char* option) { return OptionsGlobals().texts[static_cast<std::size_t>(FindOptionRow(option))]; }

  test::TempHome home;
};

TEST_F(SettingsFileTest, ShuffledLowerCaseAndUnknownSectionsReadAndWriteBack) {
  Write(
      "[Global Settings]\r\nRELTOL=5m\r\nmethod=gear\r\nNOSUCHKEY=1\r\n\r\n"
      "[Unknown Section]\r\nA=1\r\n"
      "[main]\r\nFileType=QVLT.DAT\r\nVersion=8.00\r\nQVLTDATA=/data/here\r\n"
      "[Last Loaded Files]\r\nMax=10\r\nFile1=/x/amp.ckt\r\n"
      "[probe]\r\nTransient=1,2,3\r\n");
  LoadSettings();
  EXPECT_EQ(Text("RELTOL"), "5m");
  EXPECT_DOUBLE_EQ(Options().RELTOL, 5e-3);
  EXPECT_EQ(OptionsGlobals().g_methodChoice, 0);
  EXPECT_EQ(Paths().userPaths[kPathData], "/data/here");
  EXPECT_EQ(RecentFileList().texts[0], "/x/amp.ckt");

  ASSERT_EQ(SaveSettings(), kMsgOk);
  const std::string saved = Saved();
  // The sections come back in the file's order, the unknown one is gone, the probe
  // settings (their owner is not built) are kept as read.
  EXPECT_EQ(saved.find("[Main]\r\nFileType=QVLT.DAT\r\nVersion=8.00\r\n"), 0u);
  EXPECT_LT(saved.find("[Global Settings]"), saved.find("[Probe]\r\nTransient=1,2,3\r\n"));
  EXPECT_NE(saved.find("RELTOL=5m\r\n"), std::string::npos);
  EXPECT_NE(saved.find("METHOD=GEAR\r\n"), std::string::npos);
  EXPECT_EQ(saved.find("Unknown Section"), std::string::npos);
  EXPECT_NE(saved.find("File1=/x/amp.ckt"), std::string::npos);

  // And what was written reads back to the same file.
  ResetAllState();
  App().settingsPath = SettingsFilePath();
  LoadSettings();
  ASSERT_EQ(SaveSettings(), kMsgOk);
  EXPECT_EQ(Saved(), saved);
}

TEST_F(SettingsFileTest, OptionsOutOfRangeAreBoundedAndTheTextShowsTheBound) {
  Write("[Main]\r\nFileType=QVLT.DAT\r\n[Global Settings]\r\nGMIN=0\r\nWIDTH=5000\r\nDIGIOLVL=7\r\n"
        "TNOM=-4\r\nSEED=-9\r\nABSTOL=1pA\r\nMETHOD=trap\r\n");
  LoadSettings();
  EXPECT_EQ(Text("GMIN"), "1e-20");
  EXPECT_DOUBLE_EQ(Options().GMIN, 1e-20);
  EXPECT_EQ(Text("WIDTH"), "1000");
  EXPECT_EQ(OptionsGlobals().values.WIDTH, 1000);
  EXPECT_EQ(Text("DIGIOLVL"), "5");
  EXPECT_EQ(Text("TNOM"), "0");
  EXPECT_EQ(Text("SEED"), "-1");
  EXPECT_EQ(Text("ABSTOL"), "1pA");  // in range: the text stays as typed
  EXPECT_EQ(OptionsGlobals().g_methodChoice, 1);
  EXPECT_EQ(Text("RELTOL"), "1m");  // missing key: the standard default
}

TEST_F(SettingsFileTest, TheColumnsFollowTheSettingsTableRowByRow) {
  for (int i = 0; i < kGlobalSettingsCount; ++i)
    EXPECT_STREQ(GlobalSettingColumnsOf(i).name, GlobalSettingsTable()[static_cast<std::size_t>(i)].name);
}

TEST_F(SettingsFileTest, BadFileTypeMissingAndEmptyFilesLeaveTheDefaults) {
  const char* cases[] = {
      "[Main]\r\nFileType=SOMETHING\r\n[Global Settings]\r\nRELTOL=5m\r\n",  // bad type
      "",                                                                   // empty
      "\x01\x02garbage\r\n[Global",                                          // no section at all
  };
  for (const char* text : cases) {
    Write(text);
    LoadSettings();
    EXPECT_EQ(Text("RELTOL"), "1m") << text;
    EXPECT_EQ(Paths().userPaths[kPathData], DefaultDataPath());
  }
  std::filesystem::remove(App().settingsPath);
  LoadSettings();
  EXPECT_EQ(Text("RELTOL"), "1m");
}

TEST_F(SettingsFileTest, AFileThatAlreadyHoldsTheSettingsIsNotRewritten) {
  LoadSettings();
  ASSERT_EQ(SaveSettings(), kMsgOk);
  const auto inode = [] {
    struct stat st {};
    return ::stat(App().settingsPath.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const auto first = inode();
  ASSERT_NE(first, 0u);
  // Nothing changed: the same file stays (a rewrite renames a new file into its place).
  ASSERT_EQ(SaveSettings(), kMsgOk);
  EXPECT_EQ(inode(), first);
  // A change is written.
  RecentFileList().Add("/x/changed.cir");
  ASSERT_EQ(SaveSettings(), kMsgOk);
  EXPECT_NE(inode(), first);
  EXPECT_NE(Saved().find("/x/changed.cir"), std::string::npos);
}

TEST_F(SettingsFileTest, OlderFileTypeAndDataKeyAreAccepted) {
  Write("[Main]\r\nFileType=QV5.DAT\r\nQV5DATA=/old/data\r\n");
  LoadSettings();
  EXPECT_EQ(Paths().userPaths[kPathData], "/old/data");
}

TEST_F(SettingsFileTest, SavingIsSkippedInBatchModeAndAfterAFatalStart) {
  Write("old");
  App().g_batchMode = kBatchList;
  EXPECT_EQ(SaveSettings(), kMsgOk);
  EXPECT_EQ(Saved(), "old");
  App().g_batchMode = kBatchNone;
  App().g_settingsFrozen = 1;
  EXPECT_EQ(SaveSettings(), kMsgOk);
  EXPECT_EQ(Saved(), "old");
}

TEST_F(SettingsFileTest, AFailedSaveKeepsTheOldFile) {
  Write("[Main]\r\nFileType=QVLT.DAT\r\n");
  // The new file cannot be made: a folder stands where it would be written.
  std::filesystem::create_directory(App().settingsPath + ".new-" + std::to_string(getpid()));
  EXPECT_NE(SaveSettings(), kMsgOk);
  EXPECT_EQ(Saved(), "[Main]\r\nFileType=QVLT.DAT\r\n");
}

TEST_F(SettingsFileTest, VersionFiveThreeLayoutIsRead) {
  // Written in that layout by the same serialisers, with values of our own.
  ResetGlobalSettingTexts(true);
  OptionsGlobals().texts[static_cast<std::size_t>(FindOptionRow("RELTOL"))] = "3m";
  Paths().userPaths[kPathData] = "/legacy/data";
  RecentFileList().Add("/legacy/one.cir");
  App().g_statusBarAtStartup = 0;
  Printing().header = "head\\nline";
  TextStyleList()[1].font.style = 4;
  TextStyleList()[1].font.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace("Courier New"));
  Preferences().sound = 0;
  Preferences().nodeSnap = 0;
  {
    SettingsFile file;
    ASSERT_EQ(file.Create(App().settingsPath), kMsgOk);
    file.fileVersion = kLegacySettingsVersion;
    EXPECT_EQ(SerializeLegacySettings(file), kMsgOk);
    file.Close();
  }
  ResetAllState();
  App().settingsPath = SettingsFilePath();
  LoadSettings();
  EXPECT_EQ(Text("RELTOL"), "3m");
  EXPECT_EQ(Paths().userPaths[kPathData], "/legacy/data");
  EXPECT_EQ(RecentFileList().texts[0], "/legacy/one.cir");
  EXPECT_EQ(App().g_statusBarAtStartup, 0);
  EXPECT_EQ(Printing().header, "head\\nline");
  EXPECT_EQ(TextStyleList()[1].font.style, 4);
  EXPECT_EQ(FontFaceTable()[TextStyleList()[1].font.faceIndex], "Courier New");
  EXPECT_EQ(TextStyleList()[1].name, "Big");  // the names are not in that layout
  EXPECT_EQ(Preferences().sound, 0);
  EXPECT_EQ(Preferences().nodeSnap, 0);
  EXPECT_EQ(Preferences().quitWarning, 1);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(SettingsFileTest, IbisSectionKeepsTheTranslationPaths) {
  InstallEngine();
  const std::string longName = "/x/" + std::string(300, 'a') + ".ibs";
  Write("[Main]\r\nFileType=QVLT.DAT\r\nVersion=8.00\r\n[IBIS]\r\nInput File=/x/buf.ibs\r\nOutput File=" + longName + "\r\n");
  LoadSettings();
  EXPECT_EQ(ibis::IbisTranslation().inputPath, "/x/buf.ibs");
  EXPECT_EQ(ibis::IbisTranslation().outputPath, longName.substr(0, 260));
  ibis::IbisTranslation().outputPath = "/x/buf.lib";
  ASSERT_EQ(SaveSettings(), kMsgOk);
  EXPECT_NE(Saved().find("[IBIS]\r\nInput File=/x/buf.ibs\r\nOutput File=/x/buf.lib\r\n"), std::string::npos) << Saved();
}

// Probe mode's choices per analysis kind are kept: trace and save modes, separate plot
// groups and the plot group come back after a save and a load, each kind its own.
TEST_F(SettingsFileTest, ProbeChoicesPerKindSurviveASaveAndALoad) {
  LoadSettings();
  ProbeSettings& ac = Probe().settings[1];
  ac.traceMode = kProbeOneCurve;
  ac.saveMode = kProbeSaveAll;
  ac.separate = 1;
  ac.plotGroup = 3;
  ASSERT_EQ(SaveSettings(), kMsgOk);
  EXPECT_NE(Saved().find("[Probe]"), std::string::npos);
  ResetSettings(true);
  ASSERT_EQ(Probe().settings[1].traceMode, kProbeManyCurves) << "the defaults come back";
  LoadSettings();
  const ProbeSettings& back = Probe().settings[1];
  EXPECT_EQ(back.traceMode, kProbeOneCurve);
  EXPECT_EQ(back.saveMode, kProbeSaveAll);
  EXPECT_EQ(back.separate, 1);
  EXPECT_EQ(back.plotGroup, 3);
  EXPECT_EQ(Probe().settings[0].traceMode, kProbeManyCurves) << "the transient kind kept its own";
  EXPECT_EQ(Probe().settings[2].saveMode, kProbeSaveVandI);
  // A hand-written section reads without regard to case; anything but One and All means
  // Many and V and I.
  Write("[Main]\r\nFileType=QVLT.DAT\r\n[Probe]\r\ndc trace=one\r\nDC Save=all\r\nTransient Trace=Lots\r\n");
  Probe().settings[0].traceMode = kProbeOneCurve;
  LoadSettings();
  EXPECT_EQ(Probe().settings[2].traceMode, kProbeOneCurve);
  EXPECT_EQ(Probe().settings[2].saveMode, kProbeSaveAll);
  EXPECT_EQ(Probe().settings[0].traceMode, kProbeManyCurves);
}

}  // namespace
}  // namespace qv
