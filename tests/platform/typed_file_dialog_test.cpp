// The typed save dialog: a circuit must be saved as .CIR or .MAC (a name without
// extension gets .CIR), and a new filter gives the typed name its extension in the
// letter case the user typed it.
#include "platform/typed_file_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <filesystem>

#include "core/document_types.h"
#include "core/state_registry.h"
#include "tests/platform/qt_test_support.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

class TypedFileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
  test::TempHome home;
};

TEST_F(TypedFileDialogTest, ACircuitIsSavedAsCirOrMac) {
  test::RecordingUi ui;
  bool stayedOpen = false;
  test::WhenModalShows([&](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(edit);
    edit->setText("amp.txt");
    static_cast<QDialog*>(dialog)->accept();
    stayedOpen = dialog->isVisible();
    edit->setText("amp");
    static_cast<QDialog*>(dialog)->accept();
  });
  const std::string chosen = PromptTypedFileName(nullptr, (home.path() / "first.cir").string(), kDocumentCircuit);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "File name must have an 'CIR' or 'MAC' extension.");
  EXPECT_EQ(std::filesystem::path(chosen), home.path() / "amp.CIR");
}

TEST_F(TypedFileDialogTest, ANewFilterKeepsTheCaseOfTheTypedExtension) {
  QString renamed;
  test::WhenModalShows([&](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_TRUE(edit && types);
    edit->setText("AMP.cir");
    // What a user's choice in the file type box sends.
    types->setCurrentIndex(1);
    emit types->activated(1);
    emit types->textActivated(types->itemText(1));
    renamed = edit->text();
    static_cast<QDialog*>(dialog)->reject();
  });
  EXPECT_TRUE(PromptTypedFileName(nullptr, (home.path() / "x.cir").string(), kDocumentCircuit).empty());
  EXPECT_EQ(renamed, "AMP.mac");
}

}  // namespace
}  // namespace qv
