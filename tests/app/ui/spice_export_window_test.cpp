// File > Schematic to SPICE Text File... on the example schematic, as a user runs it: the
// dialog's choices, the file it writes and the SPICE text window that opens on it.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "circuit/cct_doc.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/component_definition.h"
#include "translate/spice_export_settings.h"
#include "translate/ui/spice_export_dialog.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

using SpiceExportWindowTest = MainWindowTest;

TEST_F(SpiceExportWindowTest, TheExampleSchematicExportsAsSpice3TextAndOpens) {
  const fs::path circuit = home.path() / "rc_schematic.cir";
  fs::copy_file(test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir", circuit);
  {
    BoxAnswerer import(kButtonOk);
    ASSERT_TRUE(Open(circuit));
  }
  ASSERT_TRUE(Enabled(kSpiceExportCommand));
  std::string shownPath;
  bool makeSubcktOff = false;
  WhenModalShows([&](QWidget* dialog) {
    shownPath = FindControlAs<QLineEdit>(dialog, 115)->text().toStdString();
    makeSubcktOff = !FindControlAs<QCheckBox>(dialog, 19617)->isChecked();
    FindControlAs<QRadioButton>(dialog, 19603)->click();  // SPICE3
    FindControlAs<QCheckBox>(dialog, 19608)->setChecked(true);   // Transient
    FindControlAs<QCheckBox>(dialog, 19609)->setChecked(false);  // AC
    FindControlAs<QPushButton>(dialog, kIdOk)->click();
  });
  window->Command(kSpiceExportCommand);
  const fs::path written = home.path() / "rc_schematic.CKT";
  EXPECT_EQ(shownPath, written.string());
  EXPECT_TRUE(makeSubcktOff);
  ASSERT_TRUE(fs::exists(written));
  const std::string text = ReadFile(written);
  EXPECT_EQ(text.rfind(circuit.string() + " Transient Analysis\n", 0), 0u) << text;
  for (const char* line : {"\nV1 1 0 1\n", "\nR1 1 OUT 1K\n", "\nC1 OUT 0 100N\n", "\n.PRINT TRAN V(OUT)\n", "\n.TRAN ", "\n.PROBE\n", "\n.END\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.substr(text.size() - 19), ";$SpiceType=SPICE3\n");
  // The written text is open in a SPICE text window that reads it as SPICE3.
  auto* opened = dynamic_cast<CCTDoc*>(GetTopDocument());
  ASSERT_TRUE(opened);
  EXPECT_EQ(fs::path(opened->PathName()), written);
  EXPECT_EQ(opened->spiceDialect, 19603);
}

// Make SUBCKT through the dialog: the file becomes NAME.LIB in the library folder, the
// subcircuit is written with the pins typed, and a component of that name is made.
TEST_F(SpiceExportWindowTest, MakeSubcktWritesTheLibraryFileAndMakesItsComponent) {
  const fs::path circuit = home.path() / "rc_schematic.cir";
  fs::copy_file(test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir", circuit);
  {
    BoxAnswerer import(kButtonOk);
    ASSERT_TRUE(Open(circuit));
  }
  std::string shownPath, promptTitle, browsedPath;
  bool analysesOff = false;
  WhenModalShows([&](QWidget* dialog) {
    FindControlAs<QCheckBox>(dialog, 19617)->click();  // Make SUBCKT
    analysesOff = !FindControlAs<QCheckBox>(dialog, 19608)->isEnabled();
    FindControlAs<QLineEdit>(dialog, 19618)->setText("RCNET");
    FindControlAs<QLineEdit>(dialog, 19619)->setText("OUT");
    shownPath = FindControlAs<QLineEdit>(dialog, 115)->text().toStdString();
    // Browse...: the name typed into the program's file dialog.
    TypeIntoFilePrompt((home.path() / "rcnet.lib").string(), &promptTitle);
    FindControlAs<QPushButton>(dialog, 19614)->click();
    browsedPath = FindControlAs<QLineEdit>(dialog, 115)->text().toStdString();
    FindControlAs<QPushButton>(dialog, kIdOk)->click();
  });
  BoxAnswerer boxes(kButtonOk);
  window->Command(kSpiceExportCommand);
  SpiceExport().makeSubckt = 0;
  EXPECT_EQ(promptTitle, "SPICE Text File");
  EXPECT_EQ(fs::path(browsedPath), home.path() / "rcnet.lib");
  EXPECT_EQ(boxes.count, 0) << (boxes.texts.empty() ? "" : boxes.texts.front());
  EXPECT_TRUE(analysesOff);
  ASSERT_FALSE(shownPath.empty());
  EXPECT_EQ(fs::path(shownPath).filename().string(), "rc_schematic.LIB");
  const fs::path written = home.path() / "rcnet.lib";
  ASSERT_TRUE(fs::exists(written));
  const std::string text = ReadFile(written);
  for (const char* line : {"\n.SUBCKT RCNET OUT \n", "\nR1 1 OUT 1K\n", "\n.ENDS RCNET\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("\n.END\n"), std::string::npos) << text;
  const ComponentDefinition* component = FindComponentByName("RCNET", nullptr, false);
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->type, 49);
  ASSERT_EQ(component->PinCount(), 1);
  EXPECT_EQ(component->pins[0].name, "OUT");
}

}  // namespace
}  // namespace qv::test_ui
