// The vector page and its SVG text: one well-formed element per entity, with
// texts escaped and numbers written with "." under any locale.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QXmlStreamReader>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "errors.h"
#include "fixtures.h"
#include "numtext.h"
#include "textfiles.h"
#include "unitmoldraw.h"
#include "vecdoc_svg.h"

namespace suite {
namespace {

using render_test::Record;

// One child of the SVG root as ParseSvg reads it: the tag name, its attributes in document order,
// and the text directly inside it.
struct SvgElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;

  // Returns the first attribute with that key. A missing key yields "<absent>", which no expected
  // value matches, so the test fails with a readable value. At the path check, front() then sees
  // '<' rather than 'M'.
  std::string Attribute(const std::string& key) const {
    for (const auto& [k, v] : attributes)
      if (k == key) return v;
    return "<absent>";
  }
};

// The children of the root element, or a failure naming the XML error.
std::vector<SvgElement> ParseSvg(const std::string& svg) {
  QXmlStreamReader reader(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  std::vector<SvgElement> out;
  // Depth 1 is the root and depth 2 an entity. A deeper element fails the expectation but is still
  // appended, so the count checks catch it too.
  int depth = 0;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      ++depth;
      if (depth == 1) {
        EXPECT_EQ(reader.name().toString().toStdString(), "svg");
      } else {
        EXPECT_EQ(depth, 2) << "entities are not nested";
        SvgElement e;
        e.name = reader.name().toString().toStdString();
        for (const auto& a : reader.attributes())
          e.attributes.emplace_back(a.name().toString().toStdString(),
                                    a.value().toString().toStdString());
        out.push_back(std::move(e));
      }
    } else if (reader.isCharacters() && depth == 2 && !out.empty()) {
      out.back().text += reader.text().toString().toStdString();
    } else if (reader.isEndElement()) {
      --depth;
    }
  }
  // The reader also reports atEnd after an error, so errors are checked after the loop; any
  // elements gathered before the error are discarded.
  if (reader.hasError()) throw Failure("SVG does not parse: " + reader.errorString().toStdString());
  return out;
}

// Add returns indices from 0 in order of addition. Circle throws Failure on an entity of another
// kind, and Entity rejects indices past either end.
TEST(VectorPage, EntitiesByIndex) {
  VectorPage page;
  PathEntity path;
  path.points = {{0, 0}, {1, 1}};
  EXPECT_EQ(page.Add(path), 0);
  CircleEntity circle;
  circle.radius = 2;
  EXPECT_EQ(page.Add(circle), 1);
  page.Circle(1).center = {5, 6};
  EXPECT_EQ(std::get<CircleEntity>(page.Entity(1)).center, (PagePoint{5, 6}));
  EXPECT_THROW(page.Circle(0), Failure);
  EXPECT_THROW(page.Entity(2), ListIndexError);
  EXPECT_THROW(page.Entity(-1), ListIndexError);

  // Rejected entities leave the page unchanged: after the NaN point and the infinite font size,
  // the count is still 2.
  path.points[1].y = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(page.Add(path), Failure) << "no backend ever sees a NaN";
  TextEntity text;
  text.font.size = std::numeric_limits<double>::infinity();
  EXPECT_THROW(page.Add(text), Failure);
  EXPECT_EQ(page.EntityCount(), 2);

  // Clear raises the generation counter by exactly one.
  const uint64_t before = page.Generation();
  page.Clear();
  EXPECT_EQ(page.EntityCount(), 0);
  EXPECT_EQ(page.Generation(), before + 1);
}

TEST(VectorDocument, PagesAndClear) {
  VectorDocument doc;
  doc.AddPage().SetWidth(10);
  EXPECT_EQ(doc.PageCount(), 1);
  EXPECT_EQ(doc.Page(0).Width(), 10);
  EXPECT_THROW(doc.Page(1), ListIndexError);
  doc.Clear();
  EXPECT_EQ(doc.PageCount(), 0);
}

// The specials become entity references, control characters are dropped and valid UTF-8 passes. In
// the last three cases each invalid byte becomes one replacement character.
TEST(SvgText, XmlEscape) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Cl", "Cl"},
      {"<&>\"'", "&lt;&amp;&gt;&quot;&apos;"},
      {"a\x01"
       "b\x1f",
       "ab"},                    // control characters XML forbids
      {"\xC3\xA9", "\xC3\xA9"},  // UTF-8 passes
      {"\xFF"
       "C",
       "\xEF\xBF\xBD"
       "C"},                                     // a stray byte becomes U+FFFD
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong form
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut sequence
  };
  for (const auto& c : cases) EXPECT_EQ(XmlEscape(c.in), c.out) << c.in;
}

