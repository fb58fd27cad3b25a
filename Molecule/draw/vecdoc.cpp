/*
 * Holds the pages and entities that drawing code builds and the backends read. VectorPage::Add
 * screens each entity with IsFinite, which visits the variant with FiniteCheck, so a page stores
 * only finite coordinates and sizes. Index lookups check the range and throw ListIndexError, and
 * Circle narrows a lookup to one alternative. DashPattern is the single table of dash lengths, in
 * pen widths, that both backends share.
 */
#include "vecdoc.h"

#include <cmath>

#include "errors.h"
#include "numtext.h"

namespace suite {

std::vector<double> DashPattern(StrokeStyle style) {
  switch (style) {
    case StrokeStyle::Dash:
      return {4.0, 2.0};
    case StrokeStyle::Dot:
      return {1.0, 2.0};
    case StrokeStyle::DashDot:
      return {4.0, 2.0, 1.0, 2.0};
    case StrokeStyle::DashDotDot:
      return {4.0, 2.0, 1.0, 2.0, 1.0, 2.0};
    case StrokeStyle::Solid:
    case StrokeStyle::Clear:
      break;
  }
  return {};
}

namespace {

bool Finite(PagePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Checks only the numeric members of each alternative. A path with no points passes, and brushes
// hold no numbers to check.
struct FiniteCheck {
  bool operator()(const PathEntity& path) const {
    if (!std::isfinite(path.pen.width)) return false;
    for (const PagePoint& p : path.points)
      if (!Finite(p)) return false;
    return true;
  }
  bool operator()(const CircleEntity& circle) const {
    return Finite(circle.center) && std::isfinite(circle.radius) && std::isfinite(circle.pen.width);
  }
  bool operator()(const TextEntity& text) const {
    return Finite(text.anchor) && std::isfinite(text.z) && std::isfinite(text.font.size);
  }
};

std::string IndexMessage(const char* what, int index, int count) {
  return std::string("VectorPage: ") + what + " index " + IntToStr(index) +
         " out of range (count " + IntToStr(count) + ")";
}

}  // namespace

bool IsFinite(const PageEntity& entity) { return std::visit(FiniteCheck{}, entity); }

int VectorPage::Add(PageEntity entity) {
  if (!IsFinite(entity))
    throw Failure("VectorPage: refused an entity with a coordinate that is not a number");
  entities_.push_back(std::move(entity));
  // The entity was just appended, so its index is the new count minus one: the first Add on an
  // empty page returns 0.
  return EntityCount() - 1;
}

const PageEntity& VectorPage::Entity(int index) const {
  if (index < 0 || index >= EntityCount())
    throw ListIndexError(IndexMessage("entity", index, EntityCount()));
  return entities_[static_cast<size_t>(index)];
}

PageEntity& VectorPage::Entity(int index) {
  // Forwards to the const overload so that both overloads share one range check.
  return const_cast<PageEntity&>(static_cast<const VectorPage&>(*this).Entity(index));
}

CircleEntity& VectorPage::Circle(int index) {
  // get_if yields null when the variant holds a path or a text, and that becomes a Failure naming
  // the index.
  CircleEntity* circle = std::get_if<CircleEntity>(&Entity(index));
  if (circle == nullptr)
    throw Failure("VectorPage: entity " + IntToStr(index) + " is not a circle");
  return *circle;
}

void VectorPage::Clear() {
  entities_.clear();
  ++generation_;
}

VectorPage& VectorDocument::AddPage() {
  pages_.push_back(std::make_unique<VectorPage>());
  return *pages_.back();
}

VectorPage& VectorDocument::Page(int index) {
  return const_cast<VectorPage&>(static_cast<const VectorDocument&>(*this).Page(index));
}

const VectorPage& VectorDocument::Page(int index) const {
  if (index < 0 || index >= PageCount())
    throw ListIndexError("VectorDocument: page index " + IntToStr(index) + " out of range (count " +
                         IntToStr(PageCount()) + ")");
  return *pages_[static_cast<size_t>(index)];
}

}  // namespace suite
