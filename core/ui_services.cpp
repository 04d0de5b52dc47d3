/*
 * Passes callers the installed UI and answers message boxes on stderr when there is no user. Until
 * another UI is installed, Ui returns the headless one. Its answer comes from the style: the low
 * four bits choose the button set and the default flags the button in it. The command-line UI
 * prints plain notices the same way and hands questions to its windowed one.
 */
#include "core/ui_services.h"

#include <cstdio>

namespace qv {
namespace {

HeadlessUi g_headlessUi;
UiServices* g_uiServices = &g_headlessUi;

}  // namespace

UiServices& Ui() { return *g_uiServices; }

UiServices* InstallUiServices(UiServices* services) {
  UiServices* previous = g_uiServices;
  // Only the pointer is kept, so the object must outlive its installation; null brings back the
  // headless UI.
  g_uiServices = services ? services : &g_headlessUi;
  return previous;
}

int DefaultButtonForStyle(int style) {
  // The buttons of each set, in order.
  static constexpr int kButtons[][3] = {
      {kButtonOk, kButtonOk, kButtonOk},          // OK
      {kButtonOk, kButtonCancel, kButtonCancel},  // OK, Cancel
      {kButtonAbort, kButtonRetry, kButtonIgnore},
      {kButtonYes, kButtonNo, kButtonCancel},     // Yes, No, Cancel
      {kButtonYes, kButtonNo, kButtonNo},         // Yes, No
      {kButtonRetry, kButtonCancel, kButtonCancel},
  };
  const int set = style & 0x0F;
  if (set > 5) return kButtonOk;
  // The third-button flag wins over the second. Set 4 with only the second flag gives No; shorter
  // sets repeat their last button, so each column holds a valid answer.
  const int which = (style & kStyleDefaultThird) ? 2 : (style & kStyleDefaultSecond) ? 1 : 0;
  return kButtons[set][which];
}

std::string UnattendedAnswerNote(int style, int answer) {
  if ((style & 0x0F) != 3 && (style & 0x0F) != 4) return {};
  const char* name = answer == kButtonYes ? "Yes" : answer == kButtonCancel ? "Cancel" : "No";
  return std::string("(answered ") + name + ": no user to ask)";
}

int HeadlessUi::ShowMessageBox(const MessageRecord& record) {
  std::fprintf(stderr, "%s: %s\n", record.caption.c_str(), record.text.c_str());
  // Bounded by both counts, so a rowCount above the rows held reads nothing past them.
  for (int i = 0; i < record.rowCount && i < static_cast<int>(record.rows.size()); ++i)
    std::fprintf(stderr, "  %s\t%s\n", record.rows[i].label.c_str(),
                 record.rows[i].value.c_str());
  const int answer = DefaultButtonForStyle(record.style);
  // A question answered without a user says which answer it took.
  const std::string note = UnattendedAnswerNote(record.style, answer);
  if (!note.empty()) std::fprintf(stderr, "  %s\n", note.c_str());
  return answer;
}

int CommandLineUi::ShowMessageBox(const MessageRecord& record) {
  // Set 0 offers only OK, so it can be answered without asking anyone.
  if ((record.style & 0x0F) != 0) return windowed_.ShowMessageBox(record);
  static HeadlessUi notices;
  return notices.ShowMessageBox(record);
}

}  // namespace qv
