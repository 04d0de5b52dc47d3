#pragma once
// Electrical board descriptions (.ebd): the board group's keywords, its pin list, its
// electrical paths and its reference designator map; the checks when a board ends and,
// after the file, the checks of the files the map refers to.
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

void EBDMDL_Init();
void EBDMDL_Dispatch(int lineClass, int keyword, std::string_view line);
void EBDMDL_Close(int previous, int next);
// noRecursion: the files the boards refer to are not read (set for those nested reads).
void EBDMDL_CheckBoards(EBDMDL* boards, int noRecursion);
void EBDMDL_ClearCurrent();

}  // namespace qv::ibis
