/*
 * Three property pages edit the numeric output and FFT settings of the analysis kind the sheet is
 * for. OnInitDialog loads a page and keeps a copy in remembered_, OnOK stores the page's state,
 * and OnCancel puts the copy back unless the sheet had already ended with OK. The first two pages
 * share one NumericOutputSettings record, so each restores only the fields it edits. The FFT page
 * works on copy_ and can serve an FFT window's parameters in place of the document's. Set Default
 * on the last two pages writes to the program's defaults at once, and Cancel does not take that
 * back.
 */
#include "plot/ui/plot_output_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "plot/g2d_doc.h"
#include "plot/plot_window_hooks.h"
#include "platform/control_ids.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

// These are compared with data_.kind, which also indexes the document's settings, so they must
// agree with the order of those arrays.
constexpr int kKindTransient = 0, kKindAc = 1, kKindDistortion = 3;

// Stored texts keep a line break as backslash and "n"; the edits show real ones.
QString ShownText(const std::string& stored) {
  QString text = Utf8(stored);
  // The search text is two characters, a backslash and an "n", and the replacement is one real
  // line break.
  text.replace("\\n", "\n");
  return text;
}
std::string StoredText(const QString& shown) {
  QString text = shown;
  // Windows line ends are reduced first, or a carriage return would be left in front of each
  // stored break.
  text.replace("\r\n", "\n");
  text.replace("\n", "\\n");
  return text.toStdString();
}

// Whether the sheet ended with OK (then a page's Cancel keeps what was stored).
bool SheetEndedWithOk(const CPropertyPage2& page) {
  const auto* sheet = dynamic_cast<const CG2DPropSheet*>(page.Sheet());
  // A page that sits in another kind of sheet gives a null cast and so false, which makes Cancel
  // restore.
  return sheet && sheet->endCode == 1;
}

QPushButton* Button(QWidget* page, QLayout* layout, int id, const char* text) {
  auto* button = new QPushButton(text, page);
  SetControlId(button, id);
  layout->addWidget(button);
  return button;
}

}  // namespace

// ---- Header

CG2DNumOutPage::CG2DNumOutPage(PlotSheetData& data) : CPropertyPage2(15690, "Header"), data_(data) {
  auto* layout = new QVBoxLayout(this);
  auto* texts = new QGridLayout;
  const char* labels[] = {"Left", "Center", "Right"};
  // The index ties everything together: text_[0] to text_[2] are left, center and right, and the
  // control ids must be consecutive in that order.
  for (int i = 0; i < 3; ++i) {
    texts->addWidget(new QLabel(labels[i], this), 0, i);
    text_[i] = new QPlainTextEdit(this);
    SetControlId(text_[i], kControlHeaderLeft + i);
    texts->addWidget(text_[i], 1, i);
  }
  layout->addLayout(texts);
  auto* box = new QGroupBox("Delimiter", this);
  auto* row = new QHBoxLayout(box);
  const char* names[] = {"Tab", "Semicolon", "Comma", "Space", "Other"};
  // The button order is shared with OnInitDialog and with the array in DelimiterChosen, and the
  // ids must be consecutive as well. The signal clicked fires for the user only, so checking a
  // button from code stores nothing.
  for (int i = 0; i < 5; ++i) {
    radio_[i] = new QRadioButton(names[i], box);
    SetControlId(radio_[i], kControlDelimiterTab + i);
    row->addWidget(radio_[i]);
    connect(radio_[i], &QRadioButton::clicked, this, [this] { DelimiterChosen(); });
  }
  other_ = new QLineEdit(box);
  other_->setMaxLength(1);
  other_->setMaximumWidth(30);
  SetControlId(other_, kControlDelimiterText);
  row->addWidget(other_);
  layout->addWidget(box);
  // A character typed here selects Other. Since setChecked sends no clicked signal, the delimiter
  // has to be stored by an explicit call, and filling_ keeps the page's own loading from doing the
  // same.
  connect(other_, &QLineEdit::textChanged, this, [this] {
    if (filling_) return;
    radio_[4]->setChecked(true);
    DelimiterChosen();
  });
}

// Returns the document's own record, so whatever is written through it takes effect immediately.
NumericOutputSettings& CG2DNumOutPage::Target() { return data_.doc->numericOutput[static_cast<std::size_t>(data_.kind)]; }

