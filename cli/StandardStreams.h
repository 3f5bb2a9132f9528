// Standard output for an image: the command keeps the real standard output
// for the image bytes and sends whatever else is printed there (the DWG
// reader's notes) to standard error instead.
#pragma once

#include <cstdio>

// The stream the image goes to, or nullptr when it cannot be set up.
std::FILE* TakeStandardOutputForImages();
