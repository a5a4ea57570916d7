#pragma once
#include <string>

#include "ol/core/Png.h"

namespace ol {

// Colours from one PNG and alpha from the grey level of another; false, with
// one log line, when either cannot be read or their sizes differ.
bool LoadImagePair(const std::string& file, const std::string& alphaFile, Image& out);
// One PNG with its own alpha.
bool LoadImageFile(const std::string& file, Image& out);

}  // namespace ol
