// Conversion of SPLINE, INSERT, HATCH, DIMENSION and VIEWPORT records.
// Not converted yet: nothing is created.
#include "dxf/DxfConvert.h"

EntityPtr ConvertDxfSpline(const DxfEntityRecord&, const mmObject&, const DxfDestination&) { return nullptr; }
EntityPtr ConvertDxfInsert(const DxfEntityRecord&, const mmObject&, const DxfDestination&) { return nullptr; }
EntityPtr ConvertDxfHatch(const DxfEntityRecord&, const mmObject&, const DxfDestination&) { return nullptr; }
EntityPtr ConvertDxfDimension(const DxfEntityRecord&, const mmObject&, const DxfDestination&) { return nullptr; }
EntityPtr ConvertDxfViewport(const DxfEntityRecord&, const mmObject&, const DxfDestination&) { return nullptr; }
