/*
 * Builds the main window's three small modal dialogs: the version text, a list of facts about the
 * program, the last run and the circuit on top, and the tips. Each Show function makes its dialog
 * on the stack, fills the layout of its Body and stays in DoModal until it closes. Buttons carry a
 * command number, and the two dialog classes act on it in OnCommand. The tip dialog works on the
 * shared Tips() state: the index moves while it is open, but the show setting is written after
 * DoModal returns.
 */
#include "app/ui/info_dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>
#include <map>
#include <string>
#include <unistd.h>

#include "app/run_statistics.h"
#include "app/tip_file.h"
#include "circuit/cct_doc.h"
#include "circuit/electrical_types.h"
#include "platform/dialog2.h"
#include "platform/doc_frames.h"
#include "platform/qt_text.h"
#include "qv_version.h"
#include "platform/program_fonts.h"

namespace qv {
namespace {

// The tip: a bold title line (1.3 times the font's height) and the body below it.
class CTipView : public QWidget {
 public:
  std::string text;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // A one-pixel outline is drawn one pixel wider and higher than its rectangle, so without this
    // cut the right and bottom edges would fall outside the widget.
    QRect area = rect().adjusted(0, 0, -1, -1);
    painter.drawRect(area);
    if (text.empty()) return;
    area.adjust(3, 3, -3, -3);
    // The first line is the title. A text without a newline is all title: substr then takes the
    // whole string and the method returns before the body.
    const std::size_t newline = text.find('\n');
    QFont title = ProgramFont("Arial");
    title.setBold(true);
    title.setPixelSize(static_cast<int>(QFontMetrics(font()).height() * 1.3));
    painter.setFont(title);
    QRect used;
    painter.drawText(area, Qt::TextWordWrap, Utf8(text.substr(0, newline)), &used);
    if (newline == std::string::npos) return;
    // The body starts under the space the title really took, so a title that wraps to two lines
    // pushes it down instead of being overprinted.
    area.setTop(used.bottom() + 1);
    QFont body = ProgramFont("Arial");
    body.setPixelSize(QFontMetrics(font()).height());
    painter.setFont(body);
    // The newline itself stays at the front of the body, which leaves an empty line under the
    // title.
    painter.drawText(area, Qt::TextWordWrap, Utf8(text.substr(newline)));
  }
};

class CTipDialog : public CDialog2 {
 public:
  explicit CTipDialog(QWidget* parent) : CDialog2(6500, static_cast<PointValue*>(nullptr), parent) {
    setWindowTitle("Tip of the Day");
    auto* layout = new QVBoxLayout(Body());
    view_ = new CTipView;
    view_->setObjectName("TipView");
    view_->setMinimumSize(360, 160);
    layout->addWidget(view_);
    show_ = new QCheckBox("&Show tips at startup");
    show_->setChecked(Tips().show != 0);
    layout->addWidget(show_);
    auto* buttons = new QHBoxLayout;
    AddCommandButton(this, buttons, 6503, "&Previous  Tip");
    AddCommandButton(this, buttons, 6501, "&Next Tip");
    buttons->addStretch(1);
    AddCommandButton(this, buttons, kIdClose, "&Close")->setDefault(true);
    layout->addLayout(buttons);
    Load();
  }
  void OnCommand(int id) override {
    if (id == 6501 || id == 6503) {
      Tips().index += id == 6501 ? 1 : -1;
      Load();
    } else if (id == kIdClose) {
      ++Tips().index;  // the next showing presents the next tip
      // Set on this path alone. A dialog left in another way keeps the value showChoice began
      // with, so the stored setting does not change.
      showChoice = show_->isChecked() ? 1 : 0;
      CloseDialog(kIdOk);
    }
  }
  int showChoice = Tips().show;

 private:
  // LoadTip writes straight into the view's string; the view learns of it through update(),
  // without which the old tip would stay on the screen.
  void Load() {
    LoadTip(view_->text);
    view_->setProperty("tipText", Utf8(view_->text));  // what the view shows, for its readers
    view_->update();
  }
  CTipView* view_;
  QCheckBox* show_;
};

// The Statistics list; its control 23 closes it.
class CStatisticsDialog : public CDialog2 {
 public:
  explicit CStatisticsDialog(QWidget* parent) : CDialog2(17101, static_cast<PointValue*>(nullptr), parent) {}
  void OnCommand(int id) override {
    if (id == kStatisticsClose) CloseDialog(kIdOk);
  }
  static constexpr int kStatisticsClose = 23;
};

}  // namespace

void ShowAboutBox(QWidget* parent) {
  CDialog2 dialog(17805, static_cast<PointValue*>(nullptr), parent);
  dialog.setWindowTitle("About Quasivolt");
  auto* layout = new QVBoxLayout(dialog.Body());
  auto* text = new QLabel(QString("Quasivolt ") + QV_VERSION_TEXT);
  text->setAlignment(Qt::AlignCenter);
  text->setObjectName("101");
  layout->addWidget(text);
  layout->addWidget(new QLabel("A circuit simulator: SPICE netlists in, numeric output out."));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddCommandButton(&dialog, buttons, kIdOk, "OK")->setDefault(true);
  layout->addLayout(buttons);
  dialog.DoModal();
}

void ShowStatisticsDialog(QWidget* parent) {
  CStatisticsDialog dialog(parent);
  dialog.setWindowTitle("Statistics");
  auto* layout = new QVBoxLayout(dialog.Body());
  auto* list = new QListWidget;
  list->setObjectName("StatisticsList");
  list->setMinimumSize(360, 200);
  StatisticsFacts facts;
  facts.version = QV_VERSION_TEXT;
  facts.buildDate = __DATE__;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 for a value it does not know, and the field then keeps its default. The
  // factors become double before they are multiplied, so the product cannot overflow a long:
  // 4194304 pages of 4096 bytes give 16384 megabytes.
  if (pages > 0 && pageSize > 0) facts.ramMegabytes = double(pages) * double(pageSize) / 1048576.0;
  facts.run = LastRunStatistics();
  // The cast is null when no document is open or the top one is no circuit; the circuit facts then
  // keep their defaults.
  if (auto* circuit = dynamic_cast<CCTDoc*>(GetTopDocument())) {
    facts.circuitOnTop = true;
    // The map sorts by type name, so the lines come out in alphabetical order whatever the order
    // of the parts.
    std::map<std::string, int> perType;
    for (const CircuitElement& element : circuit->circuit.elements)
      if (element.kind == kElementPart) {
        ++facts.components;
        const int type = element.ElectricalType();
        // The number is checked before it indexes the table. Parts with invalid numbers are
        // counted together under one name.
        ++perType[IsValidElectricalType(type) ? ElectricalTypeTable[type].typeName : "Unknown"];
      }
    facts.componentsPerType.assign(perType.begin(), perType.end());
  }
  for (const std::string& line : StatisticsLines(facts)) list->addItem(Utf8(line));
  layout->addWidget(list);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddCommandButton(&dialog, buttons, CStatisticsDialog::kStatisticsClose, "Close")->setDefault(true);
  layout->addLayout(buttons);
  // Double-clicking a line, or Enter on it, closes the dialog directly, without passing through
  // OnCommand.
  QObject::connect(list, &QListWidget::itemActivated, &dialog, [&dialog] { dialog.CloseDialog(kIdOk); });
  dialog.DoModal();
}

void ShowTipDialog(QWidget* parent) {
  CTipDialog dialog(parent);
  dialog.DoModal();
  Tips().show = dialog.showChoice;
}

}  // namespace qv
