#pragma once
// The labelling method behind Fulkerson and Scaling; not part of the
// library's interface. The tests also run it with every path found by a
// labelling pass of its own, to show that taking a path again gives the same
// flows.
#include <cstdint>

#include "graphstore.h"

namespace suite::graphlib {

enum class LabellingRule { kPlain, kScaling };
enum class PathReuse { kRepeat, kRelabel };

// Maximum flow from S to T by breadth-first labelling, with every move
// admitted (kPlain: Fulkerson) or only moves of room at least a halving
// threshold (kScaling: Scaling); errors carry that method's name. With
// kRepeat a path is augmented again while each of its moves keeps the room
// the labelling asks for, which is exactly when the next pass would find it.
void LabellingMaxFlow(const T_GRAPHE_LISTE& g, const TARCCOST& C, NODE S, NODE T,
                      LabellingRule rule, PathReuse reuse, int32_t& F, TARCCOST& PHI);

}  // namespace suite::graphlib
