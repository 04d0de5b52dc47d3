#pragma once
// Answers the next file prompt as a user does, typing a name into its name box and
// pressing its OK button, and keeps what the prompt showed: its title, its file types and
// the folder it opened in.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <string>

#include "tests/platform/qt_test_support.h"

namespace qv::test {

struct ShownFilePrompt {
  bool shown = false;
  std::string title;
  std::string filters;  // Qt's name filters joined by ";;"
  std::string folder;   // where it opened, without a trailing '/'
  std::string name;     // the name it offered in its name box
};

// `name` may be a bare name (taken in the folder the prompt opened in) or a path. An empty
// name cancels the prompt.
inline void AnswerNextFilePrompt(ShownFilePrompt& shown, const std::string& name) {
  WhenModalShows([&shown, name](QWidget* dialog) {
    auto* prompt = qobject_cast<QFileDialog*>(dialog);
    ASSERT_TRUE(prompt) << "the modal window is no file prompt";
    auto* box = prompt->findChild<QLineEdit*>("fileNameEdit");
    shown = {true, prompt->windowTitle().toStdString(), prompt->nameFilters().join(";;").toStdString(),
             QDir(prompt->directory()).absolutePath().toStdString(), box ? box->text().toStdString() : std::string()};
    if (name.empty()) {
      prompt->reject();
      return;
    }
    TypeFileName(prompt, name);
    auto* buttons = prompt->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons) << "the file prompt has no buttons";
    for (QAbstractButton* button : buttons->buttons())
      if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
        ASSERT_TRUE(button->isEnabled()) << "OK is not enabled after typing " << name;
        button->click();
        return;
      }
    ADD_FAILURE() << "the file prompt has no OK button";
  });
}

// The folder as the prompt reports it (absolute, no trailing '/').
inline std::string PromptFolderOf(const std::string& folder) {
  return QDir(QString::fromStdString(folder)).absolutePath().toStdString();
}

}  // namespace qv::test
