/*
 * Seeds the file dialog's path with the current file, looks up a start folder only when there is
 * none, and hands the resulting path on for the folder memory.
 */
#include "libedit/ui/library_file_prompt.h"

#include "platform/file_prompts.h"

namespace qv {

std::string PromptLibraryFileName(QWidget* parent, bool open, const std::string& current, int filterId,
                                  const std::string& title) {
  std::string path = current;
  const std::string folder = current.empty() ? InitialDirectoryFor(kPathKindLibrary) : std::string();
  PromptFileName(filterId, open, parent, folder, path, {}, title);
  RememberLastDirectory(kPathKindLibrary, path);
  return path;
}

}  // namespace qv
