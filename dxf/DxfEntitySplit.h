// The ENTITIES section of a large text DXF read on several threads. The
// section is cut into parts at record starts (a group 0 naming an entity
// at a line start); each part's records are read, and those of the plain
// kinds converted, on a thread of its own against the drawing as the
// tables left it, which nothing changes meanwhile. The calling thread then
// appends the parts' entities in file order and reads again, in that order,
// every record a part left to it: the kinds whose conversion changes the
// drawing (texts and their faces, new dash patterns, notes), paper space,
// and whatever a part met beyond a plain record (an unknown record, a
// section's end, a byte 0). A part is taken only when the part before it
// ended exactly at its start; otherwise the calling thread reads on from
// where the last part taken ended. So the drawing is always what one thread
// reads.
#pragma once

class DrawingDatabase;
class DxfReader;

// Reads the ENTITIES section the reader stands in into model space, as
// ReadEntities does, on up to reader.threads threads (0: as many as the
// machine has cores). Binary files and sections of a few megabytes are read
// on the calling thread alone.
void ReadDxfEntitySection(DxfReader& reader, DrawingDatabase& drawing);
