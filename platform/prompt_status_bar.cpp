/*
 * Builds a row of label panes, writes texts into them, and ties the bar to an owner window whose
 * height can grow and shrink with it. SetPanes replaces the labels, and the pane methods reach
 * them by index through Pane, which answers null for an index out of range, so such a write is
 * dropped. Attach sets the line count first, because pane wrapping and the bar height computed in
 * SetBarFont depend on it.
 */
#include "platform/prompt_status_bar.h"

#include <QFontMetrics>
#include <QLabel>

#include "platform/control_ids.h"
#include "platform/prompt_text.h"

namespace qv {

int& LastFittedPaneWidth() {
  static int width = 30;
  return width;
}

CPromptStatusBar::CPromptStatusBar(QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(false);
  SetControlId(this, 0xE801);
}

void CPromptStatusBar::SetPanes(const std::vector<int>& indicatorIds, int stretchIndex) {
  for (QLabel* pane : panes_) {
    removeWidget(pane);
    delete pane;
  }
  panes_.clear();
  indicatorIds_ = indicatorIds;
  for (std::size_t i = 0; i < indicatorIds.size(); ++i) {
    auto* pane = new QLabel(this);
    pane->setTextFormat(Qt::PlainText);
    pane->setWordWrap(lineCount > 1);
    pane->setIndent(1);
    if (indicatorIds[i]) SetControlId(pane, indicatorIds[i]);
    addWidget(pane, static_cast<int>(i) == stretchIndex ? 1 : 0);
    panes_.push_back(pane);
  }
  modePromptId = -1;
  promptId = -1;
}

// The first match wins: in a bar whose panes were made with id 0, looking up 0 gives pane 0.
int CPromptStatusBar::PaneIndex(int indicatorId) const {
  for (std::size_t i = 0; i < indicatorIds_.size(); ++i)
    if (indicatorIds_[i] == indicatorId) return static_cast<int>(i);
  return -1;
}

QLabel* CPromptStatusBar::Pane(int index) const {
  return index >= 0 && index < PaneCount() ? panes_[static_cast<std::size_t>(index)] : nullptr;
}

void CPromptStatusBar::SetPaneText(int index, std::string_view text) {
  if (QLabel* pane = Pane(index)) pane->setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

std::string CPromptStatusBar::PaneText(int index) const {
  const QLabel* pane = Pane(index);
  return pane ? pane->text().toStdString() : std::string();
}

void CPromptStatusBar::Attach(QWidget* ownerWindow, int paneCount, int lines, bool growOwner) {
  lineCount = lines;
  owner = ownerWindow;
  if (attached) return;
  if (PaneCount() != paneCount) SetPanes(std::vector<int>(static_cast<std::size_t>(paneCount), 0), 0);
  if (auto* host = dynamic_cast<PromptBarHost*>(ownerWindow)) host->PlacePromptBar(this);
  // Panes kept from an earlier SetPanes were created under the old line count, so their wrapping
  // is set again.
  for (QLabel* pane : panes_) pane->setWordWrap(lineCount > 1);
  show();
  // This computes barHeight, which the resize below adds to the owner; growing first would use a
  // stale height.
  SetBarFont(font());
  if (growOwner && owner) owner->resize(owner->width(), owner->height() + barHeight);
  attached = 1;
}

void CPromptStatusBar::Detach() {
  if (!attached) return;
  hide();
  if (owner) owner->resize(owner->width(), owner->height() - barHeight);
  attached = 0;
}

void CPromptStatusBar::SetBarFont(const QFont& barFont) {
  setFont(barFont);
  for (QLabel* pane : panes_) pane->setFont(barFont);
  const QFontMetrics metrics(barFont);
  // The lines of pane 0 and the bar's frame; never less than the bar wants for itself.
  const int textHeight = lineCount * metrics.height() + 2 * 2;
  // With two lines of a 16-pixel font this is 2 * 16 + 4 = 36 pixels.
  setMinimumHeight(textHeight);
  barHeight = std::max(textHeight, QStatusBar::sizeHint().height());
}

void CPromptStatusBar::ShowPrompt(int id) {
  if (!Shown() || locked) return;
  std::string text = GetPromptText(id);
  if (lineCount == 1) text = FirstLine(text);
  SetPaneText(0, text);
}

// Panes are widened here, never narrowed. A text 50 pixels wide wants 54; with maxWidth 40 it gets
// 40, and a pane whose minimum is already 45 stays as it is and leaves the remembered width alone.
void CPromptStatusBar::FitPane(int index, std::string_view text, int maxWidth, bool analysisActive) {
  QLabel* pane = Pane(index);
  if (!pane) return;
  const QFontMetrics metrics(pane->font());
  int wanted = metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size()))) + 4;
  if (maxWidth > 0 && maxWidth < wanted) wanted = maxWidth;
  if (pane->minimumWidth() < wanted) {
    pane->setMinimumWidth(wanted);
    if (!analysisActive) LastFittedPaneWidth() = wanted;
  }
}

}  // namespace qv
