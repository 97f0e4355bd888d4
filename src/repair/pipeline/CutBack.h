// Parts of a union that still touch where they did in the input, cut back a
// little from the places they share. Parts that touch without crossing (a
// rod with one edge lying on a plate, two blocks meeting at a corner) have
// a union pinched there: step 5 parts it, giving each sheet its own copy of
// every point on the contact, but the copies keep their coordinates, so
// the sheets still touch and the union cannot pass as a sound solid. No
// point may move, so at each such place the parts but one are cut back:
// their triangles there are cut along their sides to new points a short
// way off (on the sides, so on the input surface up to their rounding),
// and what lay between is taken away. The hole left is for step 8 to fill,
// which it does only where the fill meets nothing (exact test). What goes
// is a sliver of material as wide as that short way along the contact.
//
// Which part stays at a place: the one whose triangles there lie flattest
// (the plate under the rod: a cut into a flat fan would be filled in its
// own plane, through the place again), then the lower part number. A place
// where one part alone touches itself is left as it is.
#pragma once

#include "containers/WorkArray.h"
#include "meshaudit.h"

#include <cstdint>

namespace meshaudit::pipeline {

// How far along a side the new points lie from the place cut away, as a
// fraction of the bounding box's diagonal: ten times the `closed` profile's
// duplicate distance, so that no new point is taken for a duplicate of the
// place it replaces, yet far below any detail a part is drawn with. A side
// shorter than four times that is cut at its quarter.
inline constexpr double kCutBackFraction = 1e-5;

struct CutBackResult {
    WorkArray<T3DVECF> points;        // the mesh's, in order, then the new ones
    WorkArray<TRIANGLE> triangles;    // pieces in the order of the triangles they come from
    WorkArray<uint32_t> triangleFrom; // per triangle: the mesh triangle it is a piece of
    uint32_t places = 0;              // places at which parts were cut back
    uint32_t trianglesCut = 0;        // mesh triangles cut or taken away
};

// Cuts `mesh` back at every place where used points of different indices
// have equal coordinates (0.0 and -0.0 alike), `part` giving each triangle's
// part (any numbering). In the output, points of one place are one: the
// smallest index. False, with `out` empty, when there is no place to cut.
// The mesh's points must be finite and its indices in range. Throws
// std::bad_alloc when memory runs out. Linear in the mesh, with hashes of
// the places and the sides.
bool CutBackAtSharedPlaces(const MeshRecord& mesh, const WorkArray<uint32_t>& part, CutBackResult& out);

}  // namespace meshaudit::pipeline
