// The molecule picture through the toolkit's drawer, which lives as long as
// the painter (one per window).
#include <memory>

#include "unitloomsight.h"
#include "unitmoldraw.h"

MoleculePainter DefaultMoleculePainter() {
  auto drawer = std::make_shared<suite::TMol2DVec>();
  return [drawer](const std::vector<std::string>& lines, QSize size) {
    drawer->SetWidth(size.width());
    drawer->SetHeight(size.height());
    drawer->VMolPage().Clear();
    drawer->DrawMol(lines);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    drawer->WriteToImage(image);
    return image;
  };
}
