/*
 * Builds a tab widget with one page of edit controls per source waveform and carries values
 * between those controls and a SourcePageFields record. The constructor lays the pages out from
 * SourceTabTable; Show writes a record into one page, and Fields reads the current page back.
 * Edits, preset clicks and tab changes reach the owner through callbacks that may be unset. While
 * Show runs, loading_ holds back the edit and tab callbacks, and shownTab_ remembers which page a
 * tab change leaves.
 */
#include "editor/ui/source_waveform_pages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/qt_text.h"

namespace qv {
namespace {

// Leaving a field tells the owner once, not on every key.
class FieldFilter : public QObject {
 public:
  FieldFilter(QObject* parent, std::function<void()> left) : QObject(parent), left_(std::move(left)) {}
  // Runs on every focus loss, whether or not the text changed. The base filter returns false, so
  // the control still handles the event itself.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut && left_) left_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> left_;
};

}  // namespace

SourceWaveformPages::SourceWaveformPages(QWidget* parent) : QTabWidget(parent) {
  setObjectName("SourceTabs");
  auto* filter = new FieldFilter(this, [this] {
    if (!loading_ && onEdited) onEdited();
  });
  for (int tab = 0; tab < kSourceTabCount; ++tab) {
    const SourceTabRow& row = SourceTabTable[tab];
    Page& page = pages_[static_cast<std::size_t>(tab)];
    page.widget = new QWidget(this);
    page.widget->setObjectName(QString("SourcePage") + row.label);
    auto* layout = new QVBoxLayout(page.widget);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // Each field takes two grid columns, label then edit: c = 2 fills columns 4 and 5.
    auto field = [&](const char* name, int r, int c, const QString& label) {
      auto* edit = new QLineEdit(page.widget);
      edit->setObjectName(name);
      edit->installEventFilter(filter);
      auto* text = new QLabel(label, page.widget);
      grid->addWidget(text, r, c * 2);
      grid->addWidget(edit, r, c * 2 + 1);
      return std::make_pair(edit, text);
    };
    if (tab != kSourceTabDefine) {
      page.dc = field("DC", 0, 0, "DC").first;
      page.acMagnitude = field("ACMagnitude", 0, 1, "AC").first;
      page.acPhase = field("ACPhase", 0, 2, "AC Phase").first;
    }
    if (row.parameterCount > 0) {
      for (int i = 0; i < row.parameterCount; ++i) {
        const std::string name = "Parameter" + std::to_string(i);
        // Row 0 holds the DC and AC fields, so parameters start at row 1, three to a row: i = 4
        // lands in row 2 as the second field.
        auto [edit, label] = field(name.c_str(), 1 + i / 3, i % 3, row.parameterLabels[i]);
        page.parameters[static_cast<std::size_t>(i)] = edit;
        page.labels[static_cast<std::size_t>(i)] = label;
      }
    } else if (tab == kSourceTabPwl || tab == kSourceTabDefine) {
      page.table = new QPlainTextEdit(page.widget);
      page.table->setObjectName(tab == kSourceTabPwl ? "PwlTable" : "DefineText");
      page.table->installEventFilter(filter);
      page.table->setMaximumHeight(70);
      layout->addWidget(page.table);
    }
    if (tab != kSourceTabDefine) {
      auto* buttons = new QHBoxLayout;
      layout->addLayout(buttons);
      // Slots without a button are skipped by SetPresetCaptions.
      const int buttonCount = tab == kSourceTabNone ? 1 : kSourcePresetSlots;
      for (int slot = 0; slot < buttonCount; ++slot) {
        auto* button = new QPushButton(page.widget);
        button->setObjectName(QString("Preset%1").arg(slot));
        // Otherwise Enter in a field of a dialog could press a preset button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, tab, slot] {
          if (onPreset) onPreset(tab, slot);
        });
        buttons->addWidget(button);
        page.presets[static_cast<std::size_t>(slot)] = button;
      }
      buttons->addStretch();
    }
    layout->addStretch();
    addTab(page.widget, row.label);
  }
  // Connected after the pages are added, so the addTab calls above do not reach it. By the time
  // the signal arrives the index has already changed, hence shownTab_: going from tab 1 to 3
  // passes 3 with the fields of page 1. It is updated before the callback, so a Show called from
  // there keeps its own value.
  connect(this, &QTabWidget::currentChanged, this, [this](int tab) {
    if (loading_) return;
    const int left = shownTab_;
    shownTab_ = tab;
    if (!onTabChanged) return;
    onTabChanged(tab, FieldsOf(left));
  });
}

