// The viewer reads a model file through the engine's reader: a model holding
// a real that is not a finite number fails the load, and the map on show stays.
#include <gtest/gtest.h>

#include <string>

#include "errors.h"
#include "loomsightview.h"
#include "numtext.h"
#include "temp_folder_test.h"

using namespace suite;

namespace {

// A map of four nodes and two traits; `sample` stands for the second
// coordinate of the fourth latent sample, on line 9.
std::string ModelText(const std::string& sample) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<GTM D=\"2\" N=\"5\" Type=\"BISHOP\" nIter=\"7\" Preprocess=\"1\">\n"
      "  <Manifold D=\"2\" K=\"4\" M=\"2\" beta=\"12.5\" alpha=\"0.01\" sigma=\"0.5\">"
      "0,1.5,-0.125\n"
      "2,1e-06,3\n"
      "</Manifold>\n"
      "  <LatentSamples>-1,-1\n"
      "1,-1\n"
      "-1,1\n"
      "1,SAMPLE\n"
      "</LatentSamples>\n"
      "  <LatentTraits>-0.5,0\n"
      "0.5,0\n"
      "</LatentTraits>\n"
      "</GTM>\n";
  return text.replace(text.find("SAMPLE"), 6, sample);
}

class ViewerModelRefusal : public TempFolderTest {};

}  // namespace

TEST_F(ViewerModelRefusal, ARealThatIsNotFiniteFailsTheLoadAndKeepsTheView) {
  LoomsightViewer v;
  LoomsightViewer::LoadReport rep;
  const std::string good = Write("good.xml", ModelText("1"));
  v.Load({good, "", "", ""}, 1, rep);
  ASSERT_EQ(v.Chart()[kSamples].points.size(), 4u);
  ASSERT_EQ(v.Chart()[kSamples].points[3].y, 1.0);

  for (const std::string value : {"1e400", "nan", "-inf"}) {
    SCOPED_TRACE(value);
    const std::string bad = Write("bad.xml", ModelText(value));
    try {
      v.Load({bad, "", "", ""}, 1, rep);
      ADD_FAILURE() << "loaded " << value;
    } catch (const Failure& e) {
      EXPECT_EQ(std::string(e.what()),
                bad + ", line 9: LatentSamples row 4: \"" + value + "\" is not a finite number");
    }
    // The earlier map, its names and its point are still what is shown.
    ASSERT_TRUE(v.LoadedFiles());
    EXPECT_EQ(v.LoadedFiles()->xml, good);
    ASSERT_EQ(v.Chart()[kSamples].points.size(), 4u);
    EXPECT_EQ(v.Chart()[kSamples].points[3].y, 1.0);
  }
}
