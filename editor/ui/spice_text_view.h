#pragma once
// The SPICE text window's view: the document's text pages ("Text" and "Info") each in a
// text editor control (CTxtEditWnd) of which one is shown, a page tab bar and the pane's
// two scroll bars, which the shown editor drives. The view's own commands: the Edit
// menu's commands for its text, Find, Repeat Last Find and Replace, Font, Color, the
// zooms and Properties (F10); the application puts the window's tool bar before its
// content.
#include <vector>

#include "platform/doc_frames.h"

class QBoxLayout;
class QScrollBar;
class QStackedWidget;
class QTabBar;
class QTimer;

namespace qv {

class CCTDoc;
class CTxtEditWnd;
struct TextAreaColors;

// The view's commands besides the editing ones of the control.
namespace text_view_cmd {
inline constexpr int kFind = 17213;
inline constexpr int kRepeatFind = 17217;
inline constexpr int kRepeatFindAlso = 17216;
inline constexpr int kReplace = 17218;
inline constexpr int kFont = 17452;
inline constexpr int kColor = 17450;
inline constexpr int kZoomIn = 17504;
inline constexpr int kZoomOut = 17505;
inline constexpr int kToBinaryLibrary = 18502;
inline constexpr int kTouchstone = 18510;
inline constexpr int kProperties = 15678;
}  // namespace text_view_cmd

// The colours of a circuit document's text area: a SPICE text's own, a schematic's style.
TextAreaColors TextAreaColorsOf(const CCTDoc& document);

class CTxtView : public CMDIView {
 public:
  explicit CTxtView(CDoc& document);
  ~CTxtView() override;

  // The box of the view: the window's tool bar goes before the content.
  QBoxLayout* Layout() const { return layout_; }
  // The editor of the shown page, and of a page (null for another kind of page).
  CTxtEditWnd* ActiveEditor() const;
  CTxtEditWnd* PageEditor(int page) const;
  int ActivePage() const { return activePage_; }
  void ShowPage(int page);

  // Every page's editor takes its text anew (after a load or a revert).
  void ReloadText();
  // While the circuit's analysis is on, its texts take no edits.
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const;
  // The font and colours of the document's text area into the editors.
  void ApplyTextArea();

  void Cut(bool remove) override;
  void Copy() override;
  void Paste() override;
  void Clear() override;
  void SelectAll() override;
  int CommandEnabled(int id) const override;
  bool HandleCommand(int id) override;

  // Caret line and column of the shown page, both from 1.
  int CaretLine() const;
  int CaretColumn() const;

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void Zoom(bool in);
  void ChooseFont();
  void ChooseColors();

  QBoxLayout* layout_;
  QStackedWidget* pages_;
  QTabBar* tabs_;
  QScrollBar* horizontal_;
  QScrollBar* vertical_;
  QTimer* textAreaWatch_;
  std::vector<CTxtEditWnd*> editors_;  // one per page of the document (null: not a text page)
  int activePage_ = 0;
  bool readOnly_ = false;
  FontSpec appliedFont_;
  bool fontApplied_ = false;
};

// The SPICE text view of a document, null when it has none.
CTxtView* TextViewOf(CDoc* document);

}  // namespace qv
