// Writes the program's help pages (HTML, read by the help viewer) from the hand-written
// topics beside this file and the program's own tables: every part kind of the electrical
// type table with its prefix, pins, model and attributes, and every statement of the
// statement table. Each topic is a heading "<h2><a name="hN"></a>title</h2>" whose N is
// the context number a Help button, Help mode or the Syntax button asks for.
//
//   make_help_pages topics.txt output-folder [user-guide.md]
//
// The user guide (docs/user-guide.md) becomes guide.html, so the help window shows the same
// text a reader of the source tree reads. Its Markdown is the plain kind: headings (#, ##,
// ###), paragraphs, "- " list items (with indented continuation lines), fenced code
// blocks, `code`, **bold** and links; pictures are left out (the help folder holds none)
// and links to other .md files keep only their text.
//
// The topics file: lines starting with "#" before the first block are comments; a line
// starting with "@" opens a block:
//   @page <file> <title>       a page of its own; the topics after it go on it
//   @topic <number> <title>    a topic of the current page
//   @part <type name>          the description of a part kind
//   @statement <NAME>          the description of a dot command; a first line "Syntax: ..."
//                              is shown as the statement's form
// In a block's text an empty line separates paragraphs, a line starting with two blanks
// is kept as it stands (an example), a line starting with "- " is a list item; HTML tags
// may be used.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/electrical_types.h"
#include "core/string_table.h"
#include "devices/model_type_table.h"
#include "netlist/reader/statement_tables.h"

namespace {

namespace fs = std::filesystem;

struct Block {
  std::string kind;  // page, topic, part, statement
  std::string key;   // file, number, type name, statement name
  std::string title;
  std::vector<std::string> lines;
};

std::vector<Block> ReadBlocks(const char* path) {
  std::vector<Block> blocks;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '@') {
      Block b;
      const std::size_t space = line.find(' ');
      b.kind = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
      std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
      // A part kind's name may hold blanks; the other blocks' key is one word.
      const std::size_t second = b.kind == "part" ? std::string::npos : rest.find(' ');
      b.key = rest.substr(0, second);
      b.title = second == std::string::npos ? "" : rest.substr(second + 1);
      blocks.push_back(std::move(b));
    } else if (!blocks.empty()) {
      blocks.back().lines.push_back(line);
    }
  }
  return blocks;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// The block's text as HTML: paragraphs, kept lines and list items.
std::string Body(const std::vector<std::string>& lines, std::size_t first = 0) {
  std::string out, paragraph;
  bool list = false, kept = false;
  const auto flush = [&] {
    if (!paragraph.empty()) out += "<p>" + paragraph + "</p>\n";
    paragraph.clear();
  };
  for (std::size_t i = first; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool isKept = line.size() > 2 && line.compare(0, 2, "  ") == 0;
    const bool isItem = line.size() > 2 && line.compare(0, 2, "- ") == 0;
    if (kept && !isKept) out += "</pre>\n", kept = false;
    if (list && !isItem) out += "</ul>\n", list = false;
    if (line.empty()) {
      flush();
    } else if (isKept) {
      flush();
      if (!kept) out += "<pre>", kept = true;
      out += Escape(line.substr(2)) + "\n";
    } else if (isItem) {
      flush();
      if (!list) out += "<ul>\n", list = true;
      out += "<li>" + line.substr(2) + "</li>\n";
    } else {
      if (!paragraph.empty()) paragraph += ' ';
      paragraph += line;
    }
  }
  flush();
  if (kept) out += "</pre>\n";
  if (list) out += "</ul>\n";
  return out;
}

std::string Heading(int id, const std::string& title, int level = 2) {
  const std::string h = "h" + std::to_string(level);
  return "<" + h + "><a name=\"h" + std::to_string(id) + "\"></a>" + Escape(title) + "</" + h + ">\n";
}

std::string PageHead(const std::string& title) {
  return "<html><head><meta charset=\"utf-8\"><title>" + Escape(title) +
         "</title></head>\n<body>\n<p><a href=\"index.html\">Contents</a></p>\n<h1>" + Escape(title) + "</h1>\n";
}

