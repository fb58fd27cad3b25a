#pragma once
// The options of one run of the training program and their report.
#include <string>

#include "errors.h"
#include "runlog.h"

namespace suite {

enum EGTMType { BISHOP = 0, INCREMENTAL = 1, MULTINOMIAL = 2, UNK = 3 };

// The RBF width a multinomial model takes when none is given:
// 2 / (sqrt(4 / (M - 1)) * 2), that is sqrt(M - 1) / 2.
double MultinomialDefaultWidth(int MTraits);

class TRGtmOptions {
 public:
  TRGtmOptions() { Reset(); }
  virtual ~TRGtmOptions() = default;
  TRGtmOptions(const TRGtmOptions&) = default;
  TRGtmOptions& operator=(const TRGtmOptions&) = default;

  void Reset();
  // Copies only InputFile, OutputFile, NSamples and NCenters.
  virtual void Assign(const TRGtmOptions& Source);
  // Appends the report to the log. An invalid set-up adds its "ERROR: " line
  // and then throws SetupRefused with the same text.
  void WriteOptions(RunLog& SLog) const;

  EGTMType GTMType;
  std::string InputFile;
  std::string OutputFile;
  std::string ModelFile;
  int NSamples;
  int NCenters;
  double Sigma;
  double Alpha;
  int NIter;
  double ConvCriteria;
  int SplitFile;
  int NBlocks;
  std::string ProjFile;
  bool DoProjection;
  int Preprocess;
  bool P3D;
  bool RMat;
};

}  // namespace suite
