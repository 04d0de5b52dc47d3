#include "libedit/ui/component_info_window.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "libedit/component_info_text.h"
#include "platform/qt_text.h"
#include "platform/program_fonts.h"

namespace qv {

namespace {
CComponentInfoDlg* g_componentInfoWindow = nullptr;
}

CComponentInfoDlg::CComponentInfoDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ComponentInfo");
  setWindowTitle("Info");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  text_ = new QPlainTextEdit;
  text_->setObjectName("Text");
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFont(ProgramFont("Courier New", true));
  layout->addWidget(text_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* close = new QPushButton("Close");
  close->setObjectName("Close");
  row->addWidget(close);
  layout->addLayout(row);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  resize(760, 300);
  g_componentInfoWindow = this;
}

CComponentInfoDlg::~CComponentInfoDlg() {
  if (g_componentInfoWindow == this) g_componentInfoWindow = nullptr;
}

void CComponentInfoDlg::done(int result) {
  // Close, OK, Cancel and the window's close box all end here: the window goes.
  QDialog::done(result);
  if (g_componentInfoWindow == this) g_componentInfoWindow = nullptr;
  deleteLater();
}

void CComponentInfoDlg::Show(const ComponentInfoText& info) {
  setWindowTitle(Utf8(info.caption));
  // The window shows lines; CR LF pairs are one line break.
  QString text = Utf8(info.text);
  text.replace("\r\n", "\n");
  text_->setPlainText(text);
  if (info.selectFrom < 0) return;
  auto offset = [&](std::ptrdiff_t crlfOffset) {
    const std::string before = info.text.substr(0, static_cast<std::size_t>(crlfOffset));
    QString b = Utf8(before);
    b.replace("\r\n", "\n");
    return static_cast<int>(b.size());
  };
  QTextCursor cursor(text_->document());
  // From the line's end back to its start, so that the caret stands at the start.
  cursor.setPosition(offset(info.selectTo));
  cursor.setPosition(offset(info.selectFrom), QTextCursor::KeepAnchor);
  text_->setTextCursor(cursor);
  text_->ensureCursorVisible();
  // A line below the eighth shows two more lines under it.
  if (cursor.blockNumber() >= 8) text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->value() + 2);
}

CComponentInfoDlg* ComponentInfoWindow() { return g_componentInfoWindow; }

CComponentInfoDlg* OpenComponentInfoWindow(QWidget* parent) {
  if (!g_componentInfoWindow) new CComponentInfoDlg(parent);
  g_componentInfoWindow->showNormal();
  return g_componentInfoWindow;
}

void ShowComponentInfo(CComponentInfoDlg& window, const ComponentDefinition& definition, const std::string& extraLibrary) {
  window.Show(ComponentInfoOf(definition, extraLibrary));
}

}  // namespace qv
