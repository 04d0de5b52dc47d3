#pragma once
// What the filter designer's window tests share: the main window started the way they need
// it, and the message boxes that may open on the way, answered and reported.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/engine_startup.h"
#include "app/settings_file.h"
#include "app/ui/window_program.h"
#include "circuit/component_library.h"
#include "circuit/shape_library.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "tests/filter/ui/filter_sheet_finder.h"

namespace qv::test {

// The program's main window with the shipped shapes and components and the stage
// templates; macros go into a library folder of the user's under `home`, which the
// settings name for a command-line run of the program.
inline void StartDesignerMainWindow(const std::filesystem::path& home) {
  ResetAllState();
  InstallEngine();
  AddShapeLibrary(QV_PROGRAM_DATA_DIR "/Standard.shp");
  ComponentLibraries().g_componentLibraries.emplace_back().stamp.path = QV_PROGRAM_DATA_DIR "/Demo.cmp";
  ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
  SetProgramDirectory(QV_PROGRAM_DATA_DIR);  // the stage templates
  std::filesystem::create_directories(home / "library");
  Paths().userPaths[kPathLibrary] = (home / "library").string() + "/";
  ASSERT_EQ(SaveSettings(), kMsgOk);
}

inline std::string MessageBoxText(QWidget* box) {
  std::string text;
  for (QLabel* label : box->findChildren<QLabel*>()) text += label->text().toStdString() + " ";
  return text;
}

// While it lives, every modal window other than the designer's sheet is closed and its
// text kept; a timer of its own sees it also while another timer's call is running.
class MessageBoxAnswerer {
 public:
  MessageBoxAnswerer() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal == ShownFilterSheet()) return;
      texts.push_back(MessageBoxText(modal));
      modal->close();
    });
    timer_.start(10);
  }
  std::vector<std::string> texts;

 private:
  QTimer timer_;
};

}  // namespace qv::test