bool Write(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

const char* KindText(const qv::ElectricalTypeEntry& row) {
  switch (row.kind) {
    case 0: return "an analog part";
    case 1: return "a digital primitive";
    default: return "a part that stands for a circuit of its own (macro, subcircuit or indicator)";
  }
}

// A kind's name in the help. The memory primitives have no type name: they are named by
// their model type without its leading U (ROM, RAM).
std::string KindName(int row) {
  const qv::ElectricalTypeEntry& e = qv::ElectricalTypeTable[row];
  if (e.typeName && *e.typeName) return e.typeName;
  if (!qv::IsModelType(e.modelType)) return "Type " + std::to_string(row);
  const std::string keyword = qv::ModelTypeTable[e.modelType].keyword;
  return keyword.size() > 1 && keyword[0] == 'U' ? keyword.substr(1) : keyword;
}

// One part kind: its description, then what the program's tables say of it.
std::string PartText(int row, const std::map<std::string, const Block*>& parts) {
  const qv::ElectricalTypeEntry& e = qv::ElectricalTypeTable[row];
  std::string prefix = e.prefix ? e.prefix : "";
  while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
  std::string out;
  const auto found = parts.find(e.typeName);
  if (found != parts.end()) out += Body(found->second->lines);
  out += "<p>" + Escape(KindName(row)) + " is " + KindText(e) + ".";
  if (!prefix.empty()) out += " Its parts are named " + Escape(prefix) + "1, " + Escape(prefix) + "2 ...";
  if (e.pinCount > 0) out += " It has " + std::to_string(e.pinCount) + (e.pinCount == 1 ? " pin." : " pins.");
  else if (e.pinCount < 0) out += " Its number of pins is set by its component.";
  if (qv::IsModelType(e.modelType)) {
    out += " Its model is a <code>.MODEL</code> statement of the type <code>" +
           Escape(qv::ModelTypeTable[e.modelType].keyword) + "</code>";
    out += (e.flags & qv::kTypeModelOptional) ? " (optional)." : ".";
  }
  out += "</p>\n";
  std::string attributes;
  for (int slot = 0; slot < 9; ++slot) {
    const int id = e.defaultAttributes[slot];
    if (!id) continue;
    const char* name = qv::GetAttributeKeyName(id);
    if (!name) continue;
    attributes += "<li><b>" + Escape(name) + "</b>";
    if (const char* help = e.attributeHelp[slot] ? qv::FindStringText(e.attributeHelp[slot]) : nullptr)
      attributes += ": " + Escape(help);
    attributes += "</li>\n";
  }
  if (!attributes.empty()) out += "<p>Attributes a new part gets:</p>\n<ul>\n" + attributes + "</ul>\n";
  return out;
}

// One line of Markdown text as HTML: escaped, then code spans, bold and links.
std::string InlineMarkdown(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '`') {
      const std::size_t end = line.find('`', i + 1);
      if (end != std::string::npos) {
        out += "<code>" + Escape(line.substr(i + 1, end - i - 1)) + "</code>";
        i = end + 1;
        continue;
      }
    }
    if (line.compare(i, 2, "**") == 0) {
      const std::size_t end = line.find("**", i + 2);
      if (end != std::string::npos) {
        out += "<b>" + InlineMarkdown(line.substr(i + 2, end - i - 2)) + "</b>";
        i = end + 2;
        continue;
      }
    }
    const bool picture = line.compare(i, 2, "![") == 0;
    if (line[i] == '[' || picture) {
      const std::size_t close = line.find("](", i);
      const std::size_t end = close == std::string::npos ? close : line.find(')', close);
      if (end != std::string::npos) {
        const std::string text = line.substr(i + (picture ? 2 : 1), close - i - (picture ? 2 : 1));
        const std::string target = line.substr(close + 2, end - close - 2);
        const bool web = target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0;
        if (!picture && web) out += "<a href=\"" + Escape(target) + "\">" + InlineMarkdown(text) + "</a>";
        else if (!picture) out += InlineMarkdown(text);
        i = end + 1;
        continue;
      }
    }
    out += Escape(std::string(1, line[i]));
    ++i;
  }
  return out;
}

