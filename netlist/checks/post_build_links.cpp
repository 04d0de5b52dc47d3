// Links between devices that only the whole circuit can make: the inductor that controls
// a current-controlled switch, the source that controls a W switch, and the chains of
// lossy lines that share a model.
#include <string>

#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "core/report_message.h"
#include "devices/passive_records.h"
#include "netlist/reader/compile_document.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/expansion/part_name_check.h"
#include "netlist/checks/post_build.h"
#include "netlist/expansion/expand_report.h"

namespace qv {
namespace {

constexpr int kAttrRef = 27;
// Electrical types a W switch may name as its controlling source.
constexpr int kTypePulseSource = 13;
constexpr int kTypeSineSource = 17;
constexpr int kTypeVoltageSource = 30;

Inductor* FindInductorAcross(int node1, int node2) {
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor))
    if ((l->p == node1 && l->m == node2) || (l->p == node2 && l->m == node1)) return l;
  return nullptr;
}

bool IsControllingSourceType(int type) {
  return type == kTypeVoltageSource || type == kTypePulseSource || type == kTypeSineSource;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The REF attribute of a W part, expanded in its scope; err receives an expansion failure.
std::string ExpandedReference(CompileDocument& document, const CircuitElement& part, MessageId& err) {
  if (document.expansion)
    return Trimmed(ExpandPartAttributeText(document.expansion->expander, &part, kAttrRef, err));
  return Trimmed(GetAttributeValue(&part, AttributeKeyRef(kAttrRef)));
}

MessageId ReportWithPart(CompileDocument& document, const CircuitElement* part, MessageId id,
                         const char* text = nullptr) {
  if (text)
    ReportMessage("NE", part, id, text);
  else
    ReportMessage("NE", part, id);
  SetErrorSourcePart(document, part);
  return kMsgAlreadyReported;
}

}  // namespace

MessageId LinkCurrentSwitchInductors(CompileDocument& document) {
  const auto control = PostBuildKinds().switchControl;
  if (!control) return kMsgOk;
  MessageId result = kMsgOk;
  for (DeviceInstance* device : Devices(DeviceKind::Switch)) {
    const PostBuildKindHooks::SwitchControl c = control(*device);
    if (c.mode != kSwitchCurrentControl || !c.inductor) continue;
    if (Inductor* inductor = FindInductorAcross(c.node1, c.node2))
      *c.inductor = inductor;
    else
      result = ReportWithPart(document, device->part, kMsgNoSwitchInductor);  // and go on
  }
  return result;
}

MessageId ResolveCurrentSwitchSources(CompileDocument& document) {
  const auto sourceOf = PostBuildKinds().currentSwitchSource;
  if (!sourceOf) return kMsgOk;
  for (DeviceInstance* device : Devices(DeviceKind::CurrentSwitch)) {
    DeviceInstance** source = sourceOf(*device);
    if (!source || *source) continue;
    const CircuitElement* part = device->part;
    MessageId err = kMsgOk;
    const std::string name = part ? ExpandedReference(document, *part, err) : std::string();
    if (err != kMsgOk) {
      if (err != kMsgAlreadyReported) ReportMessage("NE", part, err);
      SetErrorSourcePart(document, part);
      return kMsgAlreadyReported;
    }
    if (name.empty()) return ReportWithPart(document, part, kMsgMissingWSource);
    const int scope = document.expansion ? document.expansion->ScopeOfPart(part) : 1;
    const CircuitElement* found = FindPartByName(name, scope);
    if (!found || !IsControllingSourceType(found->ElectricalType()) || !found->device)
      return ReportWithPart(document, part, kMsgCantFindSource, name.c_str());
    *source = static_cast<DeviceInstance*>(found->device);
  }
  return kMsgOk;
}

void GroupLossyLinesByModel() {
  const PostBuildKindHooks& hooks = PostBuildKinds();
  if (!hooks.nextLossyLine || !hooks.firstLossyLine || !hooks.isLosslessModel) return;
  for (DeviceInstance* line : Devices(DeviceKind::LossyLine)) {
    *hooks.nextLossyLine(*line) = nullptr;
    if (line->model) *hooks.firstLossyLine(*line->model) = nullptr;
  }
  // The first line of each lossy model starts its chain; the lines after it that use the
  // same model follow in list order.
  for (DeviceInstance* line : Devices(DeviceKind::LossyLine)) {
    ModelInstance* model = line->model;
    if (!model || hooks.isLosslessModel(*model) || *hooks.firstLossyLine(*model)) continue;
    *hooks.firstLossyLine(*model) = line;
    DeviceInstance* tail = line;
    for (DeviceInstance* other = line->next; other; other = other->next) {
      if (other->model != model) continue;
      *hooks.nextLossyLine(*tail) = other;
      tail = other;
    }
  }
}

}  // namespace qv
