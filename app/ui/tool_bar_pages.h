#pragma once
// The tool bar pages: "Tool Bar" (the buttons and side of one kind's window bar), "Main
// Tool Bar" (the six main bars, the twenty component buttons' names and glyphs) and
// "Component Palettes" (the nine palettes' names and whether they show). Each page edits
// a working copy of its lists; OK and Apply commit it, Cancel after an Apply puts back
// what the page found when it opened.
#include <array>
#include <string>
#include <vector>

#include "app/component_buttons.h"
#include "app/tool_buttons.h"
#include "platform/property_sheet.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QVBoxLayout;

namespace qv {

inline constexpr int kToolBarGroupList = 105, kToolBarButtonList = 110, kToolBarShowButton = 20108;
inline constexpr int kToolBarShowBar = 20109, kToolBarAllOn = 20104, kToolBarDefault = 20027, kToolBarAllOff = 20105;
inline constexpr int kToolBarGlyphEditor = 20116, kToolBarComponentName = 20117, kToolBarLeft = 20111;
inline constexpr int kToolBarBrowse = 20115;
inline constexpr int kToolBarTop = 20110, kToolBarRight = 20112, kToolBarBottom = 20113;
inline constexpr int kPaletteNameFirst = 116, kPaletteShowFirst = 1008;

class CToolBarPage : public CPropertyPage2 {
 public:
  // kind: the window kind whose default buttons "&Default" shows, -1 the main bars.
  CToolBarPage(int templateId, std::string caption, int kind);
  // The list the page edits (not owned); before the page is shown.
  void SetSource(std::vector<ButtonEntry>* list) { source_ = list; }

  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void LoadDefaults() override;
  QListWidget* Groups() const { return groups_; }
  QListWidget* Buttons() const { return buttons_; }
  const std::vector<ButtonEntry>& Working() const { return working_; }

 protected:
  virtual void FillButtonList();
  virtual void UpdateButtonControls();
  virtual void ShowAllButtons();
  virtual QIcon ButtonImage(const ButtonEntry& entry) const;
  void HideAllButtons();
  // After All On, All Off and Default: the controls and check marks follow the list.
  void FollowUp();
  // The working entry of the selected button item, -1 when none.
  int SelectedEntry() const;
  int SelectedGroup() const;
  QVBoxLayout* Column() const { return column_; }
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ShowButtonPrompt(const QListWidgetItem* item);

  std::vector<ButtonEntry>* source_ = nullptr;
  std::vector<ButtonEntry> backup_, working_;
  int kind_;
  int componentGroupItem_ = 0;

 private:
  void OnShowButton();
  QVBoxLayout* column_ = nullptr;
  QListWidget* groups_ = nullptr;
  QListWidget* buttons_ = nullptr;
  QCheckBox* showButton_ = nullptr;
};

// The bar of a window kind as new windows take it, and its side.
class CWindowToolBarPage : public CToolBarPage {
 public:
  CWindowToolBarPage();
  // The kind's default bar and its side (DefaultWindowBar); the caption is the tab's.
  void SetDefaultsKind(int kind, std::string caption);
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  int* position_ = nullptr;
  int positionOnOpen_ = 1;
  std::array<QRadioButton*, 4> sides_{};
};

class GlyphEditor;

class CMainToolBarPage : public CToolBarPage {
 public:
  CMainToolBarPage();
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void LoadDefaults() override;
  // Test seam.
  const std::array<ComponentGlyph, kComponentButtonCount>& WorkingGlyphs() const { return workingGlyphs_; }

 protected:
  void UpdateButtonControls() override;
  void ShowAllButtons() override;
  QIcon ButtonImage(const ButtonEntry& entry) const override;

 private:
  bool SelectedIsComponent() const;
  void RepaintButtonImages();
  std::array<bool, kMainToolBarCount> backupWanted_{}, workingWanted_{};
  std::array<ComponentGlyph, kComponentButtonCount> backupGlyphs_{}, workingGlyphs_{};
  std::array<std::string, kComponentButtonCount> backupNames_, workingNames_;
  QCheckBox* showBar_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPushButton* browse_ = nullptr;
  GlyphEditor* glyphs_ = nullptr;
};

class CComponentPalettesPage : public CPropertyPage2 {
 public:
  CComponentPalettesPage();
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  std::array<QLineEdit*, kComponentPaletteCount> names_{};
  std::array<QCheckBox*, kComponentPaletteCount> shows_{};
  std::array<std::string, kComponentPaletteCount> savedNames_;
  std::array<bool, kComponentPaletteCount> savedWanted_{};
};

// The group a tool bar page opens on (the one selected when a page last closed with OK).
int& RememberedToolBarGroup();

}  // namespace qv