void SourceWaveformPages::SetPresetCaptions(bool current) {
  for (int tab = 0; tab < kSourceTabCount; ++tab) {
    Page& page = pages_[static_cast<std::size_t>(tab)];
    for (int slot = 0; slot < kSourcePresetSlots; ++slot) {
      QPushButton* button = page.presets[static_cast<std::size_t>(slot)];
      if (!button) continue;
      const SourcePreset& preset = SourcePresetSlot(current ? 1 : 0, tab, slot);
      button->setText(Utf8(slot == 0 ? std::string("Default") : preset.name));
      // Slot 0 stays visible even when its preset has no name; other slots need one.
      button->setVisible(slot == 0 || !preset.name.empty());
    }
    for (int i = 0; i < kSourceParameterMax; ++i)
      if (auto* label = qobject_cast<QLabel*>(page.labels[static_cast<std::size_t>(i)]))
        label->setText(Utf8(SourceParameterLabel(tab, i, current)));
  }
}

void SourceWaveformPages::Show(const SourcePageFields& fields, bool current) {
  loading_ = true;
  SetPresetCaptions(current);
  // An out-of-range tab falls back to page 0. Only the chosen page is filled; the others keep
  // their text.
  const int tab = fields.tab < 0 || fields.tab >= kSourceTabCount ? 0 : fields.tab;
  Page& page = pages_[static_cast<std::size_t>(tab)];
  if (page.dc) {
    page.dc->setText(Utf8(fields.dc));
    page.acMagnitude->setText(Utf8(fields.acMagnitude));
    page.acPhase->setText(Utf8(fields.acPhase));
  }
  for (int i = 0; i < kSourceParameterMax; ++i)
    if (QLineEdit* e = page.parameters[static_cast<std::size_t>(i)]) e->setText(Utf8(fields.parameters[static_cast<std::size_t>(i)]));
  if (page.table) page.table->setPlainText(Utf8(tab == kSourceTabDefine ? fields.defineText : fields.parameters[0]));
  setCurrentIndex(tab);
  // Set by hand because the tab change handler returns early while loading_ is true.
  shownTab_ = tab;
  loading_ = false;
}

SourcePageFields SourceWaveformPages::Fields() const { return FieldsOf(currentIndex()); }

// Reads any page, shown or not. Controls the page lacks leave their fields at the defaults, and
// text is trimmed at both ends, so a blank entry comes back empty.
SourcePageFields SourceWaveformPages::FieldsOf(int tab) const {
  SourcePageFields fields;
  fields.tab = tab < 0 || tab >= kSourceTabCount ? 0 : tab;
  const Page& page = pages_[static_cast<std::size_t>(fields.tab)];
  if (page.dc) {
    fields.dc = page.dc->text().trimmed().toStdString();
    fields.acMagnitude = page.acMagnitude->text().trimmed().toStdString();
    fields.acPhase = page.acPhase->text().trimmed().toStdString();
  }
  for (int i = 0; i < kSourceParameterMax; ++i)
    if (QLineEdit* e = page.parameters[static_cast<std::size_t>(i)])
      fields.parameters[static_cast<std::size_t>(i)] = e->text().trimmed().toStdString();
  if (page.table) {
    // Line breaks inside the table text survive the trimming.
    const std::string text = page.table->toPlainText().trimmed().toStdString();
    if (fields.tab == kSourceTabDefine) fields.defineText = text;
    else fields.parameters[0] = text;
  }
  return fields;
}

}  // namespace qv
