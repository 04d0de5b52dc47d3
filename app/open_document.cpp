#include "app/open_document.h"

#include <filesystem>
#include <fstream>

#include "core/document_types.h"
#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "circuit/load_circuit.h"
#include "core/document_list.h"
#include "core/text_utils.h"
#include "core/last_error.h"
#include "core/report_message.h"

namespace qv {
namespace {

constexpr MessageId kMsgLibraryWindowMissing = 10176;
int g_openNesting = 0;

CCTDoc* OpenSpiceText(const std::string& path) {
  auto* document = new CTxtDoc;
  g_documentList.Add(document);
  if (MessageId r = LoadSpiceTextFile(*document, path)) {
    SetLastErrorText(path);
    ReportMessage("E", r, path.c_str());
    CloseCircuitDocument(document);
    return nullptr;
  }
  return document;
}

// Whether the file begins as the program's circuit files do: a "[Main]" section, the
// version line of an older layout, or the mark of a protected file. A SPICE netlist is
// often named .cir as well; one that begins otherwise (with its title) is SPICE text.
bool LooksLikeCircuitFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;  // the circuit reader reports the failure
  std::string line;
  std::getline(in, line);
  if (line.size() >= 4 && line.compare(0, 3, "CRP") == 0 && line[3] == '\0') return true;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  if (EqualNoCase(line, "[Main]")) return true;
  return !line.empty() && line.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace


CCTDoc* OpenDocumentByType(const std::string& path, int type) {
  ++g_openNesting;
  CCTDoc* document = nullptr;
  if (type == kDocumentCircuit && !LooksLikeCircuitFile(path)) type = kDocumentSpiceText;
  if (type == kDocumentCircuit) {
    MessageId error = kMsgOk;
    document = OpenCircuitFile(path, 0, error);
    if (!document && !IsSilentMessage(error)) ReportMessage("E", error, path.c_str());
  } else if (type == kDocumentSpiceText) {
    document = OpenSpiceText(path);
  } else if (type == kDocumentBinaryLibrary) {
    ReportMessage("E", kMsgLibraryWindowMissing, path.c_str());
  } else if (type == kDocumentUnknown) {
    SetLastErrorText(path);
    ReportMessage("E", kMsgFileNotFound, path.c_str());
  }
  --g_openNesting;
  return document;
}

void CloseCircuitDocument(CCTDoc* document) {
  if (document) document->OnCloseDocument();
}

std::string ResolveUserFileName(const std::string& name, const std::string& baseFolder, int& type) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path given(name);
  if (given.is_relative() && !baseFolder.empty()) {
    const fs::path local = fs::path(baseFolder) / given;
    if (fs::exists(local, ec)) {
      const std::string path = fs::absolute(local, ec).lexically_normal().string();
      type = DocumentTypeOfPath(path);
      if (type == kDocumentUnknown) type = kDocumentSpiceText;  // any other file is SPICE text
      return path;
    }
  }
  std::string path = name;
  type = GetFileDocumentType(path, kTypeForOpen, -1);
  return path;
}

}  // namespace qv
