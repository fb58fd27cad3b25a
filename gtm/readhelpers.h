#pragma once
// Pieces shared by the data readers of the dense and sparse models: the array
// cap on the data sizes, skipping the first lines of a file, the limit of the
// wrapper forms and the parse of one line with its place in the file.
#include <memory>
#include <string>

#include "palix_descriptor.h"
#include "textfiles.h"

namespace suite {

// More than 32767 instances, descriptors, latent samples or traits would
// leave the model's arrays empty: FatalSetupError with the text
// "ERROR: dataset size (n) over the maximum allowed (32767)" (instances),
// "ERROR: number of attributes (n) ..." (descriptors), "ERROR: number of
// samples (n) ..." and "ERROR: number of traits (n) ...".
void CheckInstanceCap(int instances);
void CheckDescriptorCap(int descriptors);
void CheckSampleCap(int samples);
void CheckTraitCap(int traits);

// `tables` dense tables of rows x cols values, read from `file`, must fit the
// memory the system has available; otherwise a Failure names the file, the
// sizes and the memory needed, before anything is allocated.
void CheckTableMemory(const std::string& file, int rows, int cols, int tables);
// Replaces the available memory by `bytes` for that check (0: the system's
// figure again), so that tests need not exhaust the machine.
void SetTableMemoryLimit(double bytes);

// Reads and drops up to `count` lines (fewer when the file ends first).
void SkipLines(LineReader& RF, int count);

// A reader that has returned no line at all (`linesRead` is 0 and it stands
// at line 0) is at the start of an empty file: FileError "ERROR: File <name>
// is empty: there is no data to <purpose>". At the end of a file that was
// partly read there is just nothing left, and nothing is refused.
void RefuseEmptyFile(const LineReader& RF, int linesRead, const char* purpose);

// The line limit of a reader form that skips L1 lines and reads up to line
// L2 of the file: -1 (to the end) when L2 < 1, else L2 - L1.
inline int WrapperLimit(int L1, int L2) { return L2 < 1 ? -1 : L2 - L1; }

// ReadlnSVM of the line RF returned last; a malformed line fails with the
// file name and line number before the codec's message, and so does a value
// that is not a finite number ("nan", "inf", "1e400"), naming its pair.
std::unique_ptr<LRDsc> ParseLineOf(const LineReader& RF, const std::string& line);
// Once a reader is done with its lines: the reading reports the last line
// it reached, which ParseLineOf reports only every so many lines.
void ReportLinesRead(const LineReader& RF);

}  // namespace suite
