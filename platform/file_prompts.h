#pragma once
// The program's file dialogs, shared by every window that asks for a file: they open
// where the last one was closed, start in the folder the Paths dialog's choice gives for
// the kind of file, move the file list to the first entry that begins with the typed name,
// and refuse (with the program's message, the dialog staying open) a name whose extension
// the filter does not list. An empty path after a prompt means the user cancelled.
#include <QFileDialog>
#include <QRect>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace qv {

// Path kinds: the three folders of the Paths dialog.
inline constexpr int kPathKindData = 0;
inline constexpr int kPathKindLibrary = 1;
inline constexpr int kPathKindPicture = 2;

// What the file dialogs remember for the program's run (never saved).
struct FilePromptState {
  std::array<std::string, 3> lastDirectory;  // per path kind; empty until an OK
  int lastFilterIndex = 0;                   // of the last typed dialog
  QRect dialogRect;                          // where the last file dialog closed
  // The folder of the top window's file ("Use Current Path"); installed by the main
  // window, empty without one.
  std::function<std::string()> currentDocumentFolder;
  // While a demo plays, saving over a file asks nothing.
  bool overwritePromptOff = false;
};
FilePromptState& FilePrompts();

// The folder a dialog of the path kind starts in, by the Paths dialog's choice: the
// kind's defined path, the last folder a dialog of the kind ended in, or the folder of the
// top window's file (the defined path when there is none).
std::string InitialDirectoryFor(int pathKind);
// The folder an open prompt of the path kind starts in: as InitialDirectoryFor, but the
// first time, when that is the kind's first folder and it holds no file, the first folder
// of the kind's path that holds files (a new user's library folder is empty; the
// program's is not).
std::string OpenDirectoryFor(int pathKind);

// The base of the program's file dialogs: Qt's own (not the desktop's) dialog, placed
// where the last one closed, with the name box searching the file list.
class CProgramFileDialog : public QFileDialog {
 public:
  CProgramFileDialog(QWidget* parent, bool open, const QStringList& nameFilters);
  // The file list moves to the first entry that begins with the typed name (or less of it).
  void ShowTypedName(const QString& text);
  // The name in the name box.
  QString TypedName() const;
  void SetTypedName(const QString& name);
  // The name box's text before its last change (Qt rewrites the extension on a filter
  // change before the program hears of it).
  QString PreviousTypedName() const { return previousName_; }

 protected:
  void done(int result) override;

 private:
  QString previousName_, currentName_;
};

// The general file dialog. The filter is filterText, or the string filterId when the
// text is empty. The dialog starts in initialDirectory up to its first ';' (else the
// folder of path) with path's name; filterIndex (when given) selects the filter and
// receives the chosen one. A name whose extension the filter does not list is refused
// with "File name must have an ... extension." (titled "Warning"); a new filter gives the
// name the filter's first extension. OK: path holds the chosen file and the result is the
// filter index; Cancel: path is emptied and the result is -1.
int PromptFileName(int filterId, bool open, QWidget* parent, const std::string& initialDirectory, std::string& path,
                   const std::string& filterText, const std::string& title, int* filterIndex = nullptr);
// Makes the folder of a file chosen in a prompt the path kind's last folder.
void RememberLastDirectory(int pathKind, const std::string& chosenPath);
// The open form, starting in OpenDirectoryFor(pathKind); after OK the chosen file's folder
// becomes that kind's last folder.
int PromptOpenFileName(QWidget* parent, int pathKind, std::string& path, int filterId, const std::string& title,
                       int* filterIndex = nullptr);
// The open form with a filter text (a filter built by the caller).
int PromptOpenFileNameFrom(QWidget* parent, int pathKind, std::string& path, const std::string& filterText,
                           const std::string& title);
// The save form starting in a given folder, with a filter string.
int PromptSaveFileName(QWidget* parent, const std::string& directory, std::string& path, int filterId,
                       const std::string& title);

// The folder chooser: folders only, with a name box; it starts in startFolder (the current
// folder when that is empty or missing); OK takes the folder typed or selected. The chosen
// folder's full path, or empty on Cancel.
std::string PromptFolder(QWidget* parent, const std::string& title, const std::string& startFolder);

}  // namespace qv
