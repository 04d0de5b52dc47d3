#pragma once
// The program's own message box: the button sets of the message styles (with Yes to All
// and No to All), the subject rows, the "Don't warn me anymore." check box tied to the
// caller's flag, a Help button that unfolds the message's help text, a Syntax button for
// three statement errors, a position offset from the screen centre and an auto-close
// timer. It answers with the id of the button that closed it (MessageButton).
#include <optional>
#include <string>
#include <vector>

#include "core/message_record.h"
#include "platform/dialog2.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace qv {

inline constexpr int kButtonHelp = 21;
inline constexpr int kButtonSyntax = 34;

// The closing buttons of a style, left to right (empty for an unknown set).
std::vector<int> MessageBoxButtons(int style);
// The button's text ("&OK", "Yes to &All" ...).
const char* MessageBoxButtonText(int id);
// The help context of the statement-syntax topic of a message id; 0 when none.
int SyntaxHelpContext(int messageId);

// The help text of a message id from "help.qv8" in the program folder (a count, then
// offset and id per entry, then per entry a length and the text, all little-endian);
// nothing when the file, the entry or a length is missing or wrong.
std::optional<std::string> FindMessageHelp(int messageId);
bool HasMessageHelp(int messageId);

class CMessageBoxDlg : public CDialog2 {
 public:
  CMessageBoxDlg(const MessageRecord& record, QWidget* parent);

  void OnInitDialog() override;
  void OnCommand(int id) override;
  void OnOK() override { Close(kButtonOk); }
  void OnCancel() override;

  QPushButton* Button(int id) const;
  // Test seam.
  bool AutoCloseRunning() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Close(int id);
  void ToggleHelp();
  void PlaceByOffsets();

  MessageRecord record_;
  std::vector<QPushButton*> buttons_;
  QLabel* icon_ = nullptr;
  QLabel* text_ = nullptr;
  QPlainTextEdit* rows_ = nullptr;
  QCheckBox* keepWarning_ = nullptr;
  QPlainTextEdit* help_ = nullptr;
  QTimer* autoClose_ = nullptr;
  QRect foldedRect_;
  bool helpShown_ = false;
};

// The window an engine owner pointer names, when it is a live widget; null otherwise (the
// engine passes owners as opaque pointers, which may be documents).
QWidget* OwnerWindow(void* owner);

// Runs the box modally for a record (counted in the modal depth); the button's id.
int ShowMessageBoxDialog(const MessageRecord& record);

}  // namespace qv
