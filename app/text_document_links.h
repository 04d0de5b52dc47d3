#pragma once
// How the file layer and the message reporter reach the open circuit documents: the text
// of a document's page, the open document that holds a file (so an include file open in a
// window is read from its text, not the disk copy), the check that a file name is not
// held by another window, reloading a SPICE text document whose file was written anew,
// and the part an error message names as the compile's error location.
namespace qv {

// Installs the links (the engine's start-up does).
void InstallTextDocumentLinks();

}  // namespace qv
