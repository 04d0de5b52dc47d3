#pragma once
// The colour page of the 3D and Monte Carlo Properties sheets: a list "Objects" of the
// window's coloured elements and the grid of the program's 64 colours; the chosen swatch
// is the selected element's colour. The page edits the window's record directly; Cancel
// puts back the colours it found when it opened.
#include <functional>
#include <string>
#include <vector>

#include "core/font_spec.h"
#include "platform/property_sheet.h"

class QListWidget;

namespace qv {

class ColorChooser;

inline constexpr int kDerivedColorObjects = 6424;
inline constexpr int kDerivedFirstColorButton = 19800;

// One line of the list: its name and the colour it edits (read and written through
// functions: some colours are bytes of a font record).
struct ColorEntry {
  std::string name;
  std::function<int()> get;
  std::function<void(int)> set;
};
// A row that edits a colour index field, and one that edits a font's colour.
inline ColorEntry FieldColorEntry(const char* name, int& value) {
  int* p = &value;
  return ColorEntry{name, [p] { return *p; }, [p](int c) { *p = c; }};
}
inline ColorEntry FontColorEntry(const char* name, FontSpec& font) {
  FontSpec* f = &font;
  return ColorEntry{name, [f] { return static_cast<int>(f->colour); }, [f](int c) { f->colour = static_cast<std::uint8_t>(c); }};
}

// "Set Default" puts the chosen colours into the defaults of new windows (PlotDefaults);
// the application keeps them in its settings through this keeper, installed at start-up.
using ColorDefaultsKeeper = void (*)();
void SetColorDefaultsKeeper(ColorDefaultsKeeper keeper);
void KeepColorDefaults();

class DerivedColorPage : public CPropertyPage2 {
 public:
  // listId: the id of the "Objects" list (6424 on the 3D page, 273 on the histogram's).
  DerivedColorPage(int templateId, std::string caption, std::vector<ColorEntry> entries, int listId);
  // "Default" gives every entry the colour `defaults` returns (in entry order); `store`
  // takes the page's colours for "Set Default". Without `store` the page edits the
  // defaults themselves: "Set Default" is hidden.
  void SetDefaults(std::function<std::vector<int>()> defaults, std::function<void(const std::vector<int>&)> store);
  void OnInitDialog() override;
  void OnCancel() override;
  void LoadDefaults() override;
  void SaveAsDefaults() override;
  // The colours as the page shows them, in entry order.
  std::vector<int> Colors() const;
  // Test seam.
  QListWidget* Objects() const { return objects_; }

 protected:
  // Below the list and the grid: the page's own controls.
  QWidget* Extras() const { return extras_; }

 private:
  void ShowEntry();
  std::vector<ColorEntry> entries_;
  std::vector<int> opening_;
  std::function<std::vector<int>()> defaults_;
  std::function<void(const std::vector<int>&)> store_;
  QWidget* setDefault_ = nullptr;
  QListWidget* objects_ = nullptr;
  ColorChooser* chooser_ = nullptr;
  QWidget* extras_ = nullptr;
};

}  // namespace qv
