#pragma once
// Writes a vector page as an SVG file: one element per entity, in page order,
// page units as SVG user units (y downwards in both).
#include <string>
#include <string_view>

#include "vecdoc.h"

namespace suite {

// The whole SVG text of the page, lines ended by LF.
std::string PageToSvg(const VectorPage& page);
// Writes PageToSvg to `path`; FileError names the file when it cannot be written.
void WriteSvgFile(const VectorPage& page, const std::string& path);

// Text made safe for XML character data and attribute values: the five
// markup characters become entities, control characters that XML forbids are
// dropped and byte sequences that are not UTF-8 become U+FFFD, so that a
// symbol read from any file still gives a well-formed document.
std::string XmlEscape(std::string_view text);

}  // namespace suite
