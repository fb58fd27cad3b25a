#pragma once
// A small vector document: pages of drawing entities (paths, circles, texts)
// in page units, addressed by their index on the page. Building a picture and
// rendering it are kept apart: the molecule drawer only adds entities here,
// and the backends (vecdoc_painter.h for images, vecdoc_svg.h for SVG files)
// only read them, so that tests can check the shapes themselves. Colours are
// the molecule's TFPColor (four 16-bit channels).
//
// Page coordinates: x grows to the right, y downwards, one unit is one pixel
// of an image rendered at scale 1.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "drawstyle.h"

namespace suite {

enum class StrokeStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
enum class FillStyle { Clear, Solid };

struct Pen {
  TFPColor color = kColorBlack;
  StrokeStyle style = StrokeStyle::Solid;
  double width = 1.0;
  bool operator==(const Pen&) const = default;
};

struct Brush {
  TFPColor color = kColorWhite;
  FillStyle style = FillStyle::Clear;
  bool operator==(const Brush&) const = default;
};

// On and off lengths of a dashed pen, in pen widths; empty for a solid or a
// clear pen. Both backends draw dashes from this one table.
std::vector<double> DashPattern(StrokeStyle style);
// Solid lines get round ends and joins, so that bonds meet cleanly at an
// atom; dashed lines keep flat ends, so that their dots stay dots.
inline bool HasRoundEnds(StrokeStyle style) { return style == StrokeStyle::Solid; }

struct PagePoint {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const PagePoint&) const = default;
};

// An open or closed polyline. A new path has the default pen (black, solid,
// width 1) and no fill.
struct PathEntity {
  std::vector<PagePoint> points;
  bool closed = false;
  Pen pen;
  Brush brush;
};

struct CircleEntity {
  PagePoint center;
  double radius = 0.0;
  Pen pen;
  Brush brush;
};

// Where a text stands relative to its anchor point.
enum class TextHAlign { Start, Middle };
// Central: the middle of the capital letters lies on the anchor's y, so that
// an atom symbol sits centred on its atom.
enum class TextVAlign { Baseline, Central };
// Capital height of a sans font in ems, for a backend that has no font
// metrics of its own (the common sans faces lie between 0.70 and 0.73).
inline constexpr double kCapHeightEm = 0.72;

struct TextFont {
  std::string name = "Sans";
  double size = 10.0;  // em height in page units
  TFPColor color = kColorBlack;
};

struct TextEntity {
  PagePoint anchor;
  double z = 0.0;
  std::string text;  // UTF-8
  TextFont font;
  TextHAlign halign = TextHAlign::Start;
  TextVAlign valign = TextVAlign::Baseline;
};

using PageEntity = std::variant<PathEntity, CircleEntity, TextEntity>;

// True when every coordinate and size of the entity is a finite number.
bool IsFinite(const PageEntity& entity);

class VectorPage {
 public:
  double Width() const { return width_; }
  double Height() const { return height_; }
  void SetWidth(double width) { width_ = width; }
  void SetHeight(double height) { height_ = height; }

  // Each returns the index of the new entity. An entity with a coordinate or
  // size that is not finite is refused (Failure): no backend ever sees one.
  int Add(PageEntity entity);
  int EntityCount() const { return static_cast<int>(entities_.size()); }
  // Index 0 .. EntityCount() - 1; others raise ListIndexError.
  const PageEntity& Entity(int index) const;
  PageEntity& Entity(int index);
  // The entity at `index` as a circle; raises when it is something else.
  CircleEntity& Circle(int index);
  const std::vector<PageEntity>& Entities() const { return entities_; }

  // Removes every entity. Each clear counts one generation, so that a holder
  // of entity indices can tell that its entities are gone.
  void Clear();
  uint64_t Generation() const { return generation_; }

 private:
  double width_ = 0.0;
  double height_ = 0.0;
  std::vector<PageEntity> entities_;
  uint64_t generation_ = 0;
};

class VectorDocument {
 public:
  VectorPage& AddPage();
  int PageCount() const { return static_cast<int>(pages_.size()); }
  // Index 0 .. PageCount() - 1; others raise ListIndexError.
  VectorPage& Page(int index);
  const VectorPage& Page(int index) const;
  // Releases every page.
  void Clear() { pages_.clear(); }

 private:
  std::vector<std::unique_ptr<VectorPage>> pages_;
};

}  // namespace suite