void CG2DNumOutPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  filling_ = true;
  remembered_ = Target();
  text_[0]->setPlainText(ShownText(remembered_.headerLeft));
  text_[1]->setPlainText(ShownText(remembered_.headerCenter));
  text_[2]->setPlainText(ShownText(remembered_.headerRight));
  const char d = remembered_.delimiter;
  // A delimiter that is none of the four named ones falls to Other: a stored "|" checks button 4
  // and appears in the field.
  const int radio = d == '\t' ? 0 : d == ';' ? 1 : d == ',' ? 2 : d == ' ' ? 3 : 4;
  radio_[radio]->setChecked(true);
  if (radio == 4) other_->setText(QString(QChar(d)));
  filling_ = false;
}

// The delimiter goes into the document as soon as it is chosen, while the header texts wait for
// OnOK. That is why OnOK leaves it out and OnCancel has to restore it.
void CG2DNumOutPage::DelimiterChosen() {
  if (filling_) return;
  const std::string other = other_->text().toStdString();
  // Other with an empty field counts as a space.
  const char chosen[] = {'\t', ';', ',', ' ', other.empty() ? ' ' : other[0]};
  char delimiter = Target().delimiter;
  for (int i = 0; i < 5; ++i)
    if (radio_[i]->isChecked()) delimiter = chosen[i];
  // An unchanged delimiter does not mark the page as modified, for example when Other is clicked
  // with an empty field while a space is stored.
  if (delimiter == Target().delimiter) return;
  Target().delimiter = delimiter;
  SetModified();
}

void CG2DNumOutPage::OnOK() {
  NumericOutputSettings& s = Target();
  s.headerLeft = StoredText(text_[0]->toPlainText());
  s.headerCenter = StoredText(text_[1]->toPlainText());
  s.headerRight = StoredText(text_[2]->toPlainText());
}

void CG2DNumOutPage::OnCancel() {
  if (SheetEndedWithOk(*this)) return;
  // The fields are restored one by one because the rest of the record belongs to the Numeric
  // Output page.
  NumericOutputSettings& s = Target();
  s.headerLeft = remembered_.headerLeft;
  s.headerCenter = remembered_.headerCenter;
  s.headerRight = remembered_.headerRight;
  s.delimiter = remembered_.delimiter;
}

// ---- Numeric Output

CG2DNumericOutputPage::CG2DNumericOutputPage(PlotSheetData& data) : CPropertyPage2(294, "Numeric Output"), data_(data) {
  auto* layout = new QVBoxLayout(this);
  // The names, the ids and the value arrays in Show and Store all follow the same order, 0 to 6.
  // Enable also relies on these positions, so a new box means changing all of them together.
  const char* names[] = {"Include Numeric Output", "Include Model Parameters", "Include Zero Parameters",
                         " Include Undefined Parameters", "Include Analysis Limits", "Include Waveform Values",
                         "Include Operating Point Values"};
  const int ids[] = {kControlIncludeOutput, kControlIncludeModels, kControlIncludeZero, kControlIncludeUndefined,
                     kControlIncludeLimits, kControlIncludeValues, kControlIncludeOperatingPoint};
  for (int i = 0; i < 7; ++i) {
    box_[i] = new QCheckBox(names[i], this);
    SetControlId(box_[i], ids[i]);
    // The zero and undefined parameters belong under the model parameters.
    if (i == 2 || i == 3) box_[i]->setContentsMargins(20, 0, 0, 0);
    layout->addWidget(box_[i]);
  }
  // The first two boxes govern others, so they refresh the enabled states as well as marking the
  // page.
  connect(box_[0], &QCheckBox::clicked, this, [this] { Enable(); SetModified(); });
  connect(box_[1], &QCheckBox::clicked, this, [this] { Enable(); SetModified(); });
  for (int i = 2; i < 7; ++i) connect(box_[i], &QCheckBox::clicked, this, [this] { SetModified(); });
  auto* buttons = new QHBoxLayout;
  connect(Button(this, buttons, kButtonDefault, "Default"), &QPushButton::clicked, this, [this] { OnCommand(kButtonDefault); });
  connect(Button(this, buttons, kButtonSetDefault, "Set Default"), &QPushButton::clicked, this,
          [this] { OnCommand(kButtonSetDefault); });
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->addStretch();
}

NumericOutputSettings& CG2DNumericOutputPage::Target() {
  return data_.doc->numericOutput[static_cast<std::size_t>(data_.kind)];
}

void CG2DNumericOutputPage::Show(const NumericOutputSettings& s) {
  const int values[] = {s.write, s.writeModels, s.writeZeroModels, s.writeUndefinedModels, s.writeLimits, s.writeValues,
                        s.writeOperatingPoint};
  for (int i = 0; i < 7; ++i) box_[i]->setChecked(values[i] != 0);
  // Checking boxes from code sends no clicked signal, so the enabled states are refreshed here.
  Enable();
}

