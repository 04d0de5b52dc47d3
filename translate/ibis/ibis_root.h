#pragma once
// The roots of parsed IBIS files: a list, newest first, whose head is the current root
// that every keyword handler fills. Also the name look-ups over the root's lists that the
// checks after a file use; they index a list once and keep the index until any record is
// created or released (DataGeneration).
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

int IBIS_Create();
IBIS* IBIS_GetCurrent();
void IBIS_Free(IBIS* root);
void IBIS_FreeCurrent();
// Test seam: frees every root a test left (the program frees each root it made).
void IBIS_FreeAll();

void IBIS_AddComponent(IBIS* root, std::unique_ptr<CMPNT> component);
void IBIS_AddModel(IBIS* root, std::unique_ptr<MDL> model);
void IBIS_AddHeader(IBIS* root, std::unique_ptr<HDR> header);
void IBIS_AddPackageModel(IBIS* root, std::unique_ptr<PKGMDL> package);
void IBIS_AddBoard(IBIS* root, std::unique_ptr<EBDMDL> board);
void IBIS_AddModelSelector(IBIS* root, std::unique_ptr<MSEL> selector);
void IBIS_AddSubmodel(IBIS* root, std::unique_ptr<SUBMDL> submodel);

// A number that changes whenever a record is created or released.
unsigned long IbisDataGeneration();
void IbisTouchData();

// The first record of a list (in list order) with the exact name; null when none.
MDL* FindModelNamed(MDL* models, std::string_view name);
MSEL* FindSelectorNamed(MSEL* selectors, std::string_view name);
SUBMDL* FindSubmodelNamed(SUBMDL* submodels, std::string_view name);
PKGMDL* FindPackageModelNamed(PKGMDL* packages, std::string_view name);
PIN* FindPinNamed(PIN* pins, std::string_view name);
PINMPG* FindPinMappingNamed(PINMPG* mappings, std::string_view name);

}  // namespace qv::ibis
