/*
 * Runs the modal dialog in which the user picks items, arranges their tiles on a picture of the
 * paper and prints the page. The entries write straight into the documents, so selecting, tiling
 * and dragging take effect at once and closing has nothing to apply or undo. Buttons and check
 * boxes dispatch command ids that OnCommand handles, while the page box forwards its painting and
 * mouse events to the dialog. Two guards run through the code: filling_ silences signals caused by
 * the dialog's own updates, and a running print job blocks painting, commands and dragging.
 */
#include "app/ui/printer_preview_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "app/preferences.h"
#include "app/print_macros.h"
#include "app/ui/print_commands.h"
#include "app/ui/print_drawing.h"
#include "circuit/cct_doc.h"
#include "platform/control_ids.h"
#include "platform/doc_frames.h"
#include "platform/print_jobs.h"
#include "platform/qt_text.h"
#include "platform/window_hooks.h"

namespace qv {
namespace {

// Distance in box pixels, each way from a handle's centre, at which a press still grabs it. That
// makes a 9 by 9 target around the 5 by 5 square that kHandleHalf gives.
constexpr int kHandleTolerance = 4;
constexpr int kHandleHalf = 2;
// Least width and height of a resized tile, as a fraction of the printable area.
constexpr double kSmallestTile = 0.02;
// Separate bits, so a corner can hold two edges: the top left is 0x100 | 0x400 = 0x500.
constexpr int kLeftEdge = 0x100, kRightEdge = 0x200, kTopEdge = 0x400, kBottomEdge = 0x800;

RectValue g_previewRect{0, 0, 0, 0};

bool JobRunning() { return PrintJobs().g_printJobActive != 0; }

// The eight handles of a rectangle in hit-test order with the edges each one grabs.
struct Handle {
  QPoint at;
  int edges;
};
// On a tile so small that handles overlap, the earlier one in this order is grabbed, because
// MouseDown stops at its first match. The top left corner therefore wins over the middle of the
// top edge.
std::vector<Handle> HandlesOf(const QRect& r) {
  const int cx = (r.left() + r.right()) / 2, cy = (r.top() + r.bottom()) / 2;
  return {{r.topLeft(), kLeftEdge | kTopEdge},         {{cx, r.top()}, kTopEdge},
          {r.topRight(), kRightEdge | kTopEdge},       {{r.right(), cy}, kRightEdge},
          {r.bottomRight(), kRightEdge | kBottomEdge}, {{cx, r.bottom()}, kBottomEdge},
          {r.bottomLeft(), kLeftEdge | kBottomEdge},   {{r.left(), cy}, kLeftEdge}};
}

class PreviewPageBox : public QWidget {
 public:
  explicit PreviewPageBox(CPrinterPreviewDlg& dialog) : dialog_(dialog) {
    SetControlId(this, kPreviewPageBox);
    setObjectName("PageBox");
    setMinimumSize(320, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without tracking, move events arrive just while a button is held, which is all that dragging
    // needs.
    setMouseTracking(false);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Painting reads the application printer and may rewrite tiles, so the box leaves both alone
    // while a job is using them.
    if (JobRunning()) return;
    QPainter painter(this);
    dialog_.PaintBox(painter);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
      dialog_.MouseDown(event->position().toPoint(), event->button() == Qt::RightButton);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // A right press is passed on as a click, but a drag needs the left button.
    if (event->buttons() & Qt::LeftButton) dialog_.MouseMove(event->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) dialog_.MouseUp();
  }

 private:
  CPrinterPreviewDlg& dialog_;
};

QCheckBox* AddCheck(CDialog2* dialog, QLayout* layout, int id, const char* text) {
  auto* box = new QCheckBox(text);
  SetControlId(box, id);
  layout->addWidget(box);
  // toggled is also emitted when code calls setChecked, not just on a click, so the constructor
  // raises filling_ around its initial values. The box already holds its new state when the
  // command is handled, and OnCommand reads it from there.
  QObject::connect(box, &QCheckBox::toggled, dialog, [dialog, id] { dialog->DispatchCommand(id); });
  return box;
}

void MarkCircuitChanged() {
  if (CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc) circuit->MarkEdited();
}

}  // namespace

CPrinterPreviewDlg::CPrinterPreviewDlg(QWidget* parent)
    : CDialog2(kPrinterPreviewTemplate, parent, &g_previewRect) {
  setWindowTitle("Printer Preview");
  setObjectName("PrinterPreview");
  auto* layout = new QHBoxLayout(Body());
  auto* left = new QVBoxLayout;
  list_ = new QListWidget;
  list_->setObjectName("Items");
  SetControlId(list_, kPreviewItemList);
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  left->addWidget(list_, 1);
  autoTile_ = AddCheck(this, left, kPreviewAutoTile, "Auto Tile");
  background_ = AddCheck(this, left, kPreviewPrintBackground, "Print Background");
  blackBorder_ = AddCheck(this, left, kPreviewBlackBorder, "Black Border");
  auto* buttons = new QVBoxLayout;
  AddCommandButton(this, buttons, kPrintCommand, "&Print...");
  AddCommandButton(this, buttons, kPrintSetupCommand, "&Setup...");
  AddCommandButton(this, buttons, kPreviewTileButton, "&Tile");
  AddCommandButton(this, buttons, kPreviewAllButton, "&All ");
  AddCommandButton(this, buttons, kPreviewCloseButton, "&Close");
  AddCommandButton(this, buttons, kIdHelp, "&Help...");
  left->addLayout(buttons);
  layout->addLayout(left);
  box_ = new PreviewPageBox(*this);
  layout->addWidget(box_, 1);

  entries = BuildPreviewEntries();
  FillList();
  // Connected after the first fill, so building the list cannot write selections back to the
  // documents.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  // Without this guard, showing the stored settings would run their commands, rewrite them and
  // mark the circuit edited just by opening the dialog.
  filling_ = true;
  autoTile_->setChecked(PreviewAutoTile() != 0);
  background_->setChecked(PrintBackgroundPreference());
  blackBorder_->setChecked(PreviewBlackBorder() != 0);
  filling_ = false;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // Takes nine tenths of the free screen area. The fallback of 1024 by 768 gives 922 by 691.
  resize(work.size() * 9 / 10);
}

void CPrinterPreviewDlg::FillList() {
  filling_ = true;
  list_->clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The item is created inside the list because setSelected has no effect on an item that
    // belongs to no list.
    auto* item = new QListWidgetItem(Utf8(entries[i].line), list_);
    // Each row remembers its entry's index, since the order of the entries changes when a tile is
    // brought to the top while the rows stay where they are.
    item->setData(Qt::UserRole, static_cast<int>(i));
    item->setSelected(*entries[i].selected != 0);
  }
  filling_ = false;
}

// Clears every flag and then sets those of the selected rows, writing through to the documents.
// Rows are matched by their stored index, not by their position.
void CPrinterPreviewDlg::SelectionChanged() {
  if (filling_ || JobRunning()) return;
  for (PreviewEntry& e : entries) *e.selected = 0;
  for (QListWidgetItem* item : list_->selectedItems()) {
    const int i = item->data(Qt::UserRole).toInt();
    if (i >= 0 && i < static_cast<int>(entries.size())) *entries[static_cast<std::size_t>(i)].selected = 1;
  }
  Repaint();
}

void CPrinterPreviewDlg::Repaint() { box_->update(); }

void CPrinterPreviewDlg::OnCommand(int id) {
  if (JobRunning() || filling_) return;
  switch (id) {
    case kPreviewAllButton:
      // selectAll emits the selection signal; the guard keeps SelectionChanged out, and the flags
      // are set directly below.
      filling_ = true;
      list_->selectAll();
      filling_ = false;
      for (PreviewEntry& e : entries) *e.selected = 1;
      Repaint();
      break;
    case kPreviewTileButton:
      // With Auto Tile on, PaintBox lays the tiles out at every repaint, so the button has nothing
      // to add.
      if (!autoTile_->isChecked()) {
        TilePreviewEntries(entries);
        MarkCircuitChanged();
        Repaint();
      }
      break;
    case kPreviewAutoTile:
      // Compared first, so the circuit is marked edited just when the setting really changes.
      if (PreviewAutoTile() != (autoTile_->isChecked() ? 1 : 0)) {
        PreviewAutoTile() = autoTile_->isChecked() ? 1 : 0;
        MarkCircuitChanged();
      }
      Repaint();
      break;
    case kPreviewBlackBorder:
      PreviewBlackBorder() = blackBorder_->isChecked() ? 1 : 0;
      MarkCircuitChanged();
      Repaint();
      break;
    case kPreviewPrintBackground:
      // This is a program preference, unlike Auto Tile and Black Border, which are stored per
      // analysis kind.
      Preferences().printBackground = background_->isChecked() ? 1 : 0;
      PublishPreferences();
      MarkCircuitChanged();
      Repaint();
      break;
    case kPrintSetupCommand:
      PrintSetup(this);
      Repaint();
      break;
    case kPrintCommand: {
      int orientation = Printing().orientation;
      if (!RunPrinterChoiceDialog(orientation, false)) break;
      Printing().orientation = orientation;
      // Prints the entries with the tiles they have now. The border comes from the stored setting
      // rather than the check box, and the Black Border command keeps the two equal.
      PrintPreviewEntries(entries, this);
      Repaint();
      break;
    }
    case kPreviewCloseButton: CloseDialog(kIdOk); break;
    default: break;
  }
}

QRect CPrinterPreviewDlg::PaperBox() const {
  return PaperBoxIn(ApplicationPrinter(), box_->rect().adjusted(4, 4, -4, -10), true);
}

// The printable area passes through the same transform that PaintBox draws with, so mouse
// positions and picture agree.
QRect CPrinterPreviewDlg::BoxPrintable() const {
  const QPrinter& printer = ApplicationPrinter();
  return PrintableToBox(printer, PaperBox()).mapRect(QRectF(PrintableRect(printer))).toRect();
}

// Painting the handles and testing clicks both use this rectangle, so a handle is grabbed where it
// is seen. The area is first inset by one pixel on each side to stay off the dotted frame.
QRect CPrinterPreviewDlg::TileInBox(const PreviewEntry& e) const {
  const QRect p = BoxPrintable().adjusted(1, 1, -1, -1);
  const PixelRect r = ApplyTileFractions({p.left(), p.top(), p.right(), p.bottom()},
                                         {e.tile[0], e.tile[1], e.tile[2], e.tile[3]});
  return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

void CPrinterPreviewDlg::PaintBox(QPainter& painter) {
  painter.fillRect(box_->rect(), palette().window());
  // Must come before the drawing, which reads the fractions written here.
  if (autoTile_->isChecked()) TilePreviewEntries(entries);
  QPrinter& printer = ApplicationPrinter();
  const QRect paper = PaperBox();
  painter.fillRect(paper, Qt::white);
  painter.setPen(QPen(Qt::black, 0));
  painter.drawRect(paper);
  const QRect printable = BoxPrintable();
  painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
  painter.drawRect(printable);
  painter.save();
  // The entries are laid out in printer pixels and the painter scales them into the box, so the
  // preview uses the same layout and clipping as the printed page.
  painter.setTransform(PrintableToBox(printer, paper));
  DrawPreviewEntries(entries, painter, PrintableRect(printer), blackBorder_->isChecked(),
                     PrinterIsMonochrome(printer));
  painter.restore();
  // Automatically placed tiles cannot be dragged, so they show no handles.
  if (autoTile_->isChecked()) return;
  painter.setClipRect(box_->rect());
  for (const PreviewEntry& e : entries) {
    if (!*e.selected) continue;
    for (const Handle& h : HandlesOf(TileInBox(e)))
      painter.fillRect(QRect(h.at - QPoint(kHandleHalf, kHandleHalf), QSize(2 * kHandleHalf + 1, 2 * kHandleHalf + 1)),
                       Qt::black);
  }
}

// Looks for a handle first and for a tile's inside second. Handles win because half of each lies
// over its own tile or a neighbour, where an inside test would start a move instead.
void CPrinterPreviewDlg::MouseDown(QPoint at, bool right) {
  if (JobRunning() || autoTile_->isChecked()) return;
  grabbed_ = -1;
  edges_ = 0;
  int candidate = -1;
  for (std::size_t i = 0; i < entries.size() && grabbed_ < 0; ++i) {
    if (!*entries[i].selected) continue;
    for (const Handle& h : HandlesOf(TileInBox(entries[i])))
      if (std::abs(at.x() - h.at.x()) <= kHandleTolerance && std::abs(at.y() - h.at.y()) <= kHandleTolerance) {
        grabbed_ = static_cast<int>(i);
        edges_ = h.edges;
        break;
      }
  }
  if (grabbed_ >= 0) {
    last_ = at;
    return;
  }
  // The search goes on after a match, so the last tile containing the point wins; it is the one
  // drawn on top.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (*entries[i].selected && TileInBox(entries[i]).contains(at)) candidate = static_cast<int>(i);
  if (candidate < 0) return;
  if (right) {
    // Brought to the top: drawn last, it wins clicks inside the overlap.
    PreviewEntry moved = entries[static_cast<std::size_t>(candidate)];
    // The entry was copied beforehand, and its pointers still lead to the same stored flag and
    // tile, so moving it changes just the drawing order.
    entries.erase(entries.begin() + candidate);
    entries.push_back(moved);
    filling_ = true;
    for (int row = 0; row < list_->count(); ++row) {
      QListWidgetItem* item = list_->item(row);
      const int i = item->data(Qt::UserRole).toInt();
      // Keeps the rows pointing at their entries. With A, B, C and A brought to the top, the
      // entries become B, C, A: row A now stores 2, row B 0 and row C 1.
      if (i == candidate) item->setData(Qt::UserRole, static_cast<int>(entries.size()) - 1);
      else if (i > candidate) item->setData(Qt::UserRole, i - 1);
    }
    filling_ = false;
    Repaint();
    return;
  }
  grabbed_ = candidate;
  last_ = at;
}

void CPrinterPreviewDlg::MouseMove(QPoint at) {
  if (JobRunning() || autoTile_->isChecked() || grabbed_ < 0) return;
  const QRect p = BoxPrintable();
  // Positions outside the printable area are ignored without updating last_, so a moved tile
  // catches up when the pointer returns. The size test protects the divisions below.
  if (!p.contains(at) || p.width() <= 0 || p.height() <= 0) return;
  double* t = entries[static_cast<std::size_t>(grabbed_)].tile;
  if (edges_) {
    const double fx = std::clamp(static_cast<double>(at.x() - p.left()) / p.width(), 0.0, 1.0);
    const double fy = std::clamp(static_cast<double>(at.y() - p.top()) / p.height(), 0.0, 1.0);
    // Each edge moves just while the tile stays larger than the minimum. With the right edge at
    // 0.5, a left edge dragged to 0.49 is refused because 0.49 + 0.02 is not below 0.5.
    if ((edges_ & kLeftEdge) && fx + kSmallestTile < t[2]) t[0] = fx;
    if ((edges_ & kRightEdge) && t[0] + kSmallestTile < fx) t[2] = fx;
    if ((edges_ & kTopEdge) && fy + kSmallestTile < t[3]) t[1] = fy;
    if ((edges_ & kBottomEdge) && t[1] + kSmallestTile < fy) t[3] = fy;
  } else {
    const double dx = static_cast<double>(at.x() - last_.x()) / p.width();
    const double dy = static_cast<double>(at.y() - last_.y()) / p.height();
    // The two directions are tested separately, so a tile stopped at a side still slides along it.
    // In a box 400 pixels wide, 20 pixels are 0.05; a right edge at 0.97 would reach 1.02, so the
    // horizontal step is dropped whole.
    if (t[0] + dx >= 0 && t[2] + dx <= 1) {
      t[0] += dx;
      t[2] += dx;
    }
    if (t[1] + dy >= 0 && t[3] + dy <= 1) {
      t[1] += dy;
      t[3] += dy;
    }
    last_ = at;
  }
  MarkCircuitChanged();
  Repaint();
}

void CPrinterPreviewDlg::MouseUp() {
  grabbed_ = -1;
  edges_ = 0;
  Repaint();
}

void ShowPrinterPreview(QWidget* parent) {
  ApplyPrintOrientation(Printing().orientation);  // the box shows the paper of the next job
  {
    // The inner block destroys the dialog before the windows are repainted.
    CPrinterPreviewDlg dialog(parent);
    dialog.DoModal();
  }
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (CMDIView* view = FindView(d->mainView)) view->update();
}

}  // namespace qv