// Takes its destination as a parameter so that OnOK can fill the document's record and Set Default
// the program's defaults. A disabled box is stored with the check it still shows.
void CG2DNumericOutputPage::Store(NumericOutputSettings& s) const {
  int* values[] = {&s.write, &s.writeModels, &s.writeZeroModels, &s.writeUndefinedModels, &s.writeLimits, &s.writeValues,
                   &s.writeOperatingPoint};
  for (int i = 0; i < 7; ++i) *values[i] = box_[i]->isChecked() ? 1 : 0;
}

void CG2DNumericOutputPage::Enable() {
  // With output on and models off, boxes 1, 4, 5 and 6 can be used while 2 and 3 are disabled.
  // Disabling keeps the checks, so they reappear unchanged when the parent box is checked again.
  const bool output = box_[0]->isChecked(), models = output && box_[1]->isChecked();
  for (int i : {1, 4, 5, 6}) box_[i]->setEnabled(output);
  box_[2]->setEnabled(models);
  box_[3]->setEnabled(models);
}

void CG2DNumericOutputPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  remembered_ = Target();
  Show(remembered_);
}

void CG2DNumericOutputPage::OnOK() { Store(Target()); }

void CG2DNumericOutputPage::OnCancel() {
  if (SheetEndedWithOk(*this)) return;
  NumericOutputSettings& s = Target();
  const NumericOutputSettings& r = remembered_;
  s.write = r.write, s.writeModels = r.writeModels, s.writeZeroModels = r.writeZeroModels;
  s.writeUndefinedModels = r.writeUndefinedModels, s.writeLimits = r.writeLimits, s.writeValues = r.writeValues;
  s.writeOperatingPoint = r.writeOperatingPoint;
}

void CG2DNumericOutputPage::OnCommand(int id) {
  // The defaults are those of new circuits (Default Properties); Set Default keeps the
  // page's choice there beyond the session.
  if (id == kButtonDefault) {
    // Only the boxes change here; the document's record follows when OnOK stores them.
    Show(PlotDefaults().numericOutput);
    SetModified();
  } else if (id == kButtonSetDefault) {
    Store(PlotDefaults().numericOutput);
    KeepPlotDefaults();
  } else {
    CPropertyPage2::OnCommand(id);
  }
}

// ---- FFT

CFFTPage::CFFTPage(PlotSheetData& data) : CPropertyPage2(308, "FFT"), data_(data) {
  // An FFT window transforms over time whatever the analysis.
  const bool ac = data_.kind == kKindAc && !data_.fftWindow, distortion = data_.kind == kKindDistortion && !data_.fftWindow;
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  auto* endLabel = new QLabel(ac ? "Upper Frequency Limit" : "Upper Time Limit", this);
  auto* startLabel = new QLabel(ac ? "Lower Frequency Limit" : "Lower Time Limit", this);
  SetControlId(endLabel, 101);
  SetControlId(startLabel, 102);
  end_ = new QLineEdit(this);
  start_ = new QLineEdit(this);
  SetControlId(end_, kControlFftEnd);
  SetControlId(start_, kControlFftStart);
  // Distortion fixes both limits and the number of points. AC fixes only the lower limit, which
  // OnInitDialog sets to 0.
  end_->setEnabled(!distortion);
  start_->setEnabled(!distortion && !ac);
  points_ = new QComboBox(this);
  points_->setEditable(true);
  SetControlId(points_, kControlFftPoints);
  // Offers the powers of two from 1024 to 1048576, eleven entries; the box is editable, so other
  // numbers can be typed.
  for (int n = 1024; n <= 1048576; n *= 2) points_->addItem(QString::number(n));
  points_->setEnabled(!distortion);
  dc_ = new QCheckBox("Include DC Harmonic", this);
  SetControlId(dc_, kControlFftDc);
  harmonics_ = new QLineEdit(this);
  SetControlId(harmonics_, kControlFftHarmonics);
  grid->addWidget(endLabel, 0, 0);
  grid->addWidget(end_, 0, 1);
  grid->addWidget(startLabel, 1, 0);
  grid->addWidget(start_, 1, 1);
  grid->addWidget(new QLabel("Number of Points", this), 2, 0);
  grid->addWidget(points_, 2, 1);
  grid->addWidget(dc_, 3, 0, 1, 2);
  auto* harmonicsRow = new QHBoxLayout;
  harmonicsRow->addWidget(new QLabel("AutoScale First", this));
  harmonicsRow->addWidget(harmonics_);
  harmonicsRow->addWidget(new QLabel("Harmonics", this));
  grid->addLayout(harmonicsRow, 4, 0, 1, 2);
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  connect(Button(this, buttons, kButtonDefault, "Default"), &QPushButton::clicked, this, [this] { OnCommand(kButtonDefault); });
  connect(Button(this, buttons, kButtonSetDefault, "Set Default"), &QPushButton::clicked, this,
          [this] { OnCommand(kButtonSetDefault); });
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->addStretch();
  // Typed texts are kept without surrounding blanks.
  auto edited = [this](std::string FftParameters::*field, const QString& text) {
    // Filling points_ from code also sends its change signal, and this keeps Show from being taken
    // for typing.
    if (filling_) return;
    const std::string trimmed = text.trimmed().toStdString();
    // Comparing the trimmed text means that an added blank at either end does not count as a
    // change.
    if (copy_.*field == trimmed) return;
    copy_.*field = trimmed;
    SetModified();
  };
  // The handler is copied into each connection, because the local variable is gone once the
  // constructor returns. Each connection names the field its control edits.
  connect(end_, &QLineEdit::textEdited, this, [edited](const QString& t) { edited(&FftParameters::rangeEnd, t); });
  connect(start_, &QLineEdit::textEdited, this, [edited](const QString& t) { edited(&FftParameters::rangeStart, t); });
  connect(harmonics_, &QLineEdit::textEdited, this, [edited](const QString& t) { edited(&FftParameters::harmonicsText, t); });
  // This signal covers both typing and picking from the list. It is connected after the entries
  // were added, so filling the list changes nothing in copy_.
  connect(points_, &QComboBox::currentTextChanged, this, [edited](const QString& t) { edited(&FftParameters::pointsText, t); });
  connect(dc_, &QCheckBox::clicked, this, [this](bool on) {
    copy_.includeDcHarmonic = on ? 1 : 0;
    SetModified();
  });
}

