#include "plot/cir_sections_analysis.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "circuit/cir_doc.h"
#include "circuit/cir_key_table.h"
#include "circuit/cir_value_names.h"
#include "circuit/circuit_file.h"
#include "core/key_writers.h"
#include "core/text_utils.h"
#include "plot/cir_sections_aobject.h"
#include "plot/cir_key_groups.h"
#include "plot/cir_sections_common.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

constexpr std::int32_t kV6 = 0x60000, kV7 = 0x70000, kV8 = 0x80000;
const char* const kKindPrefixes[4] = {"T", "A", "D", "DIST"};

void BuildKindTable(CircuitKeyTable& t, CG2DDoc& doc, int kind, KeyScratch& s) {
  const std::size_t i = static_cast<std::size_t>(kind);
  KindPlotSettings& k = doc.kindSettings[i];
  NumericOutputSettings& n = doc.numericOutput[i];
  AnalysisKindLimits& limits = doc.limits.kinds[i];
  s.In(k, n);
  if (t.Version() < kV8) {
    // Files before 8.00 keep only these in the per-kind sections.
    // "Title" is written only while the kind's auto title is off; reading always takes it
    // (the auto title may come after it), so a title never gets lost on the way back.
    t.Add("Title", &k.titleTemplate, kSetText, !k.autoTitle);
    t.Add("AutoTitle", &k.autoTitle, kSetYesNo);
    t.Add("Grid Weight", &s.gridWeight, kSetCount);
    t.Add("Grid Pattern", &s.gridPattern, kSetLinePattern);
    t.Add("Static Grids", &k.plotFlags.staticGrids, kSetTrueFalse);
    return;
  }
  AddWindowKeys(t, k, false);
  t.Add("Window Placement in Probe", &k.probePlacement, kSetPlacement);
  AddTitleKeys(t, k, s, nullptr);
  AddGridKeys(t, k, s, false, true);
  AddCursorColorKeys(t, k);
  if (kind != kLimitsDc) AddFftKeys(t, k.fft, kind);
  t.Add("PrinterAutoTile", &k.printerAutoTile, kSetYesNo);
  t.Add("PrinterBlackBorder", &k.printerBlackBorder, kSetYesNo);
  t.Add("MonMaxShow", &limits.visibleRows, kSetInt, limits.visibleRows > 0);
  static const char* const kWidthKeys[kLimitsColumnCount] = {"MonPlotWidth", "MonExprXWidth", "MonExprYWidth",
                                                             "MonRangeXWidth", "MonRangeYWidth"};
  for (int c = 0; c < kLimitsColumnCount; ++c)
    t.Add(kWidthKeys[c], &limits.columnWidths[static_cast<std::size_t>(c)], kSetInt,
          limits.columnWidths[static_cast<std::size_t>(c)] > 0);
  t.Add("AnimateWait", &k.animateWait, kSetInt);
  t.Add("AnimateWaitTime", &k.animateWaitTime, kSetInt);
  t.Add("ThumbNail", &k.thumbnail, kSetRect, !(k.thumbnail == RectValue{}));
  t.Add("Save_For_Future", &k.saveForFuture, kSetYesNo);
  t.Add("Reduce_Display", &doc.displayEvery[i], kSetInt);
  t.Add("Reduce_Save", &doc.saveEvery[i], kSetInt);
  t.Add("Num Out Header Left", &n.headerLeft, kSetQuotedText);
  t.Add("Num Out Header Center", &n.headerCenter, kSetQuotedText);
  t.Add("Num Out Header Right", &n.headerRight, kSetQuotedText);
  t.Add("Num Out Delimiter", &s.delimiter, kSetByte);
  t.Add("Num Out Write", &n.write, kSetTrueFalse);
  t.Add("Num Out Write Models", &n.writeModels, kSetTrueFalse);
  t.Add("Num Out Write Zero Models", &n.writeZeroModels, kSetTrueFalse);
  t.Add("Num Out Write Undefined Models", &n.writeUndefinedModels, kSetTrueFalse);
  t.Add("Num Out Write Limits", &n.writeLimits, kSetTrueFalse);
  t.Add("Num Out Write Values", &n.writeValues, kSetTrueFalse);
  t.Add("Num Out Write Operating Point", &n.writeOperatingPoint, kSetTrueFalse);
  t.Add("Num Out Font", &n.font, kSetFont);
  t.Add("UserFileName", &k.userFileName, kSetQuotedText, !k.userFileName.empty());
}

