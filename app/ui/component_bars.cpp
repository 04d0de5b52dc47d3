// The component side of the main bars: the twenty component buttons of the Component bar
// (their glyphs drawn in the button text colour, each bound to a component by name and
// hidden without one), the nine component palettes (a list of the components whose
// palette number is theirs), and the Component menu's last used components. Each chooses
// its component for the next click in a schematic.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

#include "app/component_buttons.h"
#include "app/component_search.h"
#include "app/main_commands.h"
#include "app/tool_buttons.h"
#include "app/ui/main_window.h"
#include "circuit/component_library.h"
#include "core/analysis_kind.h"
#include "core/document_list.h"
#include "editor/part_placement.h"
#include "platform/doc_frames.h"
#include "platform/last_used_menu.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr int kModeComponentId = 17562;
constexpr int kFirstPaletteCommand = 17541;

// The component a button places, or null when its name finds none or it has no shape.
const ComponentDefinition* ComponentOfButton(int button) {
  const ComponentDefinition* d = ComponentOfMenuCommand(ComponentButtons().targets[static_cast<std::size_t>(button)]);
  return d && d->shape ? d : nullptr;
}

}  // namespace

QIcon ComponentGlyphIcon(const ComponentGlyph& glyph, const QColor& ink) {
  QImage image(kComponentGlyphColumns, kComponentGlyphRows, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int r = 0; r < kComponentGlyphRows; ++r)
    for (int c = 0; c < kComponentGlyphColumns; ++c)
      if (glyph[static_cast<std::size_t>(r)] & (1 << c)) image.setPixelColor(c, r, ink);
  return QIcon(QPixmap::fromImage(image));
}

std::string ComponentButtonToolTip(int button) {
  const std::string& name = ComponentButtons().names[static_cast<std::size_t>(button)];
  if (name.empty()) return "No component is bound to this button.";
  const ComponentDefinition* d = ComponentOfMenuCommand(ComponentButtons().targets[static_cast<std::size_t>(button)]);
  if (!d) return name + "\nNo component of this name is in the libraries.";
  if (!d->shape) return name + "\nThe component has no shape.";
  return name;
}

void MainWindow::RefreshComponentButtons() {
  const QColor ink = frame_->palette().color(QPalette::ButtonText);
  QToolBar* bar = bars_.size() > kGroupComponent ? bars_[kGroupComponent] : nullptr;
  if (!bar) return;
  for (QAction* button : bar->actions()) {
    const int i = button->data().toInt() - kFirstComponentButton;
    if (button->isSeparator() || i < 0 || i >= kComponentButtonCount) continue;
    button->setIcon(ComponentGlyphIcon(ComponentButtons().glyphs[static_cast<std::size_t>(i)], ink));
    button->setToolTip(Utf8(ComponentButtonToolTip(i)));
    const std::string& name = ComponentButtons().names[static_cast<std::size_t>(i)];
    button->setText(name.empty() ? QString("TCOMP%1").arg(i + 1, 2, 10, QChar('0')) : Utf8(name));
    button->setEnabled(ComponentOfButton(i) != nullptr);
  }
  ApplyMainToolBars();
}

void MainWindow::BuildComponentPalettes() {
  frame_->addToolBarBreak(Qt::TopToolBarArea);
  for (int p = 0; p < kComponentPaletteCount; ++p) {
    auto* bar = new QToolBar(frame_);
    bar->setObjectName(QString("Component-Bar%1").arg(p));
    bar->setProperty("wanted", true);
    // Docked bars show no caption: the palette's name stands before its list.
    auto* caption = new QLabel(bar);
    caption->setObjectName("name");
    caption->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(caption);
    auto* list = new QComboBox(bar);
    list->setObjectName("components");
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar->addWidget(list);
    // Choosing a component makes it the one to place next and names it in the status bar.
    connect(list, &QComboBox::activated, this, [this, list](int index) {
      const std::string name = list->itemText(index).toStdString();
      ComponentSearch().currentComponent = name;
      const int command = MenuCommandOfComponent(name);
      const ComponentDefinition* d = ComponentOfMenuCommand(command);
      frame_->ShowStatusText(d && !d->memo.empty() ? name + ": " + d->memo : name);
      // The chosen component is the one the next click in a schematic places.
      if (d && d->shape) ChooseComponentToPlace(d);
    });
    frame_->addToolBar(Qt::TopToolBarArea, bar);
    palettes_.push_back(bar);
  }
  BuildPaletteMenu();
  RefreshComponentPalettes();
}

