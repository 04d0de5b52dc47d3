#pragma once
// Touchstone Files... of the SPICE text window (dialog 305 "Convert Touchstone Files"):
// the window's Touchstone file is read, and OK writes its network again in the parameter
// kind (S, Y, Z, H, G) and number format (DB, MA, RI) chosen, under the name in the edit.
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog2.h"
#include "translate/touchstone_file.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace qv {

inline constexpr int kTouchstoneCommand = 18510;
inline constexpr int kTouchstoneDialog = 305;
inline constexpr int kTouchstoneKindFirst = 1636;  // S, Y, Z, H, G: 1636 .. 1640
inline constexpr int kTouchstoneDbButton = 1643;
inline constexpr int kTouchstoneMaButton = 1644;
inline constexpr int kTouchstoneRiButton = 1645;
inline constexpr int kTouchstoneFromLabel = 1646;
inline constexpr int kTouchstoneToLabel = 1647;
inline constexpr int kTouchstonePath = 115;
inline constexpr int kTouchstoneBrowse = 1363;

class CTouchstoneDlg : public CDialog2 {
 public:
  // Reads the file at path; text, when given, is the open window's text, read in place of
  // the disk file. A failed read is reported here and leaves Loaded() false.
  CTouchstoneDlg(QWidget* parent, const std::string& path, const std::string* text);
  ~CTouchstoneDlg() override;

  bool Loaded() const { return loaded_; }
  // The kind letter and number format of the buttons checked.
  char ChosenKind() const;
  int ChosenFormat() const;

  // Browse...: the chosen name (empty on Cancel) for the current one, offered with the
  // extension "s<N>p"; unset, the button does nothing.
  std::function<std::string(const std::string& current, int portCount)> browse;
  // After OK: the file written.
  std::string writtenPath;

  void OnOK() override;
  void OnCommand(int id) override;

 private:
  void ShowTarget();

  TouchstoneData data_;
  std::vector<TouchstonePoint> points_;
  bool loaded_ = false;
  QRadioButton* kinds_[5] = {};
  QRadioButton* formats_[3] = {};
  QLineEdit* path_ = nullptr;
  QLabel* to_ = nullptr;
};

// The command: runs the dialog on a window's file and text. The written file's path, or
// empty when nothing was written.
std::string RunTouchstoneCommand(const std::string& path, const std::string* text, QWidget* parent,
                                 std::function<std::string(const std::string&, int)> browse);

}  // namespace qv