// Grids: at least two each way; files before 8.00 with weight 1 take the finer patterns.
void FixGrids(KindPlotSettings& k, std::int32_t version, bool reading) {
  k.plotFlags.xDivisions = std::max(k.plotFlags.xDivisions, 2);
  k.plotFlags.yDivisions = std::max(k.plotFlags.yDivisions, 2);
  if (reading && version < kV8 && k.plotColors.gridWidth == 1)
    k.plotColors.gridPenStyle = OldGridPatternRemap(1, k.plotColors.gridPenStyle);
}

int LowestUsedKind(const CG2DDoc& doc) {
  for (int kind = 0; kind < kLimitsKindCount; ++kind)
    if (doc.limits.kinds[static_cast<std::size_t>(kind)].present) return kind;
  return -1;
}

MessageId SerializeKind(CircuitFile& file, CG2DDoc* doc, int kind) {
  const std::int32_t v = file.fileVersion;
  const std::size_t i = static_cast<std::size_t>(kind);
  if (file.Writing() && v >= kV8 && !doc->limits.kinds[i].present) return file.error;
  if (kind == kLimitsDistortion && v < kV8) return file.Writing() ? file.error : file.SkipToNextSection();
  CircuitKeyTable table(file);
  KeyScratch scratch;
  BuildKindTable(table, *doc, kind, scratch);
  if (file.Writing()) {
    FixGrids(doc->kindSettings[i], v, false);
    WriteSectionHeader(file, AnalysisName(kind));
    table.Write();
  } else {
    std::string key, value;
    while (file.ReadSectionLongLine() == 1) {
      file.SplitLine(key, value);
      table.Read(key, value);
    }
    scratch.Out(doc->kindSettings[i], doc->numericOutput[i]);
    doc->limits.kinds[i].present = true;
    file.analysisSectionsRead |= 1u << kind;
    FixGrids(doc->kindSettings[i], v, true);
  }
  file.currentPlotDocument = doc;
  file.currentToolOwner = &doc->toolBar;
  file.currentAnalysisKind = kind;
  if (file.Writing() && v >= kV8) {
    if (LowestUsedKind(*doc) == kind) SerializeToolsSection(file);
    WriteKindObjects(file, *doc, kind);
  }
  return file.error;
}

