#pragma once
// The program's help: HTML pages in the help folder of the program's data (help/ beside
// the shipped libraries), one topic per part kind, statement, dialog and window, each a
// heading with the anchor "h" + its context number. Help buttons, F1 in dialogs, Help mode
// and the message box's Syntax button name a context number; this finds its page and
// anchor. The pages are read once and kept.
#include <string>
#include <vector>

namespace qv {

struct HelpTopic {
  int id = 0;
  std::string page;    // the page's full path
  std::string anchor;  // "h" + id
  std::string title;   // the heading's text
};

// The help folder: help/ in the program's folder.
std::string HelpFolder();
// The contents page.
std::string HelpContentsPage();
// Every topic of the pages of the folder, by their order in the pages (read once per
// folder).
const std::vector<HelpTopic>& HelpTopics();
// The topic of a context number, null when the pages have none.
const HelpTopic* FindHelpTopic(int id);
// The topics of a page's text (headings "<h2><a name="hN"></a>title</h2>", h2 or h3).
std::vector<HelpTopic> ReadHelpTopics(const std::string& pageText, const std::string& pagePath);
// Test seam: forgets the pages read (tests that write pages of their own).
void ForgetHelpTopics();

}  // namespace qv
