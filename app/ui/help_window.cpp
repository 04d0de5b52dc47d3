#include "app/ui/help_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <filesystem>

#include "app/help_topics.h"
#include "core/last_error.h"
#include "core/report_message.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr int kTopicRole = Qt::UserRole;

class HelpViewer : public QWidget {
 public:
  explicit HelpViewer(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("HelpWindow");
    setWindowTitle("Quasivolt Help");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* contents = new QPushButton("&Contents", this);
    contents->setObjectName("Contents");
    back_ = new QPushButton("&Back", this);
    back_->setObjectName("Back");
    forward_ = new QPushButton("&Forward", this);
    forward_->setObjectName("Forward");
    for (QPushButton* b : {contents, back_, forward_}) bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);
    auto* split = new QSplitter(this);
    auto* side = new QWidget(split);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(side);
    search_->setObjectName("Search");
    search_->setPlaceholderText("Type a word to find its topics");
    topics_ = new QListWidget(side);
    topics_->setObjectName("Topics");
    sideLayout->addWidget(search_);
    sideLayout->addWidget(topics_, 1);
    browser_ = new QTextBrowser(split);
    browser_->setObjectName("Page");
    browser_->setOpenLinks(true);
    split->addWidget(side);
    split->addWidget(browser_);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);
    FillTopics();
    connect(search_, &QLineEdit::textChanged, this, [this] { FillTopics(); });
    connect(search_, &QLineEdit::returnPressed, this, [this] {
      if (topics_->count()) ShowItem(topics_->item(0));
    });
    connect(topics_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { ShowItem(item); });
    connect(topics_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ShowItem(item); });
    connect(contents, &QPushButton::clicked, this, [this] { ShowPage(HelpContentsPage(), {}); });
    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
    back_->setEnabled(false);
    forward_->setEnabled(false);
    resize(900, 640);
  }

  void ShowPage(const std::string& page, const std::string& anchor) {
    QUrl url = QUrl::fromLocalFile(Utf8(page));
    if (!anchor.empty()) url.setFragment(Utf8(anchor));
    browser_->setSource(url);
    if (!anchor.empty()) browser_->scrollToAnchor(Utf8(anchor));
  }
  void FocusSearch() {
    search_->setFocus();
    search_->selectAll();
  }
  // Open until the user closes it (a window hidden along with its owner stays open).
  bool open = false;
  std::string Location() const { return browser_->source().fileName().toStdString() + (browser_->source().hasFragment() ? "#" + browser_->source().fragment().toStdString() : ""); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    open = false;
    QWidget::closeEvent(event);
  }

 private:
  void FillTopics() {
    topics_->clear();
    const QString word = search_->text().trimmed();
    for (const HelpTopic& topic : HelpTopics()) {
      const QString title = Utf8(topic.title);
      if (!word.isEmpty() && !title.contains(word, Qt::CaseInsensitive)) continue;
      auto* item = new QListWidgetItem(title, topics_);
      item->setData(kTopicRole, topic.id);
    }
    topics_->sortItems();
  }
  void ShowItem(QListWidgetItem* item) {
    if (!item) return;
    if (const HelpTopic* topic = FindHelpTopic(item->data(kTopicRole).toInt())) ShowPage(topic->page, topic->anchor);
  }

  QLineEdit* search_ = nullptr;
  QListWidget* topics_ = nullptr;
  QTextBrowser* browser_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* forward_ = nullptr;
};

QPointer<HelpViewer> g_viewer;
constexpr MessageId kMsgHelpMissing = 14901;  // "The help file '%s' is not installed. ..."

// The pages must be there; when they are not, the user is told which file is missing.
bool HelpInstalled() {
  std::error_code ec;
  if (std::filesystem::is_regular_file(HelpContentsPage(), ec)) return true;
  SetLastErrorText(HelpContentsPage());
  ReportMessage("E", kMsgHelpMissing, HelpContentsPage().c_str());
  return false;
}

// A dialog that runs modally blocks every window that is not its own, and the window
// manager keeps it above them: a help window owned by the main window would open under the
// dialog that asked for it, and take no clicks. So while a modal dialog is up the help
// window belongs to that dialog (it stands above it and answers), and goes back to the main
// window, still open, when the dialog closes.
class ModalOwnerWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && g_viewer && g_viewer->parentWidget() == watched) {
      watched->removeEventFilter(this);
      MoveTo(MainFrame());
    }
    return false;
  }
  // Gives the viewer to owner; an open viewer stays open where it stood.
  static void MoveTo(QWidget* owner) {
    if (!g_viewer || g_viewer->parentWidget() == owner) return;
    const bool open = g_viewer->open;
    const QRect where = g_viewer->geometry();
    g_viewer->setParent(owner, Qt::Window);
    g_viewer->setGeometry(where);
    if (open) g_viewer->show();
  }
};

HelpViewer& Viewer() {
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = MainFrame();
  if (owner != MainFrame() && (!g_viewer || g_viewer->parentWidget() != owner)) {
    static ModalOwnerWatch* watch = new ModalOwnerWatch(qApp);
    owner->installEventFilter(watch);
  }
  if (!g_viewer) g_viewer = new HelpViewer(owner);
  ModalOwnerWatch::MoveTo(owner);
  g_viewer->open = true;
  g_viewer->show();
  g_viewer->raise();
  g_viewer->activateWindow();
  return *g_viewer;
}

}  // namespace

void ShowHelpTopic(int contextId) {
  if (!HelpInstalled()) return;
  if (const HelpTopic* topic = FindHelpTopic(contextId)) Viewer().ShowPage(topic->page, topic->anchor);
  else ShowHelpContents();
}

void ShowHelpContents() {
  if (HelpInstalled()) Viewer().ShowPage(HelpContentsPage(), {});
}

void ShowHelpIndex() {
  if (!HelpInstalled()) return;
  HelpViewer& viewer = Viewer();
  viewer.ShowPage(HelpContentsPage(), {});
  viewer.FocusSearch();
}

QWidget* HelpWindow() { return g_viewer.data(); }

std::string HelpWindowLocation() { return g_viewer ? g_viewer->Location() : std::string(); }

}  // namespace qv
