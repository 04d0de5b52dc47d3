// The Color Palettes and Status Bar pages of the Preferences sheet.
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "app/preferences.h"
#include "app/ui/font_page.h"
#include "app/ui/preferences_sheet.h"
#include "core/color_table.h"
#include "platform/color_chooser.h"
#include "platform/control_ids.h"
#include "platform/font_conversions.h"
#include "platform/main_frame.h"

namespace qv {
namespace {

constexpr int kPaletteBaseId = 19800, kPaletteDefault = 19999;

// Palette entries 16 to 63: a click on one asks the colour dialog for a new colour. The
// windows keep the committed palette until OK.
class CPrefPalettePage : public CPropertyPage2 {
 public:
  CPrefPalettePage() : CPropertyPage2(18413, "Color Palettes") {
    auto* column = new QVBoxLayout(this);
    grid_ = new ColorChooser(kPaletteBaseId, false, this, kFirstUserColor);
    // The grid reports a pressed entry through changed, and PickColour does the rest.
    grid_->SetPressOnly();
    column->addWidget(grid_);
    auto* defaults = new QPushButton("Default", this);
    SetControlId(defaults, kPaletteDefault);
    column->addWidget(defaults, 0, Qt::AlignLeft);
    column->addStretch();
    grid_->changed = [this](int entry) { PickColour(entry); };
    connect(defaults, &QPushButton::clicked, this, [this] {
      // Starts at the first user colour, so the entries below it aren't reset. Only the working
      // copy changes; the committed palette waits for OnOK.
      for (int i = kFirstUserColor; i < kPaletteEntries; ++i) SetEditingPaletteColor(i, DefaultPaletteColor(i));
      grid_->RefreshColours(true);
      SetModified();
    });
  }
  // After OK the working copy is what was committed: ending the edit keeps it.
  ~CPrefPalettePage() override {
    // After OnCancel editing_ is false, so a cancelled edit isn't committed here.
    if (editing_) CommitPaletteEdit();
  }

  void OnInitDialog() override {
    CPropertyPage2::OnInitDialog();
    // saved_ receives the state that OnCancel later hands back to CancelPaletteEdit. editing_
    // records that an edit is open, and the other handlers do nothing without it.
    BeginPaletteEdit(saved_);
    editing_ = true;
    grid_->RefreshColours(true);
  }
  void OnOK() override {
    if (!editing_) return;
    CommitPaletteEdit();
    // Apply keeps the sheet open: the page edits on (Cancel still goes back to saved_).
    std::array<ColorRef, kPaletteEntries> committed{};
    // The array is a throwaway: passing saved_ instead would overwrite the state found at opening,
    // and Cancel would then go back only as far as the last Apply.
    BeginPaletteEdit(committed);
  }
  void OnCancel() override {
    // If OnInitDialog hasn't run, saved_ still holds nothing but zeros and must not be restored.
    if (!editing_) return;
    CancelPaletteEdit(saved_);
    // Keeps the destructor from committing after the cancel.
    editing_ = false;
  }

 private:
  // Changes one entry of the working palette. The dialog's sixteen custom colour slots are static
  // in Qt, shared by every QColorDialog, so they are loaded from the preferences before the dialog
  // runs and copied back afterwards.
  void PickColour(int entry) {
    const ColorRef now = GetEditingPaletteColor(entry, true);
    QColor colour(ColorRed(now), ColorGreen(now), ColorBlue(now));
    QColorDialog dialog(colour, this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    PreferenceState& p = Preferences();
    for (int i = 0; i < 16; ++i) {
      const ColorRef c = p.customColors[static_cast<std::size_t>(i)];
      QColorDialog::setCustomColor(i, QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)));
    }
    const bool chosen = dialog.exec() == QDialog::Accepted;
    if (chosen) colour = dialog.selectedColor();
    // Runs before the early return below, so custom colours defined in a dialog that was then
    // cancelled are still kept.
    for (int i = 0; i < 16; ++i) {
      const QColor c = QColorDialog::customColor(i);
      p.customColors[static_cast<std::size_t>(i)] = Rgb(c.red(), c.green(), c.blue());
    }
    if (!chosen || !colour.isValid()) return;
    SetEditingPaletteColor(entry, Rgb(colour.red(), colour.green(), colour.blue()));
    grid_->RefreshColours(true);
    SetModified();
  }

  ColorChooser* grid_ = nullptr;
  std::array<ColorRef, kPaletteEntries> saved_{};
  bool editing_ = false;
};

// The status bar's font (display style 0) and its Track and Time panes.
class CPrefStatusBarPage : public CFontPage {
 public:
  CPrefStatusBarPage() : CFontPage(18416, "Status Bar", false) {
    auto* row = new QHBoxLayout;
    track_ = new QCheckBox("Track", this);
    time_ = new QCheckBox("Time", this);
    SetControlId(track_, 18417);
    SetControlId(time_, 18418);
    row->addWidget(track_);
    row->addWidget(time_);
    row->addStretch();
    // The cast relies on the base page having a QVBoxLayout as its layout; the row of boxes goes
    // in as its second item.
    static_cast<QVBoxLayout*>(layout())->insertLayout(1, row);
    for (QCheckBox* box : {track_, time_}) connect(box, &QCheckBox::clicked, this, [this] { SetModified(); });
  }

  void OnInitDialog() override {
    PreferenceState& p = Preferences();
    // The page edits the live style record, which is handed to the base class before the base's
    // own initialisation runs.
    SetFont(&p.displayStyles[0]);
    CFontPage::OnInitDialog();
    track_->setChecked(p.statusBarTrack != 0);
    time_->setChecked(p.statusBarShowTime != 0);
    // Kept as the raw integers, so that OnCancel can put back exactly what was stored.
    trackFound_ = p.statusBarTrack;
    timeFound_ = p.statusBarShowTime;
  }
  void OnOK() override {
    CFontPage::OnOK();
    PreferenceState& p = Preferences();
    p.statusBarTrack = track_->isChecked() ? 1 : 0;
    p.statusBarShowTime = time_->isChecked() ? 1 : 0;
    Relayout();
  }
  void OnCancel() override {
    CFontPage::OnCancel();
    // The two pane options reach the preferences only through OnOK, so without an earlier Apply
    // there is nothing to put back and no need to touch the frame.
    if (!applied) return;
    Preferences().statusBarTrack = trackFound_;
    Preferences().statusBarShowTime = timeFound_;
    Relayout();
  }

 private:
  // Brings the running status bar into line with the preferences, so callers must store their
  // values first. It does nothing when there is no main frame or status bar. The frame's two
  // option flags are set before the indicators and the clock timer are updated.
  static void Relayout() {
    CMainFrame* frame = MainFrame();
    if (!frame || !frame->StatusBar()) return;
    const PreferenceState& p = Preferences();
    frame->StatusBar()->SetBarFont(CreateFontFromSpec(p.displayStyles[0]));
    frame->lineOption = p.statusBarTrack != 0;
    frame->clockOption = p.statusBarShowTime != 0;
    frame->SetStatusIndicators();
    frame->UpdateClockTimer();
  }
  QCheckBox* track_;
  QCheckBox* time_;
  int trackFound_ = 0, timeFound_ = 0;
};

}  // namespace

CPropertyPage2* NewPrefPalettePage() { return new CPrefPalettePage; }
CPropertyPage2* NewPrefStatusBarPage() { return new CPrefStatusBarPage; }

}  // namespace qv
