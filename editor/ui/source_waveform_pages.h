#pragma once
// The waveform tabs of an independent source in the part attribute dialog: one page per
// waveform with the DC and AC fields, the waveform's parameter fields (or the PWL table,
// or the whole VALUE text on Define), the page's Default and preset buttons.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <array>
#include <functional>

#include "editor/source_waveform_tabs.h"

namespace qv {

class SourceWaveformPages : public QTabWidget {
 public:
  explicit SourceWaveformPages(QWidget* parent);
  // Shows the fields; selects the page without telling the owner.
  void Show(const SourcePageFields& page, bool current);
  // The fields of the selected page as they stand.
  SourcePageFields Fields() const;
  SourcePageFields FieldsOf(int tab) const;
  // Called when the user leaves a field (edited) or presses a preset (tab, slot).
  std::function<void()> onEdited;
  std::function<void(int tab, const SourcePageFields& leaving)> onTabChanged;
  std::function<void(int tab, int slot)> onPreset;
  void SetPresetCaptions(bool current);

 private:
  struct Page {
    QWidget* widget = nullptr;
    QLineEdit *dc = nullptr, *acMagnitude = nullptr, *acPhase = nullptr;
    std::array<QLineEdit*, kSourceParameterMax> parameters{};
    std::array<QWidget*, kSourceParameterMax> labels{};
    QPlainTextEdit* table = nullptr;  // PWL table or the Define text
    std::array<QPushButton*, kSourcePresetSlots> presets{};
  };
  std::array<Page, kSourceTabCount> pages_;
  int shownTab_ = 0;
  bool loading_ = false;
};

}  // namespace qv