// [Analysis]: the one section of files before 8.00, over the transient kind's settings.
MessageId SerializeCombined(CircuitFile& file, CG2DDoc* doc) {
  const std::int32_t v = file.fileVersion;
  if (file.Writing() && v >= kV8) return file.error;
  KindPlotSettings& k = doc->kindSettings[0];
  NumericOutputSettings& n = doc->numericOutput[0];
  CircuitKeyTable t(file);
  KeyScratch s;
  s.In(k, n);
  if (v >= kV6) {
    t.Add("Window Placement in Probe", &k.probePlacement, kSetPlacement);
    t.Add("Num Out Header Left", &n.headerLeft, kSetText);
    t.Add("Num Out Header Center", &n.headerCenter, kSetText);
    t.Add("Num Out Header Right", &n.headerRight, kSetText);
    t.Add("Num Out Delimiter", &s.delimiter, kSetByte);
    t.Add("NumOut", &n.font, kSetFont);
    AddWindowKeys(t, k, true);
    AddTitleKeys(t, k, s, nullptr);
    AddGridKeys(t, k, s, true, true);
    AddCursorColorKeys(t, k);
  }
  t.Add("AnimateWait", &k.animateWait, kSetInt);
  t.Add("AnimateWaitTime", &k.animateWaitTime, kSetInt);
  t.Add("ThumbNail", &k.thumbnail, kSetRect, v >= kV7 && !(k.thumbnail == RectValue{}));
  static const char* const kSave[3] = {"T.Save_For_Future", "A.Save_For_Future", "D.Save_For_Future"};
  static const char* const kDisplay[3] = {"T.Reduce_Display", "A.Reduce_Display", "D.Reduce_Display"};
  static const char* const kReduce[3] = {"T.Reduce_Save", "A.Reduce_Save", "D.Reduce_Save"};
  static const char* const kPreview[3] = {"T.PrintPreview", "A.PrintPreview", "D.PrintPreview"};
  RangeTarget previews[3];
  for (int kind = 0; kind < 3; ++kind) t.Add(kSave[kind], &doc->kindSettings[static_cast<std::size_t>(kind)].saveForFuture, kSetYesNo);
  for (int kind = 0; kind < 3; ++kind) {
    t.Add(kDisplay[kind], &doc->displayEvery[static_cast<std::size_t>(kind)], kSetInt);
    t.Add(kReduce[kind], &doc->saveEvery[static_cast<std::size_t>(kind)], kSetInt);
  }
  for (int kind = 0; kind < 3; ++kind) {
    KindPlotSettings& each = doc->kindSettings[static_cast<std::size_t>(kind)];
    previews[kind] = {&each.printPreview, each.printPreviewRect};
    t.Add(kPreview[kind], &previews[kind], kSetRange);
  }
  if (file.Writing()) {
    WriteSectionHeader(file, "Analysis");
    t.Write();
    file.currentToolOwner = &doc->toolBar;
    SerializeToolsSection(file);
    file.currentPlotDocument = doc;
    for (int kind = 0; kind < 3; ++kind) WriteKindObjects(file, *doc, kind);
    return file.error;
  }
  for (int kind = 0; kind < 3; ++kind) doc->limits.kinds[static_cast<std::size_t>(kind)].present = true;
  file.currentPlotDocument = doc;
  file.currentToolOwner = &doc->toolBar;
  file.currentAnalysisKind = 0;
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    t.Read(key, value);
  }
  s.Out(k, n);
  // The other kinds take the transient window's title, colours and scale flags, unless
  // the file gave them their own section (its settings are not overwritten).
  for (int kind = 1; kind < kLimitsKindCount; ++kind) {
    if (file.analysisSectionsRead & (1u << kind)) continue;
    KindPlotSettings& other = doc->kindSettings[static_cast<std::size_t>(kind)];
    other.titleTemplate = k.titleTemplate;
    other.autoTitle = k.autoTitle;
    other.plotFlags.sameYScales = k.plotFlags.sameYScales;
    other.plotColors = k.plotColors;
    other.windowBackground = k.windowBackground;
    other.selectColor = k.selectColor;
    other.selectBoxColor = k.selectBoxColor;
    other.textFont = k.textFont;
    other.cursorColorPrimary = k.cursorColorPrimary;
    other.cursorColorSecondary = k.cursorColorSecondary;
    other.dataPointFont = k.dataPointFont;
    other.dataPointBackground = k.dataPointBackground;
  }
  for (KindPlotSettings& each : doc->kindSettings) FixGrids(each, v, true);
  return file.error;
}

// [Printer]: the printer tiling flags of files before 8.00.
MessageId SerializePrinter(CircuitFile& file, CG2DDoc* doc) {
  const std::int32_t v = file.fileVersion;
  if (file.Writing() && v >= kV8) return file.error;
  std::string keys[8];
  CircuitKeyTable t(file);
  const int kinds = file.Writing() || v < kV8 ? 3 : 4;
  for (int kind = 0; kind < kinds; ++kind) {
    KindPlotSettings& k = doc->kindSettings[static_cast<std::size_t>(kind)];
    keys[2 * kind] = std::string(kKindPrefixes[kind]) + ".AutoTile";
    keys[2 * kind + 1] = std::string(kKindPrefixes[kind]) + ".BlackBorder";
    t.Add(keys[2 * kind].c_str(), &k.printerAutoTile, kSetYesNo);
    t.Add(keys[2 * kind + 1].c_str(), &k.printerBlackBorder, kSetYesNo);
  }
  if (file.Writing()) {
    WriteSectionHeader(file, "Printer");
    return t.Write();
  }
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    t.Read(key, value);
  }
  return file.error;
}

