// The OBJECTS section: the element colours of the MLINESTYLE objects, and
// their use by the multilines read before them.
#pragma once

class DrawingDatabase;
class DxfReader;

// Reads the MLINESTYLE objects of the section into reader.mlineStyles and
// leaves the reader after the section's ENDSEC (or at the end of the file).
void ReadDxfObjects(DxfReader& reader);

// Gives each multiline of reader.styledMLines the colours of its style's
// elements: found by handle, else by name, else "STANDARD"; a multiline
// whose style is not found keeps its own colour for every element.
void ApplyDxfMLineStyles(const DxfReader& reader, const DrawingDatabase& drawing);
