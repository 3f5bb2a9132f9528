// The HEADER section of a DXF file: the header variables the drawing and the
// conversion keep, and what the reader needs of it (the text encoding).
#pragma once

class DrawingDatabase;
class DxfReader;

// Reads the HEADER section the reader stands in, up to and with its ENDSEC:
// $INSUNITS (group 70) into the drawing; $LTSCALE (finite and above 0,
// otherwise 1) into the reader; and the drawing's text decoder: UTF-8 from
// $ACADVER AC1021 (2007) on, else the page $DWGCODEPAGE names (ANSI_1252 and
// unknown names: Windows-1252, well-formed UTF-8 texts taken as UTF-8).
void ReadHeader(DxfReader& reader, DrawingDatabase& drawing);

// The code page for a version and a code page name as the header gives them.
unsigned DxfTextCodePage(const char* version, const char* codePageName);
