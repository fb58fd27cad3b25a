/*
 * Builds SVG text as strings. ElementWriter visits each entity and emits one element, with
 * attributes from PenAttrs, BrushAttrs and HexColor and numbers written through Num. The font name
 * and the label pass through XmlEscape, which uses Utf8SequenceLength to copy valid multibyte
 * sequences whole. PageToSvg wraps the elements in the XML declaration and an svg root, and
 * WriteSvgFile splits that text into lines for WriteLines.
 */
#include "vecdoc_svg.h"

#include <cstdint>

#include "numtext.h"
#include "textfiles.h"

namespace suite {

namespace {

// Ten significant digits keep a thousandth of a pixel on any sensible page.
std::string Num(double x) { return FormatGeneral(x, 10); }

std::string HexColor(const TFPColor& c) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  for (uint16_t channel : {c.red, c.green, c.blue}) {
    // Dividing by 257 maps the 16-bit range onto 0..255: 0xFFFF gives 255, written ff, and
    // kChannelHalf (127 * 257) gives 127, written 7f. Alpha is handled separately by Opacity.
    const unsigned byte = channel / 257u;
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15u];
  }
  return out;
}

std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + value + "\"";
}

std::string Opacity(const char* name, const TFPColor& c) {
  // Full alpha is SVG's default and is left out; any other alpha is scaled to 0..1, so alpha 0
  // gives opacity 0.
  if (c.alpha == 0xFFFF) return {};
  return Attr(name, Num(c.alpha / 65535.0));
}

std::string PenAttrs(const Pen& pen) {
  if (pen.style == StrokeStyle::Clear) return Attr("stroke", "none");
  std::string out = Attr("stroke", HexColor(pen.color)) + Opacity("stroke-opacity", pen.color) +
                    Attr("stroke-width", Num(pen.width));
  if (HasRoundEnds(pen.style)) {
    out += Attr("stroke-linecap", "round") + Attr("stroke-linejoin", "round");
  } else {
    std::string dashes;
    // SVG dash lengths are absolute, so the table in pen widths is scaled by the width: a Dash pen
    // of width 2 gives 8,4.
    for (double on_off : DashPattern(pen.style)) {
      if (!dashes.empty()) dashes += ",";
      dashes += Num(on_off * pen.width);
    }
    out += Attr("stroke-dasharray", dashes);
  }
  return out;
}

std::string BrushAttrs(const Brush& brush) {
  if (brush.style == FillStyle::Clear) return Attr("fill", "none");
  return Attr("fill", HexColor(brush.color)) + Opacity("fill-opacity", brush.color);
}

struct ElementWriter {
  std::string operator()(const PathEntity& path) const {
    std::string d;
    // The first point opens with M and the rest follow with L. An empty path yields an empty d and
    // no Z.
    for (size_t i = 0; i < path.points.size(); ++i) {
      d += i == 0 ? "M " : " L ";
      d += Num(path.points[i].x) + " " + Num(path.points[i].y);
    }
    if (path.closed && !path.points.empty()) d += " Z";
    return "<path" + Attr("d", d) + PenAttrs(path.pen) + BrushAttrs(path.brush) + "/>";
  }

  std::string operator()(const CircleEntity& circle) const {
    return "<circle" + Attr("cx", Num(circle.center.x)) + Attr("cy", Num(circle.center.y)) +
           Attr("r", Num(circle.radius)) + PenAttrs(circle.pen) + BrushAttrs(circle.brush) + "/>";
  }

  std::string operator()(const TextEntity& text) const {
    double y = text.anchor.y;
    // SVG places text by its baseline, so Central moves it down by half an estimated cap height:
    // 3.6 units for a 10-unit font.
    if (text.valign == TextVAlign::Central) y += 0.5 * kCapHeightEm * text.font.size;
    std::string out =
        "<text" + Attr("x", Num(text.anchor.x)) + Attr("y", Num(y)) +
        Attr("font-family", XmlEscape(text.font.name)) + Attr("font-size", Num(text.font.size)) +
        Attr("fill", HexColor(text.font.color)) + Opacity("fill-opacity", text.font.color);
    if (text.halign == TextHAlign::Middle) out += Attr("text-anchor", "middle");
    return out + ">" + XmlEscape(text.text) + "</text>";
  }
};

// Length of the UTF-8 sequence starting at text[i], 0 when it is not one
// (overlong forms, surrogates and values beyond U+10FFFF included).
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  size_t n = 0;
  uint32_t cp = 0;
  if (b0 < 0x80) return 1;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2;
    cp = b0 & 0x1Fu;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3;
    cp = b0 & 0x0Fu;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4;
    cp = b0 & 0x07u;
  } else {
    return 0;
  }
  // A lead byte whose sequence would run past the end of the text is rejected instead of being
  // read beyond it.
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  }
  static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // The minimum for each length rejects overlong forms: C0 80 decodes to 0, which is below the
  // 0x80 a two-byte sequence must reach.
  if (cp < kSmallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  // U+FFFE and U+FFFF are not XML characters either.
  if (cp == 0xFFFE || cp == 0xFFFF) return 0;
  return n;
}

}  // namespace

std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const size_t n = Utf8SequenceLength(text, i);
    if (n == 0) {
      // Each invalid byte becomes one U+FFFD and the scan resumes at the next byte, so a stray
      // continuation byte replaces only itself.
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    // Only a length of 1 reaches the switch below, so c is ASCII there.
    if (n > 1) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    ++i;
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Tab, LF and CR are the only controls below 0x20 that XML allows; the other controls are
        // dropped.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
    }
  }
  return out;
}

std::string PageToSvg(const VectorPage& page) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string w = Num(page.Width());
  const std::string h = Num(page.Height());
  // Width and height double as the viewBox, so one user unit is one page unit at the page's
  // natural size.
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"" + Attr("width", w) +
         Attr("height", h) + Attr("viewBox", "0 0 " + w + " " + h) + ">\n";
  const ElementWriter element;
  for (const PageEntity& entity : page.Entities()) {
    out += "  ";
    out += std::visit(element, entity);
    out += "\n";
  }
  out += "</svg>\n";
  return out;
}

void WriteSvgFile(const VectorPage& page, const std::string& path) {
  WriteLines(path, SplitLines(PageToSvg(page)));
}

}  // namespace suite
