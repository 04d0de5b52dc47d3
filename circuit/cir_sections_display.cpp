// The circuit file sections that keep how a schematic is shown: [Circuit] (colours, fonts,
// placements), the older [FontAndColor] and [Window Placement], [Page], [Text Area] (the
// texts of the text pages, copied by length), [Schematic] and the [Tools] of its window.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "core/key_writers.h"
#include "core/report_message.h"
#include "core/settings_table.h"
#include "core/text_utils.h"

namespace qv {
namespace {

int ToInt(std::string_view text) { return std::atoi(std::string(text).c_str()); }

constexpr double kZoomSteps[9] = {8, 4, 8.0 / 3, 2, 4.0 / 3, 1, 2.0 / 3, 0.5, 0.25};

// A zoom read from a file is snapped to the step it was written from: stored values carry
// two decimals (8/3 is written 2.67), so a value within 0.01 of a step is that step.
double SnapZoom(double value) {
  // Distances are in percent, so the start value 1 is the 0.01 limit, and a value near no step
  // falls back to zoom 1. For example 2.67 lies 0.33 from 266.67 and becomes 8/3, while 3 is 33
  // away from its nearest step and becomes 1, as does 0.
  double best = 1, bestDistance = 1;
  for (double step : kZoomSteps) {
    const double distance = std::fabs(step * 100 - value * 100);
    if (distance < bestDistance) {
      best = step;
      bestDistance = distance;
    }
  }
  return best;
}

// The index is the slot in CircuitPage::printPreview, so the order must not change. The fourth
// slot is written only from version 0x80000 on but is accepted from a file of any version.
const char* const kPrintPreviewKindNames[4] = {"T", "A", "D", "DIST"};

// The index is the value kept in ToolBarState::position.
const char* const kToolPositions[4] = {"Left", "Top", "Right", "Bottom"};

// Matches a key made of the stem and one digit 0 to 3: "SCALE 2" with the stem "SCALE " gives pane
// 2. For "SCALE 7" the result is false although pane has already been set to 7, so callers may use
// pane only after a true result.
bool KeyWithPane(const std::string& key, const char* stem, int& pane) {
  const std::size_t n = std::strlen(stem);
  if (key.size() != n + 1 || key.compare(0, n, stem) != 0) return false;
  pane = key[n] - '0';
  return pane >= 0 && pane <= 3;
}

}  // namespace

// One table serves reading and writing, and the version tests choose its rows. The rows hold
// addresses, so everything they point at, the local objectFont included, must live until
// SerializeSettingsSection returns.
MessageId SerializeCircuitSection(CircuitFile& file) {
  CCirDoc& doc = *file.document;
  SchematicStyles& s = doc.styles;
  const std::int32_t v = file.fileVersion;
  if (file.Writing() && v < 0x60000) return file.error;
  // Before 0x80000 the "Object Default" row is a font that also carries the object colour. Writing
  // therefore uses a copy of the font with that colour put in, which leaves the document's own
  // font unchanged.
  FontSpec objectFont = s.defaultObjectFont;
  objectFont.colour = s.defaultObject.color;
  std::vector<SettingsItem> rows;
  auto add = [&](const char* key, void* value, int type) { rows.push_back({key, 0, value, type}); };
  add("Window Placement", &doc.placement, kSetPlacement);
  if (v < 0x80000) {
    add("Object Default", file.Writing() ? &objectFont : &file.scratchFont, kSetFont);
  } else if (!file.Writing()) {
    // From 0x80000 on this key is only read, as a second name for "Default Object"; the writer
    // emits just the row below.
    add("Object Default", &s.defaultObject, kSetDrawStyle);
  }
  add("Default Object", &s.defaultObject, kSetDrawStyle);
  add("Default Object Font", &s.defaultObjectFont, kSetFont);
  add("Default Object Apply Border To Text", &s.applyBorderToText, kSetYesNo);
  add("Default Object Apply Fill To Text", &s.applyFillToText, kSetYesNo);
  add("WinBackGround Color", &s.backgroundColor, kSetColorByte);
  add("Select Color", &s.selectColor, kSetColorByte);
  add("Select Box Color", &s.selectBoxColor, kSetColorByte);
  add("Grid Text Color", &doc.circuit.gridTextFont, kSetFont);
  add("Component Color", &s.componentColor, kSetColorByte);
  add("Attribute Text", &doc.circuit.attributeFont, kSetFont);
  add("Wire Color", &s.wireColor, kSetColorByte);
  if (v < 0x70000) add("Pin Color", &s.pinColor, kSetColorByte);
  else add("Pin Connection", &s.pinConnectionFont, kSetFont);
  add("Node Number", &s.nodeNumberFont, kSetFont);
  add("Node Voltage Color", &s.nodeVoltageColor, kSetColorByte);
  if (v >= 0x80000) {
    add("Dynamic AC Voltage Color", &s.dynamicAcVoltageColor, kSetColorByte);
    add("Text Banner Text", &s.textBannerFont, kSetFont);
    add("Title Block Background", &s.titleBlockBackground, kSetColorByte);
  }
  add("Current", &s.currentFont, kSetFont);
  add("Power/Condition", &s.powerConditionFont, kSetFont);
  add("Digital Path Color", &s.digitalPathColor, kSetColorByte);
  add("Title Block", &s.titleBlockFont, kSetFont);
  static const char* const kDigital[6] = {"Digital 0 Color", "Digital R Color", "Digital F Color",
                                          "Digital 1 Color", "Digital X Color", "Digital Z Color"};
  for (int i = 0; i < 6; ++i) add(kDigital[i], &s.digitalColors[i], kSetColorByte);
  add("Window Placement in Analysis", &doc.placementInAnalysis, kSetPlacement);
  add("Window Placement in Probe", &doc.placementInProbe, kSetPlacement);
  if (v >= 0x80000) add("SpiceType", &doc.spiceDialect, kSetDialect);
  if (v >= 0x70000) add("Block Select Color", &s.blockSelectColor, kSetColorByte);
  static const char* const kFields[5] = {"TitleBlock Field_1", "TitleBlock Field_2", "TitleBlock Field_3",
                                         "TitleBlock Field_4", "TitleBlock Field_5"};
  for (int i = 0; i < 5; ++i) add(kFields[i], &doc.titleBlockFields[i], kSetText);
  add("TitleBlock One Title", &doc.titleBlockOneTitle, kSetTrueFalse);
  if (v >= 0x70000) {
    add("Title_Block_Border", &doc.titleBlockBorder, kSetTrueFalse);
    add("Title_Block", &doc.titleBlock, kSetTrueFalse);
  }
  // Version 0x70000 is written with "Pin Connection", but files of exactly that version may carry
  // "Pin Color" too, so the reader accepts both.
  if (!file.Writing() && v == 0x70000) add("Pin Color", &s.pinColor, kSetColorByte);
  const MessageId result =
      file.SerializeSettingsSection("Circuit", rows.data(), static_cast<int>(rows.size()));
  // Only the colour of the font read for "Object Default" is kept. It is copied after all rows are
  // read, so it takes precedence over a colour that "Default Object" set.
  if (!file.Writing() && v < 0x80000) s.defaultObject.color = file.scratchFont.colour;
  return result;
}

// Writes only below 0x60000, where [Circuit] writes nothing, so a saved file holds one of the two.
// Reading has no version test.
MessageId SerializeFontAndColorSection(CircuitFile& file) {
  CCirDoc& doc = *file.document;
  SchematicStyles& s = doc.styles;
  if (file.Writing() && file.fileVersion >= 0x60000) return file.error;
  FontSpec objectFont = s.defaultObjectFont;
  // The document has no field for "ScaleColor": it is written from this local, hence as on, and a
  // value read into it is dropped.
  int scale = 1;
  SettingsItem rows[] = {
      {"Circuit Background", 0, &s.backgroundColor, kSetColorByte},
      {"Grid Text", 0, &doc.circuit.gridTextFont, kSetFont},
      {"Circuit Object", 0, file.Writing() ? static_cast<void*>(&objectFont) : &s.defaultObject,
       file.Writing() ? kSetFont : kSetDrawStyle},
      {"Component", 0, &s.componentColor, kSetColorByte},
      {"Attribute Text", 0, &doc.circuit.attributeFont, kSetFont},
      {"Wire", 0, &s.wireColor, kSetColorByte},
      {"Select", 0, &s.selectColor, kSetColorByte},
      {"Pin", 0, &s.pinColor, kSetColorByte},
      {"Box Region", 0, &s.selectBoxColor, kSetColorByte},
      {"Node Number", 0, &s.nodeNumberFont, kSetFont},
      {"Node Voltage", 0, &s.nodeVoltageColor, kSetColorByte},
      {"Digital Path", 0, &s.digitalPathColor, kSetColorByte},
      {"Title Block", 0, &s.titleBlockFont, kSetFont},
      {"ScaleColor", 0, &scale, kSetOnOff},
  };
  return file.SerializeSettingsSection("FontAndColor", rows, static_cast<int>(std::size(rows)));
}

// The same three placements as in [Circuit] under other keys, again written only below 0x60000 and
// read at any version.
MessageId SerializeWindowPlacementSection(CircuitFile& file) {
  CCirDoc& doc = *file.document;
  if (file.Writing() && file.fileVersion >= 0x60000) return file.error;
  SettingsItem rows[] = {
      {"Circuit", 0, &doc.placement, kSetPlacement},
      {"CircuitA", 0, &doc.placementInAnalysis, kSetPlacement},
      {"ProbeC", 0, &doc.placementInProbe, kSetPlacement},
  };
  return file.SerializeSettingsSection("Window Placement", rows, static_cast<int>(std::size(rows)));
}

MessageId SerializePageSection(CircuitFile& file) {
  CCirDoc& doc = *file.document;
  auto& pages = doc.circuit.pages;
  const std::int32_t v = file.fileVersion;
  if (file.Writing()) {
    // Up to 0x70000 the last page of the list is left out, and the loop also passes over pages
    // that are not schematic. With four pages, version 0x70000 considers pages 0 to 2 and version
    // 0x80000 writes all four. The count is signed, so an empty list gives -1 and the loop does
    // not run.
    const int count = static_cast<int>(pages.size()) - (v > 0x70000 ? 0 : 1);
    for (int i = 0; i < count; ++i) {
      const CircuitPage& p = pages[static_cast<std::size_t>(i)];
      if (v <= 0x70000 && p.type != kPageSchematic) continue;
      WriteSectionHeader(file, "Page");
      // The index is the position in the document's list, not a running number of written pages,
      // so page references elsewhere in the file still fit when a page was skipped.
      WriteKeyInt(file, "Index", i);
      if (v >= 0x80000) {
        if (p.type == kPageText) WriteKeyValue(file, "Type", "Text");
        else if (p.type == kPageInfo) WriteKeyValue(file, "Type", "Info");
        WriteKeyBool(file, "Print", p.print != 0);
      }
      WriteKeyValue(file, "Name", p.name);
      for (int k = 0; k < (v >= 0x80000 ? 4 : 3); ++k) {
        const PrintPreviewSettings& pp = p.printPreview[k];
        char key[32];
        std::snprintf(key, sizeof key, "%s.PrintPreview", kPrintPreviewKindNames[k]);
        WriteKeyRange(file, key, pp.flags, pp.values);
      }
      for (int j = 0; j < 4; ++j) {
        // Zero scroll positions are left out; the reader then leaves the page's own values as they
        // are.
        if (p.scrollX[j] != 0 || p.scrollY[j] != 0) file.Printf("SB %d=%d,%d\n", j, p.scrollX[j], p.scrollY[j]);
        if (v >= 0x70000) {
          char key[16];
          std::snprintf(key, sizeof key, "Scale %d", j);
          WriteKeyDouble(file, key, p.scale[j]);
        }
      }
      file.Printf("Grid=%d,%d\n", p.grid[0], p.grid[1]);
    }
    return file.error;
  }
  try {
    // At least one page must exist, since size() - 1 would wrap on an empty list. Until an Index
    // key arrives, the keys go to the last page.
    if (pages.empty()) pages.emplace_back();
    std::size_t index = pages.size() - 1;
    std::string key, value;
    while (file.ReadSectionLongLine() == 1) {
      file.SplitLine(key, value);
      // Taken anew for each line, because an Index key can resize the list and move its pages.
      CircuitPage* p = &pages[index];
      int pane = 0;
      if (key == "INDEX") {
        const int i = std::max(0, ToInt(value));
        if (i > 10000) continue;  // a page index no circuit reaches
        // Index 5 in a list of one page grows it to six; the pages between hold default values
        // until their own sections are read.
        if (static_cast<int>(pages.size()) <= i) pages.resize(static_cast<std::size_t>(i) + 1);
        index = static_cast<std::size_t>(i);
      } else if (key == "NAME") {
        p->name = value;
      } else if (key == "TYPE") {
        if (EqualNoCase(value, "Text")) p->type = kPageText;
        else if (EqualNoCase(value, "Info")) {
          p->type = kPageInfo;
          // An Info page starts as not printed. The writer puts Print after Type, so an explicit
          // Print value still wins.
          p->print = 0;
        } else continue;
        // Reached for Text and Info only, as other type words have left through the continue. An
        // existing buffer is kept, so text already held by the page is not lost.
        if (!p->text) p->text = std::make_shared<TextBuffer>();
      } else if (key == "PRINT") {
        p->print = IsTrueText(value) ? 1 : 0;
      } else if (KeyWithPane(key, "SB ", pane)) {
        std::string_view cursor = value;
        p->scrollX[pane] = ToInt(NextCommaField(cursor));
        p->scrollY[pane] = ToInt(NextCommaField(cursor));
      } else if (KeyWithPane(key, "SCALE ", pane)) {
        // While zoomRead is false, each pane scale overwrites doc.zoom, so the last one read is
        // the one that stays.
        p->scale[pane] = SnapZoom(std::atof(value.c_str()));
        // The zoom of [Schematic] is the document's own; a pane scale stands in for it
        // only in files that have none, so a save and a load keep the zoom.
        if (!file.zoomRead) doc.zoom = p->scale[pane];
      } else if (key == "GRID") {
        std::string_view cursor = value;
        p->grid[0] = ToInt(NextCommaField(cursor));
        p->grid[1] = ToInt(NextCommaField(cursor));
      } else {
        // Keys such as "DIST.PRINTPREVIEW" are cut at the dot: the part before it selects the
        // slot, here 3, and an unknown kind changes nothing.
        const std::size_t dot = key.find('.');
        if (dot == std::string::npos || key.substr(dot) != ".PRINTPREVIEW") continue;
        for (int k = 0; k < 4; ++k)
          if (EqualNoCase(key.substr(0, dot), kPrintPreviewKindNames[k])) {
            ParseRangeText(value, p->printPreview[k].flags, p->printPreview[k].values);
          }
      }
    }
  } catch (const std::bad_alloc&) {
    // The page list grows by numbers taken from the file, so a failed allocation ends as an error
    // code instead of leaving the handler as an exception.
    return kMsgOutOfMemory;
  }
  return file.error;
}

MessageId SerializeTextAreaSection(CircuitFile& file) {
  CCirDoc& doc = *file.document;
  auto& pages = doc.circuit.pages;
  const std::int32_t v = file.fileVersion;
  if (file.Writing()) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const CircuitPage& p = pages[i];
      if (p.type != kPageText) continue;
      WriteSectionHeader(file, "Text Area");
      if (v >= 0x80000) WriteKeyInt(file, "Page", static_cast<int>(i));
      WriteKeyFont(file, "Font", doc.textFont);
      WriteKeyInt(file, "Comment Color", doc.styles.commentColor);
      WriteKeyInt(file, "Background Color", doc.styles.textBackgroundColor);
      const std::string& text = p.text ? p.text->Text() : std::string();
      // Len counts the bytes of the body alone. The line end printed after the body is not part of
      // it, and the reader consumes it separately. An empty text has neither body nor extra line
      // end, which is why the reader takes nothing further for a length of 0.
      WriteKeyInt(file, "Len", static_cast<int>(text.size()));
      if (!text.empty()) {
        file.binaryMode = true;
        file.WriteRawText(text);
        file.binaryMode = false;
        file.Printf("\n");
      }
      // Files before 0x80000 have no Page key to tell several texts apart, so only the first text
      // page is written.
      if (v < 0x80000) break;
    }
    return file.error;
  }
  // Without a Page key the text goes to the first text page found, or to a new one added at the
  // end of the list.
  int page = doc.FindTextPage();
  if (page < 0) {
    doc.AddPage(kPageText, "Text");
    page = static_cast<int>(pages.size()) - 1;
  }
  bool bodyRead = false;
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    // Anything after the body is reported once per file, since the flag lives in the CircuitFile,
    // and not at all in silent loads. The line is still handled as a key afterwards.
    if (bodyRead && !file.extraDataReported && !(file.loadFlags & kLoadSilent)) {
      file.extraDataReported = true;
      ReportMessage("PE", nullptr, kMsgExtraData, file.fileName.c_str(), file.currentLine.c_str());
    }
    if (key == "PAGE") {
      const int i = ToInt(value);
      // Unlike the Index of [Page], a number beyond the list is an error here and adds no page.
      if (i < 0 || i >= static_cast<int>(pages.size())) return kMsgBadFileFormat;
      page = i;
    } else if (key == "FONT") {
      ParseFontText(value, doc.textFont, false);
    } else if (key == "COMMENT COLOR") {
      doc.styles.commentColor = ParseColorText(value);
    } else if (key == "BACKGROUND COLOR") {
      doc.styles.textBackgroundColor = ParseColorText(value);
    } else if (key == "LEN") {
      // Text that is not a number gives 0 and so clears the page like a zero or negative length.
      const long long length = std::atoll(value.c_str());
      TextBuffer* text = doc.PageText(page);
      if (!text) return kMsgBadFileFormat;
      if (length <= 0) {
        text->Clear();
        bodyRead = true;
        continue;
      }
      if (MessageId result = ReadTextPageBody(file, *text, length)) return result;
      std::string rest;
      file.ReadLongLine(rest);  // the line end after the body
      bodyRead = true;
    }
  }
  return file.error;
}

