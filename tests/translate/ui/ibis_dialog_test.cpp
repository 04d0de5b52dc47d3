// File > IBIS to SPICE File... in the program's main window: an IBIS file loaded into the
// dialog lists its component, pins and models and checks its log in; the driver's
// waveforms are previewed; "Create Standard IBIS Models" writes the model file, which the
// main window opens in a SPICE text window. On an X display the button is clicked with a
// real mouse event (xdotool); with QV_SCREENSHOT_DIR set the dialog is saved as a PNG.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/engine_startup.h"
#include "app/preferences.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "core/state_registry.h"
#include "platform/control_ids.h"
#include "platform/main_frame.h"
#include "tests/support/temp_home.h"
#include "tests/platform/x_event_sync.h"
#include "translate/ibis/ibis_root.h"
#include "translate/ui/ibis_preview.h"
#include "translate/ui/ibis_to_spice_dialog.h"

namespace qv {
namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    QTest::qWait(10);
  }
  return condition();
}

// A click at the middle of a widget: through the X server when the test runs on one and
// xdotool is there, else a synthesised one.
void Click(QWidget* widget) {
  const QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (QGuiApplication::platformName() == "xcb" && !xdotool.isEmpty()) {
    widget->window()->activateWindow();
    QTest::qWait(100);
    const QPoint p = test::PlacedGlobalPoint(widget, widget->rect().center());
    QProcess::execute(xdotool, {"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
    QProcess::execute(xdotool, {"click", "1"});
    return;
  }
  QTest::mouseClick(widget, Qt::LeftButton);
}

class IbisDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    InstallEngine();
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    Preferences().quitWarning = 0;
    MainWindow::Instance()->Frame()->show();
    std::filesystem::copy_file(test::TestDataDir() / "translate" / "ibis_spice" / "buffer.ibs", home.path() / "buffer.ibs");
  }
  void TearDown() override {
    EndMainWindow();
    ibis::IBIS_FreeAll();
    ResetAllState();
  }
  test::TempHome home;
};

TEST_F(IbisDialogTest, FileMenuCommandLoadsPreviewsAndWritesModels) {
  bool checked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || dialog->objectName() != "IbisToSpice" || !dialog->isVisible()) return;
    poll.stop();
    auto* input = FindControlAs<QLineEdit>(dialog, 1397);
    input->setText(QString::fromStdString((home.path() / "buffer.ibs").string()));
    emit input->editingFinished();
    auto* components = FindControlAs<QListWidget>(dialog, 1418);
    ASSERT_TRUE(WaitFor([&] { return components->count() == 1; }));
    EXPECT_EQ(components->item(0)->text(), "Buf");
    EXPECT_TRUE(FindControlAs<QPlainTextEdit>(dialog, 1393)->toPlainText().contains("File Passed"));
    EXPECT_EQ(FindControlAs<QLineEdit>(dialog, 1398)->text().toStdString(), (home.path() / "buffer.lib").string());
    // The pin with a driver is chosen first; the preview shows its waveforms.
    auto* pins = FindControlAs<QTreeWidget>(dialog, 1386);
    ASSERT_EQ(pins->topLevelItemCount(), 1);
    EXPECT_EQ(pins->topLevelItem(0)->text(2), "buf");
    EXPECT_EQ(pins->topLevelItem(0)->text(3), "Output");
    auto* rising = FindControlAs<QCheckBox>(dialog, 1404);
    EXPECT_TRUE(rising->isChecked() && rising->isEnabled());
    EXPECT_EQ(rising->text(), "Rising Waveform for VFIX = 0");
    EXPECT_FALSE(FindControlAs<QCheckBox>(dialog, 1405)->isEnabled());
    auto* preview = static_cast<IbisPreview*>(dialog->findChild<QWidget*>("IbisPreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_DOUBLE_EQ(preview->xMin, 0.0);
    EXPECT_NEAR(preview->xMax, 2e-9, 1e-21);  // waveforms of 2 ns
    EXPECT_NEAR(preview->yMin, 0.0, 1e-12);
    EXPECT_NEAR(preview->yMax, 2.5, 1e-12);  // 0 to 2.2 V in steps of 0.5
    // Select All lists every pin: the input's row brings no waveform.
    Click(FindControl(dialog, 1408));
    ASSERT_TRUE(WaitFor([&] { return pins->topLevelItemCount() == 3; }));
    const QByteArray shots = qgetenv("QV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
      QTest::qWait(200);
      dialog->grab().save(QString::fromLocal8Bit(shots) + "/ibis_to_spice.png");
    }
    Click(FindControl(dialog, 1415));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(home.path() / "buffer.lib"); }));
    Click(FindControl(dialog, 8));
    checked = true;
  });
  poll.start(10);
  MainWindow::Instance()->Command(kIbisToSpiceCommand);
  ASSERT_TRUE(checked);
  const std::string lib = Read(home.path() / "buffer.lib");
  EXPECT_NE(lib.find(".SUBCKT BUF_1_TYPVCC IN EN OUT VCC VEE\n"), std::string::npos);
  EXPECT_NE(lib.find(".SUBCKT RCV_3_TYPVCC IN VCC VEE\n"), std::string::npos);
  EXPECT_NE(lib.find(".SUBCKT BUF_TYPVCC_VKUR 10 IN EN\n"), std::string::npos);  // the solver ran
  EXPECT_NE(lib.find("*** Did not find a Model for=GND\n"), std::string::npos);
  // The written file is open in a SPICE text window.
  bool open = false;
  for (QWidget* w : MainWindow::Instance()->Frame()->findChildren<QWidget*>())
    open = open || w->windowTitle().contains("buffer.lib", Qt::CaseInsensitive);
  EXPECT_TRUE(open);
}

}  // namespace
}  // namespace qv
