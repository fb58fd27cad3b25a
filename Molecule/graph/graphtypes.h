#pragma once
// Capacities, index types and fixed-size arrays shared by every graph routine
// and every molecule. The arrays are value types sized at full capacity, so a
// routine that fills one never allocates; index 0 holds no node and no arc.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace suite {

constexpr int16_t MAXNODE = 999;      // most nodes NX + NY of a graph
constexpr int32_t MAXARCNUM = 99900;  // most arcs M of a list graph
constexpr int MAXNODEENS = 250;
constexpr int32_t MAXCOST = 32767;  // cost bound, and the infinity of path labels
constexpr int MAXNBCOSTS = 3;       // most cost arrays per graph
constexpr int UMAX = 1023;          // highest bucket number
constexpr int MAXPATHLENGTH = 20;
constexpr int MAXPATHNUMBER = 20;
constexpr bool LOOPLESS = true;
constexpr bool SIMPLE = true;
constexpr bool LAYERED = true;

// Process-wide trace switch of the colouring routines; off unless a caller turns it on.
inline bool TRACE = false;

using NODE = uint16_t;    // 0..MAXNODE + 1
using NODEENS = uint8_t;  // 0..MAXNODEENS + 1
using ARCNUM = uint32_t;  // 0..MAXARCNUM + 1
using COSTNB = uint8_t;   // 0..MAXNBCOSTS
using BUCKNO = uint16_t;  // 0..UMAX

// Entries per node array (0..MAXNODE + 1) and per arc array (0..MAXARCNUM + 1).
constexpr int kNodeSlots = MAXNODE + 2;
constexpr int kArcSlots = MAXARCNUM + 2;

using TNODECOST = std::array<int32_t, kNodeSlots>;
using TNODEINFO = std::array<NODE, kNodeSlots>;
using PTNODEINFO = TNODEINFO*;
using TNODEBOOL = std::array<bool, kNodeSlots>;
using TARCCOST = std::array<int32_t, kArcSlots>;
using PTARCCOST = TARCCOST*;
using TINVERSE = std::array<ARCNUM, kArcSlots>;
using PTINVERSE = TINVERSE*;
using THEAD = std::array<ARCNUM, kNodeSlots>;
using TSUCC = std::array<NODE, kArcSlots>;
using PTSUCC = TSUCC*;
using COSTMATRIX = std::array<std::array<int32_t, kNodeSlots>, kNodeSlots>;
using NODEMATRIX = std::array<TNODEINFO, kNodeSlots>;
// Slots 1..MAXNBCOSTS hold the cost arrays; slot 0 is never used.
using TPTARCCOST = std::array<PTARCCOST, MAXNBCOSTS + 1>;
// Indexed 1..MAXPATHLENGTH and 1..MAXPATHNUMBER; row and column 0 are unused so
// that positions keep their 1-based numbers.
using PATHMATRIX = std::array<std::array<NODE, MAXPATHNUMBER + 1>, MAXPATHLENGTH + 1>;

// A list of text lines (listings built for display).
using TStringList = std::vector<std::string>;
// Dynamic 0-based integer rows and matrices of the 0/1-matrix helpers: element
// [r][c] stands for matrix cell (r + 1, c + 1).
using IARRAY = std::vector<int32_t>;
using AIARRAY = std::vector<IARRAY>;

}  // namespace suite