MessageId SerializeSchematicSection(CircuitFile& file) {
  CCirDoc& doc = *file.document;
  const std::int32_t v = file.fileVersion;
  if (file.Writing()) {
    // Must match the count in SerializePageSection: a pane showing a page that is not written is
    // stored as showing page 0. With four pages at version 0x70000, a pane on page 3 is saved with
    // 0.
    const int written = static_cast<int>(doc.circuit.pages.size()) - (v > 0x70000 ? 0 : 1);
    WriteSectionHeader(file, "Schematic");
    char key[24];
    for (int p = 0; p < 4; ++p) {
      std::snprintf(key, sizeof key, "Page %d", p);
      WriteKeyInt(file, key, doc.panes[p].page < written ? doc.panes[p].page : 0);
      if (doc.panes[p].firstTab > 0) {
        std::snprintf(key, sizeof key, "FirstTab %d", p);
        WriteKeyInt(file, key, doc.panes[p].firstTab);
      }
      if (doc.panes[p].tabSize > 0) {
        std::snprintf(key, sizeof key, "TabSize %d", p);
        WriteKeyInt(file, key, doc.panes[p].tabSize);
      }
    }
    WriteKeyInt(file, "Splitter.xs", doc.splitterXs);
    WriteKeyInt(file, "Splitter.ys", doc.splitterYs);
    WriteKeyInt(file, "TextQuad", 4099);
    double zoom = doc.zoom;
    // This version gets whole or half steps in place of the thirds. The cast cuts off the
    // fraction, so 8/3 gives 266 and is written as 2, 4/3 gives 133 and becomes 1, and 2/3 gives
    // 66 and becomes 0.5.
    if (v == 0x50014) {
      const long t = static_cast<long>(zoom * 100);
      zoom = t == 266 ? 2 : t == 133 ? 1 : t == 66 ? 0.5 : zoom;
    }
    WriteKeyDouble(file, "Scale", zoom);
    WriteKeyDouble(file, "PrinterScale", doc.printerScale);
    unsigned view = doc.circuit.viewFlags;
    // The reader moves these three bits out of viewFlags into document options, so for older
    // versions they are put together again from those options.
    if (v < 0x70000) {
      view &= ~(0x40u | 0x80u | 0x400u);
      if (doc.borderOption) view |= 0x40;
      if (doc.titleOption) view |= 0x80;
      if (doc.gridKind != kGridNone) view |= 0x400;
    }
    // Bit 0x02 is never stored, and the reader masks it out as well; bit 0x100 is set in every
    // file written.
    view = (view & ~0x02u) | 0x100u;
    WriteKeyInt(file, "View", static_cast<int>(view));
    if (v >= 0x80000) {
      if (doc.gridKind != kGridNone) WriteKeyGridKind(file, "GridType", doc.gridKind);
      WriteKeyInt(file, "GridUser", doc.gridUser);
    }
    // The tool bar must be set before the call, as SerializeToolsSection writes nothing without an
    // owner.
    file.currentToolOwner = &doc.toolBar;
    SerializeToolsSection(file);
    return file.error;
  }
  // Set before the lines are read and left set, so a [Tools] section that follows fills this tool
  // bar.
  file.currentToolOwner = &doc.toolBar;
  std::string key, value;
  int pane = 0;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (KeyWithPane(key, "PAGE ", pane)) doc.panes[pane].page = ToInt(value);
    else if (KeyWithPane(key, "FIRSTTAB ", pane)) doc.panes[pane].firstTab = ToInt(value);
    else if (KeyWithPane(key, "TABSIZE ", pane)) doc.panes[pane].tabSize = ToInt(value);
    else if (key == "SPLITTER.XS") doc.splitterXs = ToInt(value);
    else if (key == "SPLITTER.YS") doc.splitterYs = ToInt(value);
    else if (key == "SCALE") {
      doc.zoom = SnapZoom(std::atof(value.c_str()));
      file.zoomRead = true;
    }
    else if (key == "PRINTERSCALE") doc.printerScale = std::atof(value.c_str());
    else if (key == "VIEW") {
      doc.circuit.viewFlags = static_cast<unsigned>(ToInt(value)) & ~0x2u;
      // The older meaning of three view bits.
      unsigned& flags = doc.circuit.viewFlags;
      // The tests use doc.fileVersion, not file.fileVersion, so it must be set before this section
      // is read. Below 0x70000 a View of 0x540 sets the border option, clears the title option,
      // makes the grid normal, and leaves 0x100 in the flags.
      if (doc.fileVersion < 0x70000) {
        doc.borderOption = (flags & 0x40) ? 1 : 0;
        doc.titleOption = (flags & 0x80) ? 1 : 0;
      }
      if (doc.fileVersion < 0x80000 && (flags & 0x400)) doc.gridKind = kGridNormal;
      // From here on the options alone hold these settings; the bits are cleared at every version.
      flags &= ~(0x40u | 0x80u | 0x400u);
    } else if (key == "GRIDTYPE") doc.gridKind = ParseGridKind(value);
    else if (key == "GRIDUSER") doc.gridUser = std::clamp(ToInt(value), 1, 500);
  }
  return file.error;
}

