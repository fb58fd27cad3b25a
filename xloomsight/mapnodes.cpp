// The viewer reads a model file through the engine's reader into a temporary
// dense model and keeps only what the chart shows.
#include "gtmfull.h"
#include "loomsightview.h"
#include "ugtmxml.h"

namespace suite {

MapNodes ReadMapNodes(const std::string& xml) {
  TGTMFull model;
  TGTMXML reader;
  reader.ReadGTMModel(model, xml);
  MapNodes m;
  m.D = model.D();
  m.K = model.K();
  m.M = model.M();
  m.Sigma = model.Sigma();
  // Copies: the model and its cells go when this returns.
  DimMatrix(m.MatX, m.K, 2);
  DimMatrix(m.MatM, m.M, 2);
  for (int k = 1; k <= m.K && k < model.MatX().Rows(); ++k)
    for (int c = 1; c <= 2; ++c) m.MatX[k][c] = model.MatX()[k][c];
  for (int i = 1; i <= m.M && i < model.MatM().Rows(); ++i)
    for (int c = 1; c <= 2; ++c) m.MatM[i][c] = model.MatM()[i][c];
  return m;
}

}  // namespace suite