// [DSP]: the FFT ranges of files before 8.00.
MessageId SerializeDsp(CircuitFile& file, CG2DDoc* doc) {
  const std::int32_t v = file.fileVersion;
  if (file.Writing()) {
    if (v >= kV8) return file.error;
    WriteSectionHeader(file, "DSP");
    for (int kind = 0; kind < 2; ++kind) {
      const FftParameters& f = doc->kindSettings[static_cast<std::size_t>(kind)].fft;
      const std::string prefix = kKindPrefixes[kind];
      WriteKeyValue(file, prefix + ".Status", "On");
      if (!f.rangeEnd.empty()) WriteKeyValue(file, prefix + ".Max", f.rangeEnd);
      if (!f.rangeStart.empty()) WriteKeyValue(file, prefix + ".Min", f.rangeStart);
      if (!f.pointsText.empty()) WriteKeyValue(file, prefix + ".NPts", f.pointsText);
    }
    return file.error;
  }
  bool on[4] = {false, false, false, false};
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    const std::size_t dot = key.find('.');
    if (dot == std::string::npos) continue;
    const std::string prefix = key.substr(0, dot), field = key.substr(dot + 1);
    int kind = -1;
    if (prefix == "T") kind = 0;
    else if (prefix == "A") kind = 1;
    else if (prefix == "DIST" && v >= kV8) kind = 3;  // "D" is never read
    if (kind < 0) continue;
    FftParameters& f = doc->kindSettings[static_cast<std::size_t>(kind)].fft;
    if (field == "STATUS") on[kind] = IsOnText(value);
    else if (!on[kind]) continue;
    else if (field == "MAX") f.rangeEnd = value;
    else if (field == "MIN") f.rangeStart = value;
    else if (field == "NPTS") f.pointsText = value;
  }
  return file.error;
}

// [TF]: the circuit's transfer function outputs, input source and result text place
// (written from 6.00 once a transfer function was used; reading marks it used).
MessageId SerializeTf(CircuitFile& file, CG2DDoc*) {
  TransferFunctionBlock& tf = file.document->transferFunction;
  if (file.Writing()) {
    if (!tf.used || file.fileVersion < kV6) return file.error;
    WriteSectionHeader(file, "TF");
    for (int i = 0; i < tf.outputs.count; ++i)
      if (!tf.outputs.texts[static_cast<std::size_t>(i)].empty())
        WriteKeyValue(file, "Output", tf.outputs.texts[static_cast<std::size_t>(i)]);
    WriteKeyValue(file, "Input Source", tf.inputSource);
    WriteKeyBool(file, "Place Text", tf.placeText != 0);
    if (tf.textGridX != -1 || tf.textGridY != -1) file.Printf("TextGrid=%d,%d\n", tf.textGridX, tf.textGridY);
    return file.error;
  }
  tf.used = 1;
  HistoryList& outputs = tf.Outputs();
  int next = 0;
  return ForEachKeyLine(file, [&](const std::string& key, const std::string& value) {
    if (key == "OUTPUT") {
      if (next < outputs.count) outputs.texts[static_cast<std::size_t>(next++)] = value;
    } else if (key == "INPUT SOURCE") {
      tf.inputSource = value;
    } else if (key == "PLACE TEXT") {
      tf.placeText = IsTrueText(value) ? 1 : 0;
    } else if (key == "TEXTGRID") {
      std::string_view cursor = value;
      tf.textGridX = std::atoi(std::string(NextCommaField(cursor)).c_str());
      tf.textGridY = std::atoi(std::string(NextCommaField(cursor)).c_str());
    }
  });
}