MessageId SerializeToolsSection(CircuitFile& file) {
  ToolBarState* owner = file.currentToolOwner;
  if (file.Writing()) {
    if (!owner || file.fileVersion < 0x60000) return file.error;
    WriteSectionHeader(file, "Tools");
    // The clamp keeps a position outside 0 to 3 from indexing past the four words.
    WriteKeyValue(file, "Pos", kToolPositions[std::clamp(owner->position, 0, 3)]);
    for (const auto& [name, visible] : owner->buttons) WriteKeyYesNo(file, name, visible);
    return file.error;
  }
  // With no owner, or when only the schematic is wanted, the rows are passed over and the tool bar
  // stays as it was.
  if (!owner || (file.loadFlags & kLoadSchematicOnly)) return file.SkipToNextSection();
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key.empty()) continue;
    if (key == "POS") {
      // An unknown word leaves the bar at 0, "Left".
      owner->position = 0;
      for (int i = 0; i < 4; ++i)
        if (EqualNoCase(value, kToolPositions[i])) owner->position = i;
      continue;
    }
    // The button rows of the tool bar: a known button takes the visible flag read, a
    // button the bar has not listed yet is added in file order.
    auto it = std::find_if(owner->buttons.begin(), owner->buttons.end(),
                           [&](const auto& b) { return EqualNoCase(b.first, key); });
    if (it != owner->buttons.end()) it->second = IsYesText(value);
    else owner->buttons.emplace_back(key, IsYesText(value));
  }
  return file.error;
}

}  // namespace qv
