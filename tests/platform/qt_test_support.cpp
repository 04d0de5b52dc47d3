#include "tests/platform/qt_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "platform/program_fonts.h"

namespace qv::test {
namespace {

class QtApplicationEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
    UseProgramFonts();
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// On an X display a dialog is the modal widget before the server has made it the active
// window; until then focus changes send no focus events, so typed values that are stored
// on leaving an edit would be lost. A user never types into a window before it is active.
void WaitUntilActive(QWidget* dialog) {
  const QDeadlineTimer deadline(60000);
  QPointer<QWidget> guarded(dialog);
  while (guarded && !guarded->isActiveWindow() && !deadline.hasExpired())
    QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void Poll(std::function<void(QWidget*)> action, int triesLeft) {
  QTimer::singleShot(triesLeft > 1000 ? 0 : 5, [action = std::move(action), triesLeft]() mutable {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      WaitUntilActive(dialog);
      action(dialog);
      // A dialog the action left open would hang the suite: it fails the test and closes.
      QTimer::singleShot(60000, [guarded = QPointer<QWidget>(dialog)] {
        auto* open = qobject_cast<QDialog*>(guarded.data());
        if (!open || !open->isVisible()) return;
        ADD_FAILURE() << "a dialog was left open";
        open->done(0);
      });
    } else if (triesLeft > 0) {
      Poll(std::move(action), triesLeft - 1);
    } else {
      ADD_FAILURE() << "no modal dialog appeared";
    }
  });
}

}  // namespace

void WhenModalShows(std::function<void(QWidget* dialog)> action) { Poll(std::move(action), 1000); }

bool ProcessEventsUntil(const std::function<bool()>& condition, int milliseconds) {
  const QDeadlineTimer deadline(milliseconds);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

void TypeFileName(QFileDialog* dialog, const std::string& name) {
  ASSERT_TRUE(dialog);
  auto* box = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_TRUE(box) << "the file dialog has no name box";
  box->setText(QString::fromStdString(name));
}

}  // namespace qv::test