// [SENS]: the sensitivity outputs, Multiple and the parameter kind (written from 6.00
// once the settings were used; reading marks them used). Outputs fill the free slots in
// order; more than ten are ignored.
MessageId SerializeSens(CircuitFile& file, CG2DDoc*) {
  SensitivityBlock& sens = file.document->sensitivity;
  if (file.Writing()) {
    if (!sens.present || file.fileVersion < kV6) return file.error;
    WriteSectionHeader(file, "SENS");
    for (const std::string& output : sens.outputs)
      if (!output.empty()) WriteKeyValue(file, "Output", output);
    WriteKeyBool(file, "Multiple", sens.multiple);
    WriteKeyValue(file, "Parameter Type", SteppingKindName(sens.parameterType));
    return file.error;
  }
  sens.present = 1;
  return ForEachKeyLine(file, [&sens](const std::string& key, const std::string& value) {
    if (key == "OUTPUT") {
      for (std::string& slot : sens.outputs)
        if (slot.empty()) {
          slot = value;
          break;
        }
    } else if (key == "MULTIPLE") {
      sens.multiple = IsTrueText(value);
    } else if (key == "PARAMETER TYPE") {
      if (const unsigned kind = SteppingKindFromName(value); kind == 0x04 || kind == 0x08 || kind == 0x20)
        sens.parameterType = kind;
    }
  });
}

// The section with the document, both directions by one routine.
template <class F>
MessageId Both(CircuitFile& file, F f) {
  return SerializeAnalysisSide(file, [&](CircuitFile& c, CG2DDoc& d) { return f(c, &d); },
                               [&](CircuitFile& c, CG2DDoc& d) { return f(c, &d); });
}

}  // namespace

MessageId SerializeTransientSection(CircuitFile& file) {
  return Both(file, [](CircuitFile& f, CG2DDoc* d) { return SerializeKind(f, d, kLimitsTransient); });
}
MessageId SerializeAcSection(CircuitFile& file) {
  return Both(file, [](CircuitFile& f, CG2DDoc* d) { return SerializeKind(f, d, kLimitsAc); });
}
MessageId SerializeDcSection(CircuitFile& file) {
  return Both(file, [](CircuitFile& f, CG2DDoc* d) { return SerializeKind(f, d, kLimitsDc); });
}
MessageId SerializeDistortionSection(CircuitFile& file) {
  return Both(file, [](CircuitFile& f, CG2DDoc* d) { return SerializeKind(f, d, kLimitsDistortion); });
}
MessageId SerializeAnalysisSection(CircuitFile& file) { return Both(file, SerializeCombined); }
MessageId SerializePrinterSection(CircuitFile& file) { return Both(file, SerializePrinter); }
MessageId SerializeDspSection(CircuitFile& file) { return Both(file, SerializeDsp); }
MessageId SerializeTfSection(CircuitFile& file) { return Both(file, SerializeTf); }
MessageId SerializeSensSection(CircuitFile& file) { return Both(file, SerializeSens); }

void InstallAnalysisWindowSections() {
  SetCircuitSectionHandler("Transient", SerializeTransientSection);
  SetCircuitSectionHandler("AC", SerializeAcSection);
  SetCircuitSectionHandler("DC", SerializeDcSection);
  SetCircuitSectionHandler("Distortion", SerializeDistortionSection);
  SetCircuitSectionHandler("Analysis", SerializeAnalysisSection);
  SetCircuitSectionHandler("Printer", SerializePrinterSection);
  SetCircuitSectionHandler("DSP", SerializeDspSection);
  SetCircuitSectionHandler("TF", SerializeTfSection);
  SetCircuitSectionHandler("SENS", SerializeSensSection);
  InstallPlotObjectSections();
}

}  // namespace qv
