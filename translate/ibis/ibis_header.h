#pragma once
// The File Header group: [IBIS Ver], [File Name], [File Rev], [Date], [Source], [Notes],
// [Disclaimer], [Copyright].
#include <string>
#include <string_view>

namespace qv::ibis {

// [IBIS Ver] opens a new File Header.
void HDR_Open();
void HDR_Keyword(int lineClass, int keyword, std::string_view line);
// The group ends unless the next keyword is another header keyword.
void HDR_Close(int next);
void HDR_ClearCurrent();
// The [File Name] of the root's oldest header (the file's own); empty when none.
std::string HDR_GetFileName();

}  // namespace qv::ibis
