/*
 * Turns a MessageRecord into a modal box and returns the id of the button that closed it.
 * ShowMessageBoxDialog picks the window to stand over and runs the dialog; the constructor builds
 * icon, text, subject rows, check box and buttons from the record, and the size is settled before
 * showEvent places the window. Clicks reach OnCommand, and the answers, the Esc path and the
 * auto-close timer end in Close, which writes the caller's warning flag before the dialog ends.
 * The help lookup reads its file afresh on each call and treats damage as an absent text.
 */
#include "platform/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdint>
#include <fstream>

#include "core/message_hooks.h"
#include "core/paths.h"
#include "platform/control_ids.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"
#include "platform/window_hooks.h"

namespace qv {
namespace {

constexpr int kRowTextMax = 199;  // characters of one subject line

// Assembles four bytes low byte first, whatever the machine's own order: 2C 01 00 00 gives 300.
// The ok flag is sticky: once a read fails, later calls skip the stream and return 0, so a caller
// may read several values and test ok once.
std::int32_t ReadInt32(std::istream& in, bool& ok) {
  unsigned char b[4] = {};
  ok = ok && static_cast<bool>(in.read(reinterpret_cast<char*>(b), 4));
  return static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

// The offset of a message's entry in the help file; -1 when there is none.
std::int64_t FindHelpEntry(std::ifstream& in, int messageId) {
  bool ok = true;
  const std::int32_t count = ReadInt32(in, ok);
  // The count comes from the file and may be wrong, so the loop also ends at the first failed
  // read. A negative count runs no turn at all.
  for (std::int32_t i = 0; ok && i < count; ++i) {
    const std::int32_t offset = ReadInt32(in, ok);
    const std::int32_t id = ReadInt32(in, ok);
    if (ok && id == messageId) return offset;
  }
  return -1;
}


}  // namespace

// Only the low four bits choose the set; the icon bits above them are masked off. Style 0x34 gives
// 4, so Yes and No, while its 0x30 part selects the warning icon in the constructor.
std::vector<int> MessageBoxButtons(int style) {
  switch (style & 0x0F) {
    case 0: return {kButtonOk};
    case 1: return {kButtonOk, kButtonCancel};
    case 2: return {kButtonAbort, kButtonRetry, kButtonIgnore};
    case 3: return {kButtonYes, kButtonNo, kButtonCancel};
    case 4: return {kButtonYes, kButtonNo};
    case 5: return {kButtonRetry, kButtonCancel};
    case 6: return {kButtonYes, kButtonYesToAll, kButtonNo, kButtonNoToAll, kButtonCancel};
    default: return {};
  }
}

const char* MessageBoxButtonText(int id) {
  switch (id) {
    case kButtonOk: return "&OK";
    case kButtonCancel: return "&Cancel";
    case kButtonAbort: return "&Abort";
    case kButtonRetry: return "&Retry";
    case kButtonIgnore: return "&Ignore";
    case kButtonYes: return "&Yes";
    case kButtonNo: return "&No";
    case kButtonHelp: return "&Help...";
    case kButtonYesToAll: return "Yes to &All";
    case kButtonNoToAll: return "No to All";
    case kButtonSyntax: return "&Syntax...";
    default: return "";
  }
}

// The 0 for other messages also decides that the box gets no Syntax button.
int SyntaxHelpContext(int messageId) {
  switch (messageId) {
    case 13258: return 6124;
    case 10864: return 6132;
    case 10859: return 6015;
    default: return 0;
  }
}

// Checks the index only, so a message can have a Help button although its text later proves
// unreadable; ToggleHelp then shows an empty field.
bool HasMessageHelp(int messageId) {
  std::ifstream in(ProgramFilePath("help.qv8"), std::ios::binary);
  return in && FindHelpEntry(in, messageId) >= 0;
}

std::optional<std::string> FindMessageHelp(int messageId) {
  std::ifstream in(ProgramFilePath("help.qv8"), std::ios::binary);
  if (!in) return std::nullopt;
  const std::int64_t offset = FindHelpEntry(in, messageId);
  if (offset < 0) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::int64_t size = in.tellg();
  // The four length bytes must fit behind the offset. In a file of 100 bytes, offset 96 is the
  // last one accepted, and its text can only be empty; offset 90 leaves room for a text of up to 6
  // bytes.
  if (offset > size - 4) return std::nullopt;
  in.seekg(offset);
  bool ok = true;
  const std::int32_t length = ReadInt32(in, ok);
  // A length beyond the file's end is a damaged file, not a text to allocate.
  if (!ok || length < 0 || length > size - offset - 4) return std::nullopt;
  std::string text(static_cast<std::size_t>(length), '\0');
  if (!in.read(text.data(), length)) return std::nullopt;
  return text;
}

CMessageBoxDlg::CMessageBoxDlg(const MessageRecord& record, QWidget* parent)
    : CDialog2(1023, static_cast<PointValue*>(nullptr), parent), record_(record) {
  setWindowTitle(Utf8(record_.caption));
  auto* layout = new QVBoxLayout(Body());
  auto* top = new QHBoxLayout;
  layout->addLayout(top);

  // Icon: none for a style whose low byte is 15 or less.
  if ((record_.style & 0xFF) > 15) {
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxInformation;
    switch (record_.style & 0xF0) {
      case 0x10: pixmap = QStyle::SP_MessageBoxCritical; break;
      case 0x20: pixmap = QStyle::SP_MessageBoxQuestion; break;
      case 0x30: pixmap = QStyle::SP_MessageBoxWarning; break;
      default: break;
    }
    icon_ = new QLabel(Body());
    // Style 0x80 asks for the program's own icon; without one it falls back to the information
    // icon, as 0x40 does.
    const QIcon icon = (record_.style & 0xF0) == 0x80 && !QApplication::windowIcon().isNull()
                           ? QApplication::windowIcon()
                           : style()->standardIcon(pixmap);
    icon_->setPixmap(icon.pixmap(32, 32));
    icon_->setFixedSize(32, 32);
    icon_->setMinimumHeight(40);
    top->addWidget(icon_, 0, Qt::AlignTop);
  }

  // The message, word-wrapped at two thirds of the screen; a taller text scrolls, so it
  // is always shown whole.
  const QRect screen = ScreenRectOf(this);
  text_ = new QLabel(Utf8(record_.text));
  text_->setTextFormat(Qt::PlainText);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  SetControlId(text_, 101);
  const int maxWidth = screen.width() * 2 / 3, maxHeight = screen.height() * 2 / 3;
  const QFontMetrics metrics(text_->font());
  // The height limit of 100000 is just room to measure in; the resulting height decides below
  // between a plain label and a scrolling one.
  const QRect natural = metrics.boundingRect(QRect(0, 0, maxWidth, 100000),
                                             Qt::TextWordWrap | Qt::TextExpandTabs, text_->text());
  // (The wrapped rectangle never exceeds the width: whether the text wraps is decided by
  // its width on one line.)
  const QRect oneLine = metrics.boundingRect(QRect(0, 0, 1 << 24, 100000), Qt::TextExpandTabs, text_->text());
  text_->setWordWrap(oneLine.width() > maxWidth || text_->text().contains('\n'));
  if (natural.height() > maxHeight) {
    auto* scroll = new QScrollArea(Body());
    text_->setWordWrap(true);
    scroll->setWidget(text_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll bar's width is added so that the text keeps the full maxWidth it was measured
    // with.
    scroll->setFixedSize(maxWidth + scroll->verticalScrollBar()->sizeHint().width(), maxHeight);
    top->addWidget(scroll, 1);
  } else {
    text_->setMinimumWidth(std::min(natural.width(), maxWidth));
    top->addWidget(text_, 1);
  }

  // Subject rows: label, tab, value, one line each.
  rows_ = new QPlainTextEdit(Body());
  rows_->setReadOnly(true);
  SetControlId(rows_, 109);
  QString rowText;
  int widestLabel = 0, widestLine = 0;
  const QFontMetrics rowMetrics(rows_->font());
  // The widest label has to be known before any line is measured, hence two passes over the rows.
  // Both stop at the smaller of rowCount and the rows present.
  for (int i = 0; i < record_.rowCount && i < static_cast<int>(record_.rows.size()); ++i)
    widestLabel = std::max(widestLabel, rowMetrics.horizontalAdvance(Utf8(record_.rows[i].label)));
  const int tabStop = widestLabel + MapDialogUnitsX(this, 24);
  for (int i = 0; i < record_.rowCount && i < static_cast<int>(record_.rows.size()); ++i) {
    std::string line = record_.rows[i].label + "\t" + record_.rows[i].value;
    // The limit counts the bytes of the whole line before conversion, label and tab included: a
    // label of 9 leaves 189 for the value.
    if (line.size() > kRowTextMax) line.resize(kRowTextMax);
    if (!rowText.isEmpty()) rowText += "\r\n";
    rowText += Utf8(line);
    widestLine = std::max(widestLine, tabStop + rowMetrics.horizontalAdvance(Utf8(record_.rows[i].value)));
  }
  rows_->setPlainText(rowText);
  rows_->setTabStopDistance(tabStop);
  rows_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // One spare line and 8 pixels are added to the height: 3 rows at a line spacing of 15 give 4 *
  // 15 + 8 = 68.
  rows_->setFixedSize(widestLine + 16, (record_.rowCount + 1) * rowMetrics.lineSpacing() + 8);
  rows_->setVisible(record_.separateRows && record_.rowCount > 0);
  layout->addWidget(rows_);

  keepWarning_ = new QCheckBox("Don't warn me anymore.", Body());
  SetControlId(keepWarning_, 112);
  keepWarning_->setVisible(record_.keepWarning != nullptr);
  layout->addWidget(keepWarning_);

  // Buttons spread evenly along the bottom, 42 x 14 dialog units each.
  std::vector<int> ids = MessageBoxButtons(record_.style);
  // Help and Syntax are appended after the closing buttons, so the first button, which gets the
  // focus, stays an answer whenever the style has one.
  const bool hasHelp = record_.messageId > 0 && HasMessageHelp(record_.messageId);
  if (hasHelp) ids.push_back(kButtonHelp);
  if (SyntaxHelpContext(record_.messageId)) ids.push_back(kButtonSyntax);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (int id : ids) {
    auto* button = new QPushButton(MessageBoxButtonText(id), Body());
    SetControlId(button, id);
    button->setFixedSize(MapDialogUnitsX(this, 42), MapDialogUnitsY(this, 14));
    const bool defaultLook = id == kButtonOk || id == kButtonRetry || id == kButtonYes || id == kButtonYesToAll;
    // Qt would otherwise let the focused push button take over as the default. The default goes to
    // the first button only, and only if it is one of the ids above: Abort, Retry, Ignore has
    // none, because Retry comes second there.
    button->setAutoDefault(false);
    if (defaultLook && buttons_.empty()) button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [this, id] { DispatchCommand(id); });
    row->addWidget(button);
    row->addStretch(1);
    buttons_.push_back(button);
  }
  layout->addLayout(row);
  if (hasHelp) setMinimumWidth(MapDialogUnitsX(this, 240));

  help_ = new QPlainTextEdit(Body());
  help_->setReadOnly(true);
  SetControlId(help_, 115);
  help_->hide();
  layout->addWidget(help_);
}

// The timer starts only for a record that asks for it and a positive delay; 2.5 seconds become
// 2500 ms. When it fires, the answer is OK even if the box shows no such button.
void CMessageBoxDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (!buttons_.empty()) buttons_.front()->setFocus();
  if (record_.autoClose && MessageHooks().autoCloseDelay) {
    const double seconds = MessageHooks().autoCloseDelay();
    if (seconds > 0) {
      autoClose_ = new QTimer(this);
      autoClose_->setSingleShot(true);
      connect(autoClose_, &QTimer::timeout, this, [this] { Close(kButtonOk); });
      autoClose_->start(static_cast<int>(seconds * 1000));
    }
  }
}

// Placed once shown, when the window's frame is known.
void CMessageBoxDlg::showEvent(QShowEvent* event) {
  CDialog2::showEvent(event);
  PlaceByOffsets();
}

// Offsets are percentages of half the screen, measured from the centred position. On a screen 1920
// wide, a box of 400 centres at 760; offsetX 50 adds 480 and gives 1240, while 100 would give 1720
// and is held at 1520. The inner max keeps the clamp's upper bound from falling below 0 for a box
// larger than the screen, which then starts at the screen's edge.
void CMessageBoxDlg::PlaceByOffsets() {
  const QRect screen = ScreenRectOf(this);
  const QSize box = frameGeometry().size();
  int x = (screen.width() - box.width()) / 2 + record_.offsetX * (screen.width() / 2) / 100;
  int y = (screen.height() - box.height()) / 2 + record_.offsetY * (screen.height() / 2) / 100;
  x = std::clamp(x, 0, std::max(0, screen.width() - box.width()));
  y = std::clamp(y, 0, std::max(0, screen.height() - box.height()));
  move(screen.left() + x, screen.top() + y);
}

bool CMessageBoxDlg::AutoCloseRunning() const { return autoClose_ && autoClose_->isActive(); }

QPushButton* CMessageBoxDlg::Button(int id) const {
  for (QPushButton* button : buttons_)
    if (ControlId(button) == id) return button;
  return nullptr;
}

// Help and Syntax leave the box open; the other ids handled here close it and become its answer.
// OK has its own handler, OnOK.
void CMessageBoxDlg::OnCommand(int id) {
  if (id == kButtonHelp) {
    ToggleHelp();
  } else if (id == kButtonSyntax) {
    if (WindowHooks().showSyntaxHelp) WindowHooks().showSyntaxHelp(SyntaxHelpContext(record_.messageId));
  } else if ((id >= kButtonCancel && id <= kButtonNo) || id == kButtonYesToAll || id == kButtonNoToAll) {
    Close(id);
  }
}

// Close and Esc: Cancel when the box has it (an OK-only box answers OK), else nothing;
// a box without buttons (the demo's texts) closes as its timer would close it, with OK.
void CMessageBoxDlg::OnCancel() {
  const std::vector<int> ids = MessageBoxButtons(record_.style);
  if (std::find(ids.begin(), ids.end(), kButtonCancel) != ids.end()) Close(kButtonCancel);
  else if ((ids.size() == 1 && ids.front() == kButtonOk) || ids.empty()) Close(kButtonOk);
}

// The flag means "keep warning", so a ticked box stores 0 and an unticked one 1. It is written for
// every answer, Cancel included, and the caller's flag must therefore outlive the box. Stopping
// the timer keeps it from closing the box a second time.
void CMessageBoxDlg::Close(int id) {
  if (record_.keepWarning) *record_.keepWarning = keepWarning_->isChecked() ? 0 : 1;
  if (autoClose_) autoClose_->stop();
  CloseDialog(id);
}

// Opening the help stops the auto-close for good, so the box does not vanish while being read;
// folding does not start it again. The geometry saved before unfolding is put back on folding,
// which also undoes any move or resize made in between.
void CMessageBoxDlg::ToggleHelp() {
  if (autoClose_) autoClose_->stop();
  if (!helpShown_) {
    foldedRect_ = geometry();
    help_->setPlainText(Utf8(FindMessageHelp(record_.messageId).value_or(std::string())));
    help_->setContentsMargins(20, 0, 0, 0);
    help_->show();
    resize(width(), height() + help_->sizeHint().height() + 6);
  } else {
    help_->hide();
    setGeometry(foldedRect_);
  }
  helpShown_ = !helpShown_;
}

// Only compares addresses and never dereferences the owner, so a pointer to a document or to a
// deleted widget simply finds no match.
QWidget* OwnerWindow(void* owner) {
  if (!owner) return nullptr;
  for (QWidget* widget : QApplication::allWidgets())
    if (static_cast<void*>(widget) == owner) return widget;
  return nullptr;
}

int ShowMessageBoxDialog(const MessageRecord& record) {
  QWidget* parent = OwnerWindow(record.owner);
  QWidget* over = parent ? parent->window() : QApplication::activeWindow();
  // A window that was closed may still count as active until its deferred deletion,
  // which would take the box with it: such a box stands over the main window instead.
  if (over && !over->isVisible()) over = MainFrame();
  CMessageBoxDlg box(record, over);
  // A message during a long operation is answered with the arrow, not the wait cursor.
  const bool waiting = QApplication::overrideCursor() != nullptr;
  if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = box.DoModal();
  // Qt stacks override cursors, so this removes just the arrow pushed above and the operation's
  // own cursor shows again.
  if (waiting) QApplication::restoreOverrideCursor();
  return answer;
}

}  // namespace qv
