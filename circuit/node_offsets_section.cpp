/*
 * Saves and restores the offsets of node labels as "Offset" lines of six integers. Reading only
 * appends provisional entries to the label table; the next BuildNodeLabels moves their offsets to
 * the labels that match.
 */
#include "circuit/node_offsets_section.h"

#include <cstdio>
#include <new>

#include "core/key_writers.h"

namespace qv {
namespace {

bool HasOffset(const NodeLabelEntry& e) { return e.offsetX != 0 || e.offsetY != 0; }

}  // namespace

MessageId SerializeNodeOffsetsSection(SectionFile& file, CircuitModel& document) {
  auto& labels = document.nodeLabels;
  if (file.mode == kFileWriting) {
    // Every entry is looked at, interface entries past the node count included, so that
    // no offset is lost.
    bool any = false;
    for (std::size_t i = 1; i < labels.size(); ++i) any = any || HasOffset(labels[i]);
    if (!any) return kMsgOk;
    WriteSectionHeader(file, "Node Offsets");
    for (std::size_t i = 1; i < labels.size(); ++i) {
      const NodeLabelEntry& e = labels[i];
      if (!HasOffset(e)) continue;
      char text[80];
      // Six 32-bit numbers of up to 11 characters, five commas and the end mark take at most 72
      // characters, so 80 suffice.
      std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d", e.node, e.page, e.x, e.y, e.offsetX,
                    e.offsetY);
      WriteKeyValue(file, "Offset", text);
    }
    return file.error;
  }
  try {
    // New entries go behind those already counted, starting at 1 because entry 0 is not used.
    int next = labels.empty() ? 1 : document.nodeLabelCount + 1;
    std::string key, value;
    while (file.ReadSectionLongLine() == 1) {
      file.SplitLine(key, value);
      // Depends on SplitLine giving the key in upper case, since it is written as "Offset".
      if (key != "OFFSET") continue;
      if (static_cast<int>(labels.size()) <= next) labels.resize(next + 10);
      NodeLabelEntry& e = labels[next];
      int fields[6] = {};
      int consumed = 0;
      const int count = std::sscanf(value.c_str(), "%d ,%d ,%d ,%d ,%d ,%d%n", &fields[0], &fields[1],
                                    &fields[2], &fields[3], &fields[4], &fields[5], &consumed);
      if (count != 6) continue;  // an incomplete line is overwritten by the next one
      e.node = fields[0];
      e.page = fields[1];
      e.x = fields[2];
      e.y = fields[3];
      e.offsetX = fields[4];
      e.offsetY = fields[5];
      ++next;
    }
    // BuildNodeLabels looks for old offsets only up to this count, so it must cover the entries
    // just read.
    document.nodeLabelCount = next - 1;
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  return file.error;
}

}  // namespace qv
