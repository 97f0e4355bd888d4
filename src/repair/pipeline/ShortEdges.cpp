#include "repair/pipeline/ShortEdges.h"
#include "containers/WorkArray.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>

namespace meshaudit::pipeline {

namespace {

// The points that share a triangle with v, sorted, each once.
void Neighbours(uint32_t v, const WorkArray<uint32_t>& start, const WorkArray<uint32_t>& around,
                const WorkArray<TRIANGLE>& triangles, WorkArray<uint32_t>& out)
{
    out.clear();
    for (uint32_t k = start[v]; k < start[v + 1]; ++k) {
        const TRIANGLE& t = triangles[around[k]];
        for (uint32_t w : {t.a, t.b, t.c}) {
            if (w != v) {
                out.push_back(w);
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// How far the triangles around `moved` that stay (those without `kept`)
// turn when it goes onto `kept`: the sum of the volumes their corners
// sweep, six times over. A triangle's turn is the distance from `kept` to
// its plane, so a long triangle turns the farthest from the mesh it came
// from, and a collapse that leaves `kept`'s plane alone sweeps nothing.
// Either end keeps the shell closed and manifold (the link condition is the
// same both ways); the sums only pick the better one, so doubles do.
double SweptVolume(const WorkArray<T3DVECF>& points, uint32_t moved, uint32_t kept, const WorkArray<uint32_t>& start,
                   const WorkArray<uint32_t>& around, const WorkArray<TRIANGLE>& triangles)
{
    const T3DVECF& m = points[moved];
    const T3DVECF& k = points[kept];
    const double dx = k.x - m.x, dy = k.y - m.y, dz = k.z - m.z;
    double swept = 0.0;
    for (uint32_t at = start[moved]; at < start[moved + 1]; ++at) {
        const TRIANGLE& t = triangles[around[at]];
        if (t.a == kept || t.b == kept || t.c == kept) {
            continue;
        }
        const T3DVECF& b = points[t.a == moved ? t.b : t.a];
        const T3DVECF& c = points[t.c == moved ? t.b : t.c];
        const double bx = b.x - m.x, by = b.y - m.y, bz = b.z - m.z;
        const double cx = c.x - m.x, cy = c.y - m.y, cz = c.z - m.z;
        swept += std::fabs(dx * (by * cz - bz * cy) - dy * (bx * cz - bz * cx) + dz * (bx * cy - by * cx));
    }
    return swept;
}

// One pass: collapses an independent set of short edges (no two near one
// another) of the triangles with three distinct points. Returns how many.
uint32_t CollapsePass(const WorkArray<T3DVECF>& points, uint32_t firstNew, double length,
                      WorkArray<TRIANGLE>& triangles)
{
    const auto n = static_cast<uint32_t>(points.size());
    const auto proper = [](const TRIANGLE& t) { return t.a != t.b && t.b != t.c && t.a != t.c; };
    // The short edges from a new point, in triangle order, as the loop
    // below takes them: a pass finds few or none (the last finds none), and
    // without any the neighbourhoods need not be gathered. An edge longer
    // than `length` along one axis is longer than it in all, and so is its
    // hypot as computed, which is never below its largest argument (that
    // argument times a rounded root of at least 1): such edges are left
    // without the root, with the same answer.
    struct Edge {
        uint32_t from;
        uint32_t to;
    };
    WorkArray<Edge> candidates;
    for (const TRIANGLE& t : triangles) {
        if (!proper(t)) {
            continue;
        }
        const uint32_t c[3] = {t.a, t.b, t.c};
        for (int e = 0; e < 3; ++e) {
            const uint32_t from = std::max(c[e], c[(e + 1) % 3]);
            const uint32_t to = std::min(c[e], c[(e + 1) % 3]);
            if (from < firstNew) {
                continue;
            }
            const T3DVECF& p = points[from];
            const T3DVECF& q = points[to];
            const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
            if (std::fabs(dx) > length || std::fabs(dy) > length || std::fabs(dz) > length ||
                !(std::hypot(dx, dy, dz) <= length)) {
                continue;
            }
            candidates.push_back({from, to});
        }
    }
    if (candidates.empty()) {
        return 0;
    }
    // The proper triangles around each point, by a counting sort.
    WorkArray<uint32_t> start(static_cast<size_t>(n) + 1, 0);
    for (const TRIANGLE& t : triangles) {
        if (proper(t)) {
            ++start[t.a + 1];
            ++start[t.b + 1];
            ++start[t.c + 1];
        }
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    WorkArray<uint32_t> around(start[n]);
    WorkArray<uint32_t> fill(start.begin(), start.end() - 1);
    for (uint32_t t = 0; t < triangles.size(); ++t) {
        if (proper(triangles[t])) {
            around[fill[triangles[t].a]++] = t;
            around[fill[triangles[t].b]++] = t;
            around[fill[triangles[t].c]++] = t;
        }
    }
    WorkArray<uint32_t> into(n);
    std::iota(into.begin(), into.end(), 0u);
    WorkArray<uint8_t> touched(n, 0);
    WorkArray<uint32_t> fromNeighbours;
    WorkArray<uint32_t> toNeighbours;
    WorkArray<uint32_t> common;
    uint32_t moved = 0;
    for (auto [from, to] : candidates) {
        if (touched[from] != 0 || touched[to] != 0) {
            continue;
        }
        uint32_t onEdge = 0;
        for (uint32_t k = start[from]; k < start[from + 1]; ++k) {
            const TRIANGLE& u = triangles[around[k]];
            onEdge += (u.a == to || u.b == to || u.c == to) ? 1 : 0;
        }
        Neighbours(from, start, around, triangles, fromNeighbours);
        Neighbours(to, start, around, triangles, toNeighbours);
        common.clear();
        std::set_intersection(fromNeighbours.begin(), fromNeighbours.end(), toNeighbours.begin(),
                              toNeighbours.end(), std::back_inserter(common));
        if (onEdge != 2 || common.size() != 2) {
            continue;
        }
        // A far corner with three neighbours would be left with two: the
        // two triangles that remain there would lie on one another.
        if (std::any_of(common.begin(), common.end(), [&](uint32_t w) {
                Neighbours(w, start, around, triangles, toNeighbours);
                return toNeighbours.size() <= 3;
            })) {
            continue;
        }
        // Both ends new: the one whose triangles turn the least goes. A
        // point where a curve crosses an edge lies on both faces of that
        // edge, and one a few units of the detail away on a single face
        // does not: moved onto the first, the second leaves its faces in
        // their planes, while the other way round both faces turn.
        if (to >= firstNew && SweptVolume(points, to, from, start, around, triangles) <
                                  SweptVolume(points, from, to, start, around, triangles)) {
            std::swap(from, to);
            Neighbours(from, start, around, triangles, fromNeighbours);
        }
        into[from] = to;
        ++moved;
        touched[from] = touched[to] = 1;
        for (uint32_t w : fromNeighbours) {
            touched[w] = 1;
        }
    }
    for (TRIANGLE& t : triangles) {
        t = TRIANGLE{into[t.a], into[t.b], into[t.c]};
    }
    return moved;
}

}  // namespace

uint32_t CollapseShortEdges(const WorkArray<T3DVECF>& points, uint32_t firstNew, double length,
                            WorkArray<TRIANGLE>& triangles)
{
    if (!(length > 0.0) || firstNew >= points.size()) {
        return 0;
    }
    // Each pass moves a point for good (it leaves every triangle); as a rule
    // two or three do it all. A point with many short edges loses one a
    // pass, so the passes are bounded, which keeps the work linear in the
    // mesh for every shape.
    uint32_t moved = 0;
    for (uint32_t k = 0; k < kMostCollapsePasses; ++k) {
        const uint32_t pass = CollapsePass(points, firstNew, length, triangles);
        if (pass == 0) {
            break;
        }
        moved += pass;
    }
    return moved;
}

}  // namespace meshaudit::pipeline
