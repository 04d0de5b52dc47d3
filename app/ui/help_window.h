#pragma once
// The help viewer: a window beside the main window that shows the program's help pages
// (app/help_topics.h) with a list of every topic that a typed word narrows, Back, Forward
// and Contents. One such window; asking for a topic brings it forward at the topic.
#include <string>

class QWidget;

namespace qv {

// Opens the viewer at the topic of a context number; a number without a topic opens the
// contents.
void ShowHelpTopic(int contextId);
void ShowHelpContents();
// The topic list with its search field focused ("Search for Help On...").
void ShowHelpIndex();
// Test seam: the viewer when it is open (tests), else null.
QWidget* HelpWindow();
// Test seam: the page and anchor the viewer shows ("page.html#h6002"), empty when it is
// closed.
std::string HelpWindowLocation();

}  // namespace qv
