#pragma once
// Model instances: the resolved models devices read, made from model-table entries (AKO
// base first, then the statement's parameters) or from the type's defaults alone, shared
// between devices or copied privately, and the value-array helpers around them.
#include <string_view>

#include "core/message_id.h"
#include "netlist/models/model_document.h"
#include "netlist/models/model_statement.h"

namespace qv {

// The instance for a model-table row (type -1, or 8/31 which also take the row's type), or
// a fresh default instance of the type (any other type, or forced). Null after reporting.
ModelInstance* GetModelInstanceEx(ModelDocument& doc, int type, int row, bool textArray, bool forced);
ModelInstance* GetModelInstance(ModelDocument& doc, int type, int row);
ModelInstance* GetPartModelInstance(ModelDocument& doc, const ModelPartRef& part);

// True for the types that have text parameters (their value arrays carry texts).
bool TypeHasTextParameters(int type);

// Sizes the working values and given flags of a free-standing instance and sets its type.
void AllocModelParameters(ModelInstance& instance, int type);

// Copies the first count slots of a value array (texts duplicated for text parameters).
void CopyModelParameters(ModelValues& destination, const ModelValues& source, int count, int type);

// Copies the source's nominal values (named count) or working values (slot count) into the
// destination's working values.
void CopyInstanceValues(ModelInstance& destination, const ModelInstance& source, int type,
                        bool fromNominal);

// Gives every named parameter its table default (digital timing types -1.0 unless defaults
// are wanted); in text mode the defaults are also written into the parameter texts.
void FillModelDefaults(ModelInstance& instance, int type, bool defaultsWanted);

// Binning of BSIM3 and BSIM4 models by the part's W and L.
void ReadBinLimits(ModelDocument& doc, int row);
int FindBinnedModel(ModelDocument& doc, int type, int scope, std::string_view baseName, double w,
                    double l);
int ResolveBinnedModel(ModelDocument& doc, const ModelPartRef& part, double w, double l);

}  // namespace qv