// The user guide's Markdown as a help page.
std::string GuidePage(const char* path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::string title = "User guide", body, paragraph;
  bool list = false, code = false, item = false;
  const auto flush = [&] {
    if (!paragraph.empty()) body += (item ? "<li>" : "<p>") + InlineMarkdown(paragraph) + (item ? "</li>\n" : "</p>\n");
    paragraph.clear();
    item = false;
  };
  const auto endList = [&] {
    flush();
    if (list) body += "</ul>\n", list = false;
  };
  for (const std::string& line : lines) {
    if (line.rfind("```", 0) == 0) {
      endList();
      body += code ? "</pre>\n" : "<pre>";
      code = !code;
    } else if (code) {
      body += Escape(line) + "\n";
    } else if (line.rfind("# ", 0) == 0) {
      endList();
      title = line.substr(2);
    } else if (line.rfind("## ", 0) == 0 || line.rfind("### ", 0) == 0) {
      endList();
      const int level = line[2] == '#' ? 3 : 2;
      body += "<h" + std::to_string(level) + ">" + InlineMarkdown(line.substr(level + 1)) + "</h" +
              std::to_string(level) + ">\n";
    } else if (line.rfind("- ", 0) == 0) {
      flush();
      if (!list) body += "<ul>\n", list = true;
      paragraph = line.substr(2);
      item = true;
    } else if (line.empty()) {
      endList();
    } else {
      const std::size_t text = line.find_first_not_of(' ');
      if (list && !item && text == 0) endList();
      if (!paragraph.empty()) paragraph += ' ';
      paragraph += line.substr(text);
    }
  }
  endList();
  if (code) body += "</pre>\n";
  return PageHead(title) + body + "</body></html>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make_help_pages topics.txt output-folder [user-guide.md]\n");
    return 2;
  }
  const std::vector<Block> blocks = ReadBlocks(argv[1]);
  const fs::path folder = argv[2];
  std::error_code ec;
  fs::create_directories(folder, ec);

  std::map<std::string, const Block*> parts, statements;
  struct Page {
    std::string file, title, text;
  };
  std::vector<Page> pages;
  for (const Block& b : blocks) {
    if (b.kind == "part") parts[b.key] = &b;
    else if (b.kind == "statement") statements[b.key] = &b;
    else if (b.kind == "page") pages.push_back({b.key, b.title, PageHead(b.title) + Body(b.lines)});
    else if (b.kind == "topic" && !pages.empty())
      pages.back().text += Heading(std::atoi(b.key.c_str()), b.title) + Body(b.lines);
  }

  // Part kinds, by their names.
  std::string partsPage = PageHead("Part kinds");
  std::vector<std::pair<std::string, int>> rows;
  for (int row = 1; row < qv::kElectricalTypeCount; ++row)
    if (qv::ElectricalTypeTable[row].helpContext) rows.emplace_back(KindName(row), row);
  std::sort(rows.begin(), rows.end());
  partsPage += "<p>";
  for (const auto& [name, row] : rows)
    partsPage += "<a href=\"#h" + std::to_string(qv::ElectricalTypeTable[row].helpContext) + "\">" + Escape(name) + "</a> ";
  partsPage += "</p>\n";
  // Kinds that share a help number (the programmable logic arrays, the Laplace sources
  // of one form ...) share one topic, titled with all their names.
  std::map<int, std::vector<int>> kinds;
  std::vector<int> order;
  for (const auto& [name, row] : rows) {
    std::vector<int>& same = kinds[qv::ElectricalTypeTable[row].helpContext];
    if (same.empty()) order.push_back(qv::ElectricalTypeTable[row].helpContext);
    same.push_back(row);
  }
  for (int id : order) {
    const std::vector<int>& same = kinds[id];
    std::string title;
    for (int row : same) title += (title.empty() ? "" : ", ") + KindName(row);
    partsPage += Heading(id, title);
    for (int row : same) {
      if (same.size() > 1) partsPage += "<h4>" + Escape(KindName(row)) + "</h4>\n";
      partsPage += PartText(row, parts);
    }
  }
  partsPage += "</body></html>\n";

  // Statements: one topic per help number (.INC and .INCLUDE share one).
  std::string statementsPage = PageHead("Statements");
  std::map<int, std::vector<std::string>> names;
  for (const qv::DotCommandEntry& row : qv::DotCommandTable)
    if (row.helpId) names[row.helpId].push_back(row.name);
  for (const auto& [id, list] : names) {
    std::string title;
    for (const std::string& n : list) title += (title.empty() ? "." : ", .") + n;
    statementsPage += Heading(id, title);
    const Block* b = nullptr;
    for (const std::string& n : list)
      if (auto found = statements.find(n); found != statements.end()) b = found->second;
    if (!b) {
      statementsPage += "<p>The " + Escape(title) + " statement of a SPICE text.</p>\n";
      continue;
    }
    std::size_t first = 0;
    if (!b->lines.empty() && b->lines[0].rfind("Syntax: ", 0) == 0) {
      statementsPage += "<pre>" + Escape(b->lines[0].substr(8)) + "</pre>\n";
      first = 1;
    }
    statementsPage += Body(b->lines, first);
  }
  statementsPage += "</body></html>\n";

  bool ok = Write(folder / "parts.html", partsPage) && Write(folder / "statements.html", statementsPage);
  for (Page& page : pages) ok = ok && Write(folder / (page.file + ".html"), page.text + "</body></html>\n");
  if (argc == 4) ok = ok && Write(folder / "guide.html", GuidePage(argv[3]));
  if (!ok) {
    std::fprintf(stderr, "make_help_pages: cannot write into %s\n", folder.string().c_str());
    return 1;
  }
  return 0;
}