// An FFT window's own parameters take precedence; otherwise the document's settings for this
// analysis kind are used.
FftParameters& CFFTPage::Target() {
  return data_.fftWindow ? *data_.fftWindow : data_.doc->kindSettings[static_cast<std::size_t>(data_.kind)].fft;
}

// Shows copy_, not the stored parameters, so it also serves for defaults that have not been
// accepted yet.
void CFFTPage::Show() {
  filling_ = true;
  end_->setText(Utf8(copy_.rangeEnd));
  start_->setText(Utf8(copy_.rangeStart));
  points_->setEditText(Utf8(copy_.pointsText));
  dc_->setChecked(copy_.includeDcHarmonic != 0);
  harmonics_->setText(Utf8(copy_.harmonicsText));
  filling_ = false;
}

void CFFTPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  // Both copies are taken before the AC change below. If the stored lower limit is "1k", the page
  // shows "0" and OK stores that, while Cancel still brings back "1k".
  remembered_ = copy_ = Target();
  // In AC the range starts at frequency 0.
  if (data_.kind == kKindAc && !data_.fftWindow) copy_.rangeStart.assign(1, '0');
  Show();
}

void CFFTPage::OnOK() {
  // The copy comes first because the evaluation works on the stored parameters.
  CopyFftParameters(Target(), copy_);
  // An FFT window evaluates its texts when it computes.
  if (!data_.fftWindow) EvaluateFftParameters(Target(), data_.kind, true);
}

void CFFTPage::OnCancel() {
  if (SheetEndedWithOk(*this)) return;
  CopyFftParameters(Target(), remembered_);
  // Evaluated again after the old texts are back, so that the parameters are worked out from them
  // and not from the rejected ones.
  if (!data_.fftWindow) EvaluateFftParameters(Target(), data_.kind, false);
}

void CFFTPage::OnCommand(int id) {
  // FFT windows have defaults of their own, the ones new FFT windows take; analysis
  // windows share those of new circuits. Set Default keeps them beyond the session.
  FftParameters& defaults = data_.fftWindow ? PlotDefaults().fftWindow : PlotDefaults().fft;
  if (id == kButtonDefault) {
    CopyFftParameters(copy_, defaults);
    // Follows the copy so that the range set for this analysis kind is not overwritten by the one
    // in the defaults. An FFT window takes the transient range whatever its analysis, as its
    // limits are times.
    SetDefaultFftRange(copy_, data_.fftWindow ? kKindTransient : data_.kind);
    SetModified();
    // Only copy_ has changed so far, so the controls must be refilled from it; the stored
    // parameters wait for OnOK.
    Show();
  } else if (id == kButtonSetDefault) {
    CopyFftParameters(defaults, copy_);
    KeepPlotDefaults();
  } else {
    CPropertyPage2::OnCommand(id);
  }
}

}  // namespace qv
