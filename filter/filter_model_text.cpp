// The model statements of a generated filter: the step and impulse test sources, the
// opamp model and the resistor, capacitor and inductor models that carry the part value
// files' tolerances, on the "Models" page; earlier copies of the same models are
// commented out, so the circuit holds each once; so are definitions of the names a design
// defines anew in a circuit it is added to.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "circuit/cir_doc.h"
#include "core/text_utils.h"
#include "filter/filter_build_state.h"
#include "filter/filter_designer.h"
#include "filter/stage_writers.h"

namespace qv {
namespace {

// The page named "Models", else "Text", else the first text page; -1 when none.
int FindModelsPage(const CCirDoc& circuit) {
  const auto& pages = circuit.circuit.pages;
  for (const char* name : {"Models", "Text"})
    for (int i = 0; i < static_cast<int>(pages.size()); ++i)
      if (pages[i].type == kPageText && EqualNoCase(pages[i].name, name)) return i;
  for (int i = 0; i < static_cast<int>(pages.size()); ++i)
    if (pages[i].type == kPageText) return i;
  return -1;
}

std::string PageText(const CCirDoc& circuit, int page) {
  if (page < 0 || !circuit.circuit.pages[page].text) return {};
  return circuit.circuit.pages[page].text->Text();
}

void SetPageText(CCirDoc& circuit, int page, const std::string& text) {
  if (page < 0 || !circuit.circuit.pages[page].text) return;
  circuit.circuit.pages[page].text->SetText(text);
}

std::size_t SkipBlanks(const std::string& text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// Comments out (its "." made "*") the first ".MODEL name keyword " statement of the text;
// true when one was found.
bool CommentOutModelIn(std::string& text, const std::string& name, const char* keyword) {
  for (std::size_t at = 0; (at = FindTextNoCaseAt(text, ".MODEL", at)) != std::string::npos; at += 6) {
    std::size_t p = SkipBlanks(text, at + 6);
    if (text.size() < p + name.size() || !EqualNoCase(std::string_view(text).substr(p, name.size()), name)) continue;
    p = SkipBlanks(text, p + name.size());
    const std::string k = keyword;
    if (text.size() < p + k.size() || !EqualNoCase(std::string_view(text).substr(p, k.size()), k)) continue;
    p += k.size();
    if (p < text.size() && text[p] != ' ' && text[p] != '\t' && text[p] != '(') continue;
    text[at] = '*';
    return true;
  }
  return false;
}

// The first such statement of the text, of the circuit's text pages or of its grid texts.
void CommentOutModel(CCirDoc& circuit, std::string& text, const std::string& name, const char* keyword) {
  if (CommentOutModelIn(text, name, keyword)) return;
  for (CircuitPage& page : circuit.circuit.pages) {
    if (page.type != kPageText || !page.text) continue;
    std::string pageText = page.text->Text();
    if (CommentOutModelIn(pageText, name, keyword)) {
      page.text->SetText(pageText);
      return;
    }
  }
  for (GridTextRecord& t : circuit.circuit.gridTexts)
    if (CommentOutModelIn(t.text, name, keyword)) return;
}

// The name a ".define" statement text declares (blanks skipped, letters and digits,
// upper case); empty when the text is no such statement.
std::string DefinedName(std::string_view text) {
  std::size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  if (text.size() < p + 7 || !EqualNoCase(text.substr(p, 7), ".define")) return {};
  p += 7;
  if (p < text.size() && text[p] != ' ' && text[p] != '\t') return {};
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  std::string name;
  while (p < text.size() && std::isalnum(static_cast<unsigned char>(text[p])))
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(text[p++])));
  return name;
}

}  // namespace

std::size_t FindTextNoCaseAt(const std::string& text, const char* pattern, std::size_t from) {
  const std::string_view p(pattern);
  for (std::size_t i = from; i + p.size() <= text.size(); ++i)
    if (EqualNoCase(std::string_view(text).substr(i, p.size()), p)) return i;
  return std::string::npos;
}

void WriteModelText(FilterBuild& build) {
  CFilterDesigner& d = build.designer;
  CCirDoc& main = *build.main;
  const bool live = d.showUpdating || d.responseBuild;
  if (live)
    for (CircuitPage& page : main.circuit.pages)
      if (page.type == kPageText && page.text) page.text->Clear();
  const int mainPage = FindModelsPage(main);
  std::string text = PageText(main, mainPage);
  if (!text.empty()) text += "\r\n";
  if (!live) {
    CommentOutModel(main, text, "STEP", "PUL");
    CommentOutModel(main, text, "IMPULSE", "PUL");
  }
  text += ".MODEL Step PUL (vzero=0 vone=1 p1=0 p2=1p p3=.1 p4=.11 p5=1)\r\n";
  text += ".MODEL Impulse PUL (vzero=0 vone=1e9 p1=0 p2=.001n p3=1n p4=1.001n p5=1)\r\n";
  CCirDoc& target = *build.target;
  if (&target != &main) {
    SetPageText(main, mainPage, text);
    if (live) return;
    text = PageText(target, FindModelsPage(target));
  }
  if (d.isActive) {
    CommentOutModel(target, text, d.spec.opampModel, "OPA");
    // The designer's ideal opamp; any other model comes from the model libraries.
    if (EqualNoCase(d.spec.opampModel, "$IDEAL"))
      text += FormatToString(".MODEL %s OPA (Level=1 A=1E8 RoutAC=.5m RoutDC=1m)\r\n", d.spec.opampModel.c_str());
  }
  CommentOutModel(target, text, "RM1", "RES");
  CommentOutModel(target, text, "CM1", "CAP");
  text += FormatToString(".MODEL RM1 RES (R=1 LOT=%s)\r\n", d.resistorValues.tolerance.c_str());
  text += FormatToString(".MODEL CM1 CAP (C=1 LOT=%s)\r\n", d.capacitorValues.tolerance.c_str());
  if (!d.isActive) {
    CommentOutModel(target, text, "IM1", "IND");
    text += FormatToString(".MODEL IM1 IND (L=1 LOT=%s)\r\n", d.inductorValues.tolerance.c_str());
  }
  SetPageText(target, FindModelsPage(target), text);
}

void CommentOutDefine(CCirDoc& circuit, const std::string& text) {
  const std::string name = DefinedName(text);
  if (name.empty()) return;
  // A definition in a grid text of a schematic page.
  for (GridTextRecord& t : circuit.circuit.gridTexts) {
    if (!circuit.circuit.IsSchematicPage(t.page) || t.text.empty() || DefinedName(t.text) != name) continue;
    t.text[0] = '*';
    return;
  }
  // One on a line of a text page.
  for (CircuitPage& page : circuit.circuit.pages) {
    if (page.type != kPageText || !page.text) continue;
    std::string pageText = page.text->Text();
    for (std::size_t line = 0; line < pageText.size();) {
      const std::size_t end = std::min(pageText.find('\n', line), pageText.size());
      if (DefinedName(std::string_view(pageText).substr(line, end - line)) == name) {
        pageText[line] = '*';
        page.text->SetText(pageText);
        return;
      }
      line = end + 1;
    }
  }
}

}  // namespace qv
