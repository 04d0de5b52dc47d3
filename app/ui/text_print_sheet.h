#pragma once
// "Properties" of text printing: the circuit's text font (fixed-pitch faces) and the
// program-wide header and footer printed on every page of a text, in the print macro
// language ("$page", "$name", "$<", "$|", "$>" ...). The font changes as one undo step of
// the circuit; the header and footer are settings.
#include <string>

#include "platform/property_sheet.h"

class QPlainTextEdit;

namespace qv {

class CCTDoc;

inline constexpr int kTextHeaderTemplate = 459;
inline constexpr int kTextHeaderEdit = 115, kTextFooterEdit = 117;

// The "Header/Footer" page: two multi-line edits showing the stored texts' "\n" escapes as
// line breaks; OK stores them back with the escapes.
class CTextHeaderPage : public CPropertyPage2 {
 public:
  CTextHeaderPage();
  void OnInitDialog() override;
  void OnOK() override;

 private:
  QPlainTextEdit* header_ = nullptr;
  QPlainTextEdit* footer_ = nullptr;
};

// Runs the sheet on the document's text font; true on OK.
bool RunTextPrintSheet(QWidget* parent, CCTDoc& document);

}  // namespace qv
