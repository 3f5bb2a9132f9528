// Conversion of TEXT and MTEXT records. Not converted yet: nothing is created.
#include "dxf/DxfConvert.h"

EntityPtr ConvertDxfText(const DxfEntityRecord&, const mmObject&, const DxfDestination&) { return nullptr; }
EntityPtr ConvertDxfMText(const DxfEntityRecord&, const mmObject&, const DxfDestination&) { return nullptr; }
