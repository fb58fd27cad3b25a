#pragma once
// The model file (XML) and the result files of a run.
//
// Model file. Root "GTM" with the attributes D, N, Type, nIter, Preprocess (in
// that order; Type only for the classic and multinomial models, Preprocess only
// for dense ones), then the children Mean, SD, PC123 (classic family only),
// Manifold (attributes D, K, M, beta, alpha, sigma; beta and alpha only for the
// classic family), LatentSamples and LatentTraits. Each child's text is its
// rows, comma-separated, one row per line: the first row shares the line of the
// start tag and the end tag starts a line of its own. The manifold viewer scans
// the file as plain lines and relies on that layout.
//
// Reals are written as the shortest text that reads back as the same double, so
// that a saved model reproduces its own map exactly.
//
// Readers. Sizes, counts and the latent coordinates are read strictly (a text
// that is not a number throws ConvertError naming the file, the line and the
// text); the dense reader takes Mean, SD, PC123, W, sigma and beta leniently (a
// text that is not a number reads as 0). Every reader refuses a real that is
// a number but not a finite one ("nan", "inf", "1e400"), wherever it stands,
// with a Failure naming the file, the line and the text: a model holding one
// would project every instance to NaN. Too few rows or items throw
// ListIndexError. A data element met before the sizes it needs ends the program
// through the FatalSetupError of the Dim operation concerned.
//
// Result files, named from the output base by replacing its extension
// (ChangeFileExt): "R.mat", "R.svm" and "Prj.mat" are appended to, "WPhi.mat",
// "PC123.mat" and "WPhi3D.mat" replaced.
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "utypes.h"

namespace suite {

class TGTMBase;
class TGTMFull;
class TGTMSparse;
class TRGtmOptions;

class TGTMXML {
 public:
  TGTMXML();
  virtual ~TGTMXML();
  TGTMXML(const TGTMXML&) = delete;
  TGTMXML& operator=(const TGTMXML&) = delete;

  // Writes the model to XMLNme, replacing it. Every write starts a new
  // document, so an object that was read from can still write a clean file.
  // FileError when the file cannot be written; Failure, before the file is
  // touched, when a real it would hold is not finite (CheckModelToWrite).
  void WriteGTMModel(const TGTMBase& AGTM, const std::string& XMLNme);
  // The two halves of WriteGTMModel: the text of the model file, with the
  // same checks, and the writing of such a text. A run takes the text from
  // the trained model before it projects, which changes N.
  std::string GTMModelText(const TGTMBase& AGTM);
  static void WriteGTMModelText(const std::string& text, const std::string& XMLNme);

  // Dense reader: N, D, nIter, ISTD ("Preprocess"; a file without it, such as
  // a multinomial model's, reads as 0) and the children in document order.
  // Elements of other names are reported on standard output and skipped.
  void ReadGTMModel(TGTMFull& AGTMFull, const std::string& XMLNme);
  // Sparse reader: N, D, nIter and the Manifold, LatentSamples and
  // LatentTraits children, all strictly; other elements are skipped silently.
  void ReadGTMModel(TGTMSparse& AGTMSparse, const std::string& XMLNme);
  // Options reader: GTMType from "Type"; for the classic types Preprocess and
  // Alpha when the file holds them; NSamples, NCenters and Sigma from the first
  // Manifold element. No other option is touched.
  void ReadGTMModel(TRGtmOptions& AGTMOpt, const std::string& XMLNme);

  // Read the current element (FNode) into the model; used by the readers.
  void ReadNode(TGTMFull& AGTMFull);
  void ReadNode(TGTMSparse& AGTMSparse);

 private:
  // Parses XMLNme into a new document and sets FRootNode. Failure naming the
  // file and line for malformed XML; FileError for a file that cannot be read.
  void LoadDocument(const std::string& XMLNme);
  // The root's children must all be elements.
  void CheckRootChildren() const;
  // Line number (from 1) of a byte offset of the parsed file.
  long LineOf(ptrdiff_t offset) const;
  // The file and line of a byte offset, for messages (FilePlace: an offset
  // after the final line break is at the end of the file).
  std::string PlaceOf(ptrdiff_t offset) const;

  pugi::xml_node FRootNode;
  pugi::xml_node FNode;
  std::unique_ptr<pugi::xml_document> FDoc;
  std::string FFileName;  // for messages
  std::string FText;      // the file as read, for line numbers in messages
};

// Throws Failure naming the first cell of A[Lb1..Ub1][Lb2..Ub2] that is not
// a finite number, what holds it and `consequence` (what is not written).
void RequireFiniteCells(const TMatrix& A, int Lb1, int Ub1, int Lb2, int Ub2,
                        const std::string& what, const char* consequence);
// Throws Failure when the model's arrays hold fewer cells than its sizes call
// for, or when a real that the model file would hold is not finite: a run
// checks it before it deletes the previous results, and the writer before it
// writes.
void CheckModelToWrite(const TGTMBase& AGTM);

// The checks of WriteGTMMat, for a run to make before it deletes the previous
// results: Failure as WriteGTMMat describes. Returns the nodes of the
// manifold on the principal axes (empty unless classic with B3D).
TMatrix CheckGTMMatToWrite(const TGTMBase& AGTM, bool B3D);

// Writes the result files of what AGTM holds now, named from the output base
// FleName: "R.mat" (when BRMat and R is not empty), "R.svm" (when R is not
// empty), "Prj.mat" (when MatPrj is not empty) and, for a classic model with
// B3D, "WPhi.mat", "PC123.mat" and "WPhi3D.mat". A matrix holding fewer cells
// than the model's sizes call for, or a value that is not a finite number,
// throws Failure before anything is written.
void WriteGTMMat(const TGTMBase& AGTM, const std::string& FleName, bool B3D, bool BRMat);

}  // namespace suite
