#pragma once
// The [ShapeDef] and [CompDef] sections of the circuit file: a circuit carries copies of
// the shapes and component definitions its parts use, so it opens where the libraries
// lack them. Reading reuses what the loaded libraries have and adds the rest to the
// import libraries "Import.shp" and "Import.cmp" in the user folder (the program folder
// is read-only); the loader writes them back after the load.
#include <string>
#include <string_view>

#include "circuit/circuit_file.h"
#include "circuit/component_library.h"
#include "circuit/shape_edit.h"
#include "circuit/shape_library.h"

namespace qv {

inline constexpr std::string_view kImportComponentLibraryName = "Import.cmp";
inline constexpr std::string_view kImportShapeLibraryName = "Import.shp";
inline constexpr std::int32_t kImportShapeLibraryVersion = 13;

// Section handlers (registered for the rows "ShapeDef" and "CompDef").
MessageId SerializeShapeDefSection(CircuitFile& file);
MessageId SerializeCompDefSection(CircuitFile& file);
void InstallDefinitionSections();

// The keys of one shape.
MessageId WriteShapeText(KeyedFile& file, const ShapeRecord& shape);

const ShapeRecord* FindOrCreateImportShape(CircuitFile& file, ShapeEditList& list, const std::string& name);
void OpenImportShapeLibrary(CircuitFile& file);
void OpenImportComponentLibrary(CircuitFile& file);
// The library definition the circuit's parts will use for a definition read from the
// file; null when it could be placed nowhere.
const ComponentDefinition* MergeCircuitComponentDefinition(CircuitFile& file, ComponentDefinition& definition);

// The reader's local-definition map: a name the file uses and the definition it stands for.
void AddLocalDefinition(CircuitFile& file, std::string_view name, const ComponentDefinition* definition);

// Library services the import needs.
// The component of that name over all loaded libraries (exact name first, then ignoring
// case); skip and, with passOverShort, components of type 14 "Short" are passed over.
const ComponentDefinition* FindComponentByName(std::string_view name, const ComponentDefinition* skip,
                                               bool passOverShort);
// The library with that path, else a new writable entry with a root group "Component";
// -1 when none can be made.
int AddComponentLibraryEntry(std::string_view path);
// The library file of that name in the user's folder (Macro.cmp, Subckt.cmp): the loaded
// one, else read from its file when it exists, else a new entry; -1 when none can be made.
int UserComponentLibraryEntry(std::string_view fileName);
ComponentGroup* FindOrAddComponentGroup(ComponentLibraryFile& library, std::string_view name);

// After a load: the text listing what was added to the import libraries ("" for nothing).
std::string ImportedDefinitionsText(const CircuitFile& file);
// After a load: writes the import libraries that the load extended; the first failure.
MessageId WriteExtendedImportLibraries(CircuitFile& file);

}  // namespace qv
