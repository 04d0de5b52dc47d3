#pragma once
// Property sheets and their pages. OK, Apply and Cancel act on every page that was ever
// shown: OK asks the pages in order and any page may veto (the sheet stays open, later
// pages are not asked); Apply has every shown page take its values; Cancel runs once,
// however it is asked for (button, Esc, close box). Pages edit live values and put back a
// copy taken when they were first shown on Cancel (LiveValueSnapshot). A sheet can live
// inside a page of another sheet; its pages then prompt in the outer sheet's bar.
#include <QDialog>
#include <QWidget>
#include <string>
#include <vector>

#include "core/key_writers.h"
#include "platform/dialog2.h"

class QTabWidget;
class QPushButton;
class QVBoxLayout;

namespace qv {

class CPropertySheet2;

inline constexpr int kCommandLoadDefaults = 1348;
inline constexpr int kCommandSaveAsDefaults = 1349;

// A page's copy of a live value, taken when the page is first shown.
template <class T>
class LiveValueSnapshot {
 public:
  void Take(T& live) {
    live_ = &live;
    saved_ = live;
  }
  void Restore() const {
    if (live_) *live_ = saved_;
  }

 private:
  T* live_ = nullptr;
  T saved_{};
};

class CPropertyPage2 : public QWidget {
 public:
  CPropertyPage2(int templateId, std::string caption);

  // Once, when the page is first shown (its controls exist then).
  virtual void OnInitDialog();
  // The page takes its values (OK and Apply); it may set the sheet's okVeto to refuse.
  virtual void OnOK();
  virtual void OnCancel();
  virtual void OnControlHover(QWidget* control);
  virtual void ShowControlPrompt(QWidget* control);
  virtual int GetPromptId(QWidget* control);
  virtual void LoadDefaults() {}
  virtual void SaveAsDefaults() {}
  // A command of one of the page's controls (1348, 1349, or the page's own).
  virtual void OnCommand(int id);

  // Marks the page changed: the sheet's Apply button becomes available.
  void SetModified(bool modified = true);
  bool IsModified() const { return modified_; }
  CPropertySheet2* Sheet() const { return sheet_; }
  const std::string& Caption() const { return caption_; }
  void WatchControlHover();

  CPromptStatusBar* promptBar = nullptr;
  int shown = 0;
  int applied = 0;
  int helpId = 0;
  int templateCopy = 0;
  int cancelOffered = 0;
  int isDefaultsPage = 0;
  CPropertySheet2* embeddedSheet = nullptr;
  // The page keeps its own scroll area for the part of it that may scroll (a list beside
  // fields stays in view); a sheet that scrolls its pages leaves it as it is.
  bool scrollsItself = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class CPropertySheet2;
  CPropertySheet2* sheet_ = nullptr;
  std::string caption_;
  bool modified_ = false;
};

class CPropertySheet2 : public QDialog, public PromptBarHost {
 public:
  CPropertySheet2(std::string caption, PointValue* savedPosition, QWidget* parent = nullptr, int* startPage = nullptr);
  ~CPropertySheet2() override;

  // The sheet shows the page as a tab; it owns the page.
  void AddPage(CPropertyPage2* page);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  CPropertyPage2* Page(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
  int ActiveIndex() const;
  CPropertyPage2* ActivePage() const;
  void SetActivePage(int index);

  int DoModal();
  virtual void OnInitDialog();
  virtual void ApplyAllPages();
  virtual int CancelAllPages();
  virtual void OKAllPages();
  // The sheet as a child of a page of another sheet.
  void CreateInPage(CPropertyPage2* page);
  void SaveWindowPosition();
  void PageModified();

  QPushButton* Button(int id) const;
  CPromptStatusBar& PromptBar() { return *promptBar_; }
  void PlacePromptBar(CPromptStatusBar* bar) override;
  // The bar the pages write to (the outermost sheet's).
  CPromptStatusBar* PagePromptBar();

  PointValue* savedPosition = nullptr;
  RectValue* savedRect = nullptr;
  int* startPage = nullptr;
  int embedded = 0;
  int hasEmbeddedSheet = 0;
  int applied = 0;
  int okVeto = 0;
  int cancelled = 0;
  // Set before the pages are added: each page lies in a scroll area, and the sheet is no
  // taller than the screen it opens on (a page taller than that scrolls).
  bool scrollPages = false;

 protected:
  void setVisible(bool visible) override;
  void showEvent(QShowEvent* event) override;
  void accept() override { OKAllPages(); }
  void reject() override { CancelAllPages(); }
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void InitPage(int index);
  void FitOnScreen();
  void ShowEveryTab();
  void Help();
  QVBoxLayout* layout_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  std::vector<CPropertyPage2*> pages_;
  std::vector<QPushButton*> buttons_;
  CPromptStatusBar* promptBar_ = nullptr;
  CPropertyPage2* hostPage_ = nullptr;
  RectValue placedRect_;
  bool initialised_ = false;
  bool placed_ = false;
};

}  // namespace qv