// Options > Component Palettes: one checked row per palette ("&1:Analog\tCtrl+1"); a row
// or its key shows or hides its palette. The popup takes the place of the table's row.
void MainWindow::BuildPaletteMenu() {
  QAction* placeholder = Action(kFirstPaletteCommand);
  auto* menu = new QMenu(frame_);
  menu->setObjectName("PaletteMenu");
  for (int p = 0; p < static_cast<int>(palettes_.size()); ++p) {
    auto* row = new QAction(frame_);
    row->setObjectName(QString("Palette Key %1").arg(p + 1));
    row->setData(kFirstPaletteCommand + p);
    row->setCheckable(true);
    row->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + p)));
    row->setShortcutContext(Qt::ApplicationShortcut);
    connect(row, &QAction::triggered, this, [this, p] { TogglePalette(p); });
    connect(row, &QAction::hovered, this, [this, p] { frame_->ShowStatusText("Toggles display of User palette " + std::to_string(p + 1) + "."); });
    menu->addAction(row);
    frame_->addAction(row);  // the key works with the menu closed
  }
  connect(menu, &QMenu::aboutToShow, this, [this] { UpdatePaletteMenu(); });
  if (placeholder) placeholder->setMenu(menu);
  paletteMenu_ = menu;
  UpdatePaletteMenu();
}

bool MainWindow::PaletteCanToggle(int p) const {
  if (p < 0 || p >= static_cast<int>(palettes_.size())) return false;
  const auto* list = palettes_[static_cast<std::size_t>(p)]->findChild<QComboBox*>("components");
  return list && list->count() > 0 && CurrentAnalysis().g_analysisKind == kNoAnalysis;
}

void MainWindow::TogglePalette(int p) {
  if (!PaletteCanToggle(p)) return;
  QToolBar* bar = palettes_[static_cast<std::size_t>(p)];
  const bool show = !bar->isVisible();
  bar->setProperty("wanted", show);
  bar->setVisible(show);
  UpdatePaletteMenu();
}

void MainWindow::UpdatePaletteMenu() {
  if (!paletteMenu_) return;
  for (QAction* row : paletteMenu_->actions()) {
    const int p = row->data().toInt() - kFirstPaletteCommand;
    if (p < 0 || p >= static_cast<int>(palettes_.size())) continue;
    const QToolBar* bar = palettes_[static_cast<std::size_t>(p)];
    row->setText(QString("&%1:%2\tCtrl+%1").arg(p + 1).arg(bar->windowTitle()));
    row->setEnabled(PaletteCanToggle(p));
    row->setChecked(bar->isVisible());
  }
}

void MainWindow::RefreshComponentPalettes() {
  const std::vector<const ComponentDefinition*> order = ComponentsInMenuOrder();
  for (int p = 0; p < static_cast<int>(palettes_.size()); ++p) {
    QToolBar* bar = palettes_[static_cast<std::size_t>(p)];
    const QString name = Utf8(ComponentButtons().paletteNames[static_cast<std::size_t>(p)]);
    bar->setWindowTitle(name);
    bar->findChild<QLabel*>("name")->setText(name);
    auto* list = bar->findChild<QComboBox*>("components");
    list->clear();
    list->setToolTip(QString("%1 (Ctrl+%2)").arg(name).arg(p + 1));
    // The palette's components in Component menu order.
    for (const ComponentDefinition* d : order)
      if ((d->mask & kMaskPaletteBits) == p + 1) list->addItem(Utf8(d->name));
    // A palette without components is not shown; a wanted one with components is.
    bar->setVisible(bar->property("wanted").toBool() && list->count() > 0);
  }
  UpdatePaletteMenu();
}

void MainWindow::RefreshComponentBars() {
  MapComponentButtons();
  RefreshComponentButtons();
  RefreshComponentPalettes();
}

void MainWindow::UpdateLastUsedComponents(QMenu& menu) {
  BuildLastUsedMenu(menu, LastUsedComponents(), lastUsedState_);
  for (QAction* action : menu.actions()) {
    const int id = MenuCommandId(action);
    if (id < kLastUsedFirst || id >= kLastUsedFirst + 10) continue;
    const std::string name = LastUsedComponents().texts[static_cast<std::size_t>(id - kLastUsedFirst)];
    const ComponentDefinition* d = ComponentOfMenuCommand(MenuCommandOfComponent(name));
    action->setEnabled(d && d->shape);
    connect(action, &QAction::hovered, this, [this, id] { frame_->ShowPrompt(id); });
    connect(action, &QAction::triggered, this, [name] {
      ChooseComponentToPlace(ComponentOfMenuCommand(MenuCommandOfComponent(name)));
    });
  }
}

void ChooseComponentToPlace(const ComponentDefinition* component) {
  if (!component) return;
  PlacementComponent() = component;
  ComponentSearch().currentComponent = component->name;
  // The top schematic window takes the component in Component mode.
  if (CMDIView* view = GetTopDocumentView(); view && view->kind == kWindowSchematic &&
                                             CurrentAnalysis().g_analysisKind == kNoAnalysis)
    view->SetMode(kModeComponentId);
  if (MainFrame()) MainFrame()->ShowStatusText(component->memo.empty() ? component->name : component->name + ": " + component->memo);
}

}  // namespace qv
