#pragma once
// Package models ([Define Package Model] ... [End Package Model]) in .pkg and .ibs files:
// their keywords, the [Pin Numbers] list in its simple and its sectioned form, the checks
// when the group ends and after the file, and the look-ups by name.
#include <string>
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

struct PackageState {
  PKGMDL* current = nullptr;
  int keyword = 0;
  int previous = 0;
  int matrixKeyword = 0;  // 0 or one of the three matrix keywords
  int pinNumbersGiven = 0, modelDataGiven = 0, endModelDataGiven = 0, endPackageModelGiven = 0;
  int sectionsMode = 0;
  // The sectioned reader: the pin being read, where the next section goes, open forks.
  int currentPin = -1;
  SectionNode* insertion = nullptr;
  std::vector<SectionNode*> forks;
  // PKGMDL_NextPinName's position.
  std::size_t iterator = 0;
};

void PKGMDL_Init();
void PKGMDL_Dispatch(int lineClass, int keyword, std::string_view line);
void PKGMDL_Close(int next);
int PKGMDL_FindExternal(const std::string& name);
int PKGMDL_FindPinIndex(std::string_view pin, unsigned& index);
int PKGMDL_NextPinName(PKGMDL* packages, std::string_view package, int first, std::string& name);
void PKGMDL_CheckDuplicates(PKGMDL* packages);
void PKGMDL_ClearCurrent();

}  // namespace qv::ibis
