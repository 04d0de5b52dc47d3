#pragma once
// What a new view's frame holds. The application sets it for the kinds whose view sits in
// a box with the window's own tool bar; unset, or null from it, puts the view itself in
// the frame.
#include <functional>

class QWidget;

namespace qv {

class CMDIView;

std::function<QWidget*(CMDIView& view)>& FrameClientMaker();

}  // namespace qv