// A drawn record: the SVG parses, holds one element per entity in page
// order, and its texts and numbers read back as the entities hold them.
TEST(SvgText, OneElementPerEntity) {
  TMol2DVec drawer;
  drawer.SetWidth(422);
  drawer.SetHeight(400);
  drawer.SetMolGSDF(Record({{0, 0, "N", 3}, {1.3, 0.4}, {2.1, -0.7, "<&"}, {3, 0.2}},
                           {{1, 2, 1}, {2, 3, 2}, {3, 4, 4}, {2, 4, 1, 1}}));
  drawer.DrawMolBckg(std::vector<double>{0, 0.5, -1, 2, 0}, 3);
  drawer.DrawMol();
  const VectorPage& page = drawer.VMolPage();
  const std::vector<SvgElement> elements = ParseSvg(PageToSvg(page));
  // ASSERT stops the test on a count mismatch, so elements[i] below stays in range.
  ASSERT_EQ(static_cast<int>(elements.size()), page.EntityCount());
  for (int i = 0; i < page.EntityCount(); ++i) {
    const PageEntity& e = page.Entity(i);
    const SvgElement& el = elements[static_cast<size_t>(i)];
    // Entities are matched by variant alternative; any other kind must be a path whose data starts
    // with a move. Positions may be rounded within 1e-6, but the radius must read back exactly.
    if (const auto* c = std::get_if<CircleEntity>(&e)) {
      ASSERT_EQ(el.name, "circle") << i;
      EXPECT_NEAR(ParseReal(el.Attribute("cx")), c->center.x, 1e-6);
      EXPECT_NEAR(ParseReal(el.Attribute("cy")), c->center.y, 1e-6);
      EXPECT_EQ(ParseReal(el.Attribute("r")), c->radius);
    } else if (const auto* t = std::get_if<TextEntity>(&e)) {
      ASSERT_EQ(el.name, "text") << i;
      EXPECT_EQ(el.text, t->text);
      EXPECT_EQ(el.Attribute("font-family"), "Sans");
      EXPECT_NEAR(ParseReal(el.Attribute("x")), t->anchor.x, 1e-6);
    } else {
      ASSERT_EQ(el.name, "path") << i;
      EXPECT_EQ(el.Attribute("d").front(), 'M');
    }
  }
  // The unusual symbol came through the escaping unchanged.
  bool found = false;
  for (const SvgElement& el : elements) found = found || el.text == "<&";
  EXPECT_TRUE(found);
}

// A width-2 dotted pen gives dashes "2,4", an open path has fill "none", a closed one ends in Z,
// and a Clear pen gives stroke "none". Numbers drop trailing zeros, as 0.25 and 2 show.
TEST(SvgText, PensBrushesAndColours) {
  VectorPage page;
  page.SetWidth(50.5);
  page.SetHeight(20);
  PathEntity dotted;
  dotted.points = {{0.25, 1}, {3, 4}};
  dotted.pen = {kColorRed, StrokeStyle::Dot, 2};
  page.Add(dotted);
  PathEntity wedge;
  wedge.points = {{0, 0}, {1, 0}, {0, 1}};
  wedge.closed = true;
  wedge.brush = {kDrawerGray, FillStyle::Solid};
  page.Add(wedge);
  CircleEntity disc;
  disc.pen.style = StrokeStyle::Clear;
  disc.brush = {kColorWhite, FillStyle::Solid};
  disc.radius = 7;
  page.Add(disc);
  const auto el = ParseSvg(PageToSvg(page));
  ASSERT_EQ(el.size(), 3u);
  EXPECT_EQ(el[0].Attribute("d"), "M 0.25 1 L 3 4");
  EXPECT_EQ(el[0].Attribute("stroke"), "#ff0000");
  EXPECT_EQ(el[0].Attribute("stroke-width"), "2");
  EXPECT_EQ(el[0].Attribute("stroke-dasharray"), "2,4");
  EXPECT_EQ(el[0].Attribute("fill"), "none");
  EXPECT_EQ(el[1].Attribute("d"), "M 0 0 L 1 0 L 0 1 Z");
  EXPECT_EQ(el[1].Attribute("fill"), "#7f7f7f");
  EXPECT_EQ(el[2].Attribute("stroke"), "none");
  EXPECT_EQ(el[2].Attribute("fill"), "#ffffff");
  // ParseSvg keeps no root attributes, so the width is looked for in the raw text, where it must
  // be written with a dot.
  EXPECT_NE(PageToSvg(page).find("width=\"50.5\""), std::string::npos);
}

// The expectations are non-fatal, so the temporary file is removed even when the comparison fails.
// A path in a missing folder must raise FileError.
TEST(SvgText, WriteToFileWritesThePage) {
  TMol2DVec drawer;
  drawer.DrawMol(Record({{0, 0, "O"}, {1, 0}}, {{1, 2, 2}}));
  const std::string path =
      (std::filesystem::temp_directory_path() / "molecule_render_test.svg").string();
  drawer.WriteToFile(path);
  EXPECT_EQ(ReadWholeFile(path), PageToSvg(drawer.VMolPage()));
  std::remove(path.c_str());
  EXPECT_THROW(drawer.WriteToFile("/nonexistent-folder/x.svg"), FileError);
}

}  // namespace
}  // namespace suite
