/*
 * Builds a list of help topics from the heading anchors in the .html pages of the help folder and
 * looks them up by number. HelpTopics() fills one shared index on first use, running each page
 * through ReadHelpTopics(), and FindHelpTopic() searches that list. The references and pointers
 * they return last only until the index is replaced, by ForgetHelpTopics(), a state reset or a
 * changed folder.
 */
#include "app/help_topics.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/paths.h"
#include "core/state_registry.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct HelpIndex {
  std::string folder;
  bool read = false;
  std::vector<HelpTopic> topics;
};
HelpIndex& Index() {
  static HelpIndex index;
  return index;
}
const bool g_registered = RegisterStateReset([] { Index() = HelpIndex{}; });

// The heading text without tags and with the few entities the pages use.
std::string PlainText(std::string_view html) {
  std::string out;
  bool tag = false;
  for (char c : html) {
    if (c == '<') tag = true;
    else if (c == '>') tag = false;
    else if (!tag) out += c;
  }
  for (const auto& [entity, character] : {std::pair<const char*, const char*>{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}}) {
    for (std::size_t at; (at = out.find(entity)) != std::string::npos;) out.replace(at, std::strlen(entity), character);
  }
  return out;
}

}  // namespace

std::string HelpFolder() { return (fs::path(ProgramDirectory()) / "help").string(); }

std::string HelpContentsPage() { return (fs::path(HelpFolder()) / "index.html").string(); }

std::vector<HelpTopic> ReadHelpTopics(const std::string& text, const std::string& pagePath) {
  std::vector<HelpTopic> topics;
  const std::string marker = "<a name=\"h";
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    // Only anchors that open a heading: "<h2><a name=...>" or "<h3><a name=...>".
    if (at < 4 || text.compare(at - 4, 2, "<h") != 0 || (text[at - 2] != '2' && text[at - 2] != '3')) continue;
    const std::size_t digits = at + marker.size();
    char* end = nullptr;
    const long id = std::strtol(text.c_str() + digits, &end, 10);
    // For the anchor h120 the number ends at the closing quote and gives 120. Names such as help
    // (no digits) or h12b (no quote after the digits) are passed over.
    if (end == text.c_str() + digits || *end != '"' || id <= 0) continue;
    const std::size_t close = text.find("</h", digits);
    const std::size_t titleStart = text.find("</a>", digits);
    if (close == std::string::npos || titleStart == std::string::npos || titleStart > close) continue;
    // The title is what lies between the closing anchor tag, 4 characters long, and the end of the
    // heading; the test above makes sure that they come in this order.
    topics.push_back({static_cast<int>(id), pagePath, "h" + std::to_string(id),
                      PlainText(std::string_view(text).substr(titleStart + 4, close - titleStart - 4))});
  }
  return topics;
}

const std::vector<HelpTopic>& HelpTopics() {
  (void)g_registered;
  HelpIndex& index = Index();
  const std::string folder = HelpFolder();
  if (index.read && index.folder == folder) return index.topics;
  // Marked as read before the folder is opened, so a missing folder gives an empty list that is
  // kept, not a new attempt at every call.
  index = HelpIndex{folder, true, {}};
  std::error_code ec;
  std::vector<fs::path> pages;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".html") pages.push_back(entry.path());
  // Directory order is unspecified; sorting by path makes the topic order repeatable, and with it
  // the match found first for a number used on two pages.
  std::sort(pages.begin(), pages.end());
  for (const fs::path& page : pages) {
    std::ifstream in(page, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (HelpTopic& topic : ReadHelpTopics(text.str(), page.string())) index.topics.push_back(std::move(topic));
  }
  return index.topics;
}

const HelpTopic* FindHelpTopic(int id) {
  for (const HelpTopic& topic : HelpTopics())
    if (topic.id == id) return &topic;
  return nullptr;
}

void ForgetHelpTopics() { Index() = HelpIndex{}; }

}  // namespace qv
