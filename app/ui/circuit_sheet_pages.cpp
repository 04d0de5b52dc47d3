// The pages a circuit's Properties sheet takes from the application: the colour and font
// page over the document's own classes, and the tool bar of the document's window kind.
// The plot windows' sheets take the same tool bar page for their kinds.
#include "app/ui/circuit_sheet_pages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "app/ui/color_font_page.h"
#include "app/ui/document_views.h"
#include "app/ui/tool_bar_pages.h"
#include "editor/ui/circuit_sheet_page_makers.h"
#include "platform/control_ids.h"
#include "platform/property_sheet.h"
#include "plot/ui/tool_bar_page_maker.h"

namespace qv {
namespace {

// The sheet remembers the selected class while the program runs.
class CircuitColourFontPage : public CColorFontPage {
 public:
  CircuitColourFontPage(const std::vector<ColorClass>& classes, int& remembered, int* saveOptions)
      : CColorFontPage(17220, "Color/Font"), remembered_(remembered), saveOptions_(saveOptions) {
    if (saveOptions_) openedSaveOptions_ = *saveOptions_;
    std::vector<ColorFontRow> rows;
    for (const ColorClass& c : classes) rows.push_back(ColorFontRow{c.name, c.font, c.colour, c.wideColour});
    RebuildRows(std::move(rows), remembered);
  }
  void OnInitDialog() override {
    CColorFontPage::OnInitDialog();
    auto* buttons = new QHBoxLayout;
    for (const auto& [id, text] : {std::pair{kCommandLoadDefaults, "Default"}, std::pair{kCommandSaveAsDefaults, "Set Default"}}) {
      auto* button = new QPushButton(text, this);
      button->setAutoDefault(false);
      SetControlId(button, id);
      connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
      buttons->addWidget(button);
    }
    // A SPICE text keeps its colours, font and dialect in its file only when asked to.
    if (saveOptions_) {
      saveBox_ = new QCheckBox("Save Options to File", this);
      SetControlId(saveBox_, kControlSaveOptions);
      saveBox_->setChecked(*saveOptions_ != 0);
      buttons->addWidget(saveBox_);
    }
    buttons->addStretch();
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
  }
  void OnOK() override {
    CColorFontPage::OnOK();
    if (SelectedRow() >= 0) remembered_ = SelectedRow();
    if (saveOptions_ && saveBox_) *saveOptions_ = saveBox_->isChecked() ? 1 : 0;
  }
  void OnCancel() override {
    CColorFontPage::OnCancel();
    if (saveOptions_) *saveOptions_ = openedSaveOptions_;
  }
  // Every class takes the program's default for new circuits.
  void LoadDefaults() override {
    std::vector<ColorFontRow> rows;
    for (int i = 0; i < RowCount(); ++i) {
      const ColorFontRow& row = Row(i);
      if (const ColorClass* fallback = DefaultClassOf(row.name)) {
        if (row.font && fallback->font) *row.font = *fallback->font;
        else row.SetColour(fallback->Colour());
      }
      rows.push_back(row);
    }
    RebuildRows(std::move(rows), SelectedRow());
    SetModified();
  }
  // The classes as they stand become the defaults of new circuits.
  void SaveAsDefaults() override {
    StoreRows();
    for (int i = 0; i < RowCount(); ++i) {
      const ColorFontRow& row = Row(i);
      if (ColorClass* fallback = DefaultClassOf(row.name)) {
        if (row.font && fallback->font) *fallback->font = *row.font;
        else fallback->SetColour(row.Colour());
      }
    }
  }

 private:
  // The default of a class: the schematic class of that name (a SPICE text's "Text" and
  // "Text Background" are the text area's).
  ColorClass* DefaultClassOf(std::string name) {
    if (name == "Text" || name == "Text Background") name.replace(0, 4, "Text Area");
    for (ColorClass& c : defaults_)
      if (name == c.name) return &c;
    return nullptr;
  }
  static constexpr int kControlSaveOptions = 17228;
  int& remembered_;
  int* saveOptions_;
  int openedSaveOptions_ = 0;
  QCheckBox* saveBox_ = nullptr;
  std::vector<ColorClass> defaults_ = SchematicColorClasses(SchematicStyleDefaults());
};

// The open windows of the kind show the bar as soon as it is accepted.
class CircuitToolBarPage : public CWindowToolBarPage {
 public:
  explicit CircuitToolBarPage(int kind) : kind_(kind) { SetDefaultsKind(kind, "Tool Bar"); }
  void OnOK() override {
    CWindowToolBarPage::OnOK();
    RebuildWindowToolBars(kind_);
  }
  void OnCancel() override {
    CWindowToolBarPage::OnCancel();
    RebuildWindowToolBars(kind_);
  }

 private:
  int kind_;
};

CPropertyPage2* MakeColourFontPage(const std::vector<ColorClass>& classes, int& remembered, int* saveOptions) {
  return new CircuitColourFontPage(classes, remembered, saveOptions);
}

CPropertyPage2* MakeWindowBarPage(int kind) {
  if (!DefaultWindowBar(kind)) return nullptr;
  return new CircuitToolBarPage(kind);
}

}  // namespace

void InstallCircuitSheetPages(bool install) {
  CircuitSheetPages().colourFont = install ? MakeColourFontPage : nullptr;
  CircuitSheetPages().toolBar = install ? MakeWindowBarPage : nullptr;
  SetToolBarPageMaker(install ? MakeWindowBarPage : nullptr);
}

}  // namespace qv
