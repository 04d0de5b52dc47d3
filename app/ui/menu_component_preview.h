#pragma once
// The shape preview of the Component menu: while the mouse is over a component's menu item
// (or a last used component), the component is drawn in a small popup at the bottom-left
// of the main window, above its status bar; any other item or closing the menu hides it.
class QMainWindow;
class QMenu;

namespace qv {

struct ComponentDefinition;

// The property of a Component menu item that holds its component (item data holds command ids).
inline constexpr const char* kMenuComponentProperty = "component";
// The component group a Component menu sub-menu shows (a ComponentGroup pointer).
inline constexpr const char* kMenuGroupProperty = "componentGroup";

// Shows the component in the popup (made when needed); null closes the popup.
void SetMenuPreviewComponent(QMainWindow* frame, const ComponentDefinition* component);
void HideMenuPreview();

// Previews the component of each item the mouse moves over in the menu.
void PreviewComponentsOfMenu(QMenu* menu, QMainWindow* frame);

}  // namespace qv
