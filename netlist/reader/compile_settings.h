#pragma once
// The program's settings a compile reads: preferences of the main window and facts of the
// program's state. The preferences are pointers to the preference values themselves,
// bound by the program's start-up, so a message's check box that switches a warning off
// changes the preference the settings file keeps, and a preference read from the settings
// file is what the next compile sees. Unbound (a compile without the program), they point
// at the compiler's own defaults: the DC path check and the strict connection rules off,
// every warning on, parentheses added to defines.
//
// Every field is a row of the program's inventory of compile settings
// (app/hook_inventory.cpp), which a test checks after the program's start-up.
namespace qv {

struct CompileSettings {
  // Preferences, named by their key in the settings file.
  int* checkDcPathToGround;     // "Check DC Path To Ground": the compile runs the DC path check
  int* addDcPathToGround;       // "Add DC Path To Ground": a floating node gets a resistor to ground
  int* addDcPathWarning;        // "Add DC Path To Ground Warning": warn about the resistors added
  int* floatingNodesCheck;      // "Floating Nodes Check": the strict node connection rules
  int* addParenthesesToDefine;  // "Add Parentheses To Define": a define's value is enclosed
  int* acSignalWarning;         // "AC Signal Warning": warning 11891 of an AC compile
  int* partNodeSameWarning;     // "Part Node The Same Warning": warning 10866
  // The program's state. Unset: no batch run, no demo.
  bool (*batchRunActive)();     // a batch run: no warnings, no renumbering on reset
  bool (*demoPlaying)();        // the demo player runs: no warnings
  // Set by Dynamic DC and AC once the schematic is re-run after an edit, until the mode
  // ends: floating nodes get their resistors without a message.
  bool dynamicRerun;
};
CompileSettings& ProgramCompileSettings();

// The state hooks' answers (false while unset).
bool BatchListRunning();
bool DemoPlayerRunning();

// Whether the compile under way is for an AC analysis: the program's analysis kind, which
// the run entry sets before it compiles.
bool CompilingForAcAnalysis();

}  // namespace qv
