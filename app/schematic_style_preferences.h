#pragma once
// New schematics and SPICE texts copy SchematicStyleDefaults(). The settings file keeps
// those defaults in the preferences' display-style entries that name the same elements
// ("Component", "Wire", "Node Number" ...): an entry the user left at its own default
// leaves the schematic default at the drawing's built-in value, any other value is the
// schematic default. The graphic-object defaults (style, font, the two "Apply to
// Analysis Text" flags) are the "Default Object" keys, kept the same way as one group.
// The grid interval of the Properties sheet's "Default" button is the "CIR GridUser"
// preference.
#include "circuit/cir_doc.h"

namespace qv {

// Writes the schematic defaults into the preference entries (after the Default Properties
// sheet's OK).
void StoreSchematicDefaultsInPreferences();
// Takes them back from the preference entries (after every load of the settings).
void TakeSchematicDefaultsFromPreferences();

}  // namespace qv
