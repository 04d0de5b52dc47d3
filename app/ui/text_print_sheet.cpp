/*
 * Edits the font of one circuit's texts together with the header and footer shared by the program.
 * The font is edited in a local copy and reaches the document after the sheet closes with OK,
 * while the header page writes its texts to the print settings in its own OnOK.
 */
#include "app/ui/text_print_sheet.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document_font.h"
#include "app/print_macros.h"
#include "app/settings_file.h"
#include "app/ui/font_page.h"
#include "circuit/cct_doc.h"
#include "platform/control_ids.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr int kTextFontTemplate = 15686;

QPlainTextEdit* AddTextEdit(QVBoxLayout* column, QWidget* page, const char* label, const char* name, int id) {
  auto* caption = new QLabel(label, page);
  auto* edit = new QPlainTextEdit(page);
  edit->setObjectName(name);
  edit->setTabChangesFocus(true);
  // Four text lines plus 12 pixels: a line spacing of 15 gives a height of 72.
  edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4 + 12);
  caption->setBuddy(edit);
  SetControlId(edit, id);
  column->addWidget(caption);
  column->addWidget(edit);
  return edit;
}

}  // namespace

CTextHeaderPage::CTextHeaderPage() : CPropertyPage2(kTextHeaderTemplate, "Header/Footer") {
  auto* column = new QVBoxLayout(this);
  header_ = AddTextEdit(column, this, "&Header", "Header", kTextHeaderEdit);
  footer_ = AddTextEdit(column, this, "&Footer", "Footer", kTextFooterEdit);
  column->addStretch();
  for (QPlainTextEdit* edit : {header_, footer_})
    connect(edit, &QPlainTextEdit::textChanged, this, [this] { SetModified(); });
}

void CTextHeaderPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  header_->setPlainText(Utf8(StoredTextToEditText(Printing().header)));
  footer_->setPlainText(Utf8(StoredTextToEditText(Printing().footer)));
  // Filling the edits above emits textChanged, which marks the page modified, so the mark is
  // cleared last.
  SetModified(false);
}

void CTextHeaderPage::OnOK() {
  Printing().header = EditTextToStoredText(header_->toPlainText().toStdString());
  Printing().footer = EditTextToStoredText(footer_->toPlainText().toStdString());
}

bool RunTextPrintSheet(QWidget* parent, CCTDoc& document) {
  FontSpec font = document.textFont;
  bool accepted = false;
  {
    CPropertySheet2 sheet("Properties", nullptr, parent);
    auto* fontPage = new CFontPage(kTextFontTemplate, "Font", true);
    fontPage->ListFixedPitchFacesOnly();
    fontPage->SetFont(&font);
    sheet.AddPage(fontPage);
    sheet.AddPage(new CTextHeaderPage);
    if (QPushButton* apply = sheet.Button(kIdApply)) apply->hide();
    accepted = sheet.DoModal() == kIdOk;
  }
  if (!accepted) return false;
  // An unchanged font makes no document change; the header and footer, already stored by their
  // page, are saved either way.
  if (font != document.textFont) {
    SetDocumentFont(document, font, true);
    document.OnDocumentChanged();
  }
  SaveSettings();
  return true;
}

}  // namespace qv
