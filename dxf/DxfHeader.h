// The HEADER section of a DXF file: the header variables the drawing keeps.
#pragma once

class DrawingDatabase;
class DxfReader;

// Reads the HEADER section the reader stands in, up to and with its ENDSEC:
// $INSUNITS (group 70) into the drawing.
void ReadHeader(DxfReader& reader, DrawingDatabase& drawing);
