#include "repair/pipeline/CutBack.h"
#include "containers/FlatMap.h"
#include "repair/arrangement/PlaceKey.h"

#include <algorithm>
#include <cmath>

namespace meshaudit::pipeline {

namespace {

constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

uint64_t PairKey(uint32_t high, uint32_t low)
{
    return (uint64_t{high} << 32) | low;
}

arrangement::PlaceKey PlaceOf(const T3DVECF& c)
{
    const double xyz[3] = {c.x, c.y, c.z};
    return arrangement::PlaceKey::Of(xyz);
}

// The box diagonal of the used points.
double UsedDiagonal(const MeshRecord& mesh, const WorkArray<uint32_t>& canonical)
{
    T3DVECF lo{0, 0, 0}, hi{0, 0, 0};
    bool first = true;
    for (uint32_t p = 0; p < mesh.pointCount; ++p) {
        if (canonical[p] != p) {
            continue;
        }
        const T3DVECF& c = mesh.points[p];
        lo = first ? c : T3DVECF{std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = first ? c : T3DVECF{std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
        first = false;
    }
    return std::hypot(hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
}

}  // namespace

bool CutBackAtSharedPlaces(const MeshRecord& mesh, const WorkArray<uint32_t>& part, CutBackResult& out)
{
    out = CutBackResult{};
    // Each used point named by the smallest used index at its place.
    WorkArray<uint32_t> canonical(mesh.pointCount, kNoIndex);
    for (uint32_t t = 0; t < mesh.triangleCount; ++t) {
        const TRIANGLE& tri = mesh.triangles[t];
        canonical[tri.a] = canonical[tri.b] = canonical[tri.c] = 0;
    }
    FlatMap<arrangement::PlaceKey, arrangement::PlaceHash> firstAt;
    firstAt.Reserve(mesh.pointCount);
    WorkArray<uint8_t> shared(mesh.pointCount, 0);
    bool anyShared = false;
    for (uint32_t p = 0; p < mesh.pointCount; ++p) {
        if (canonical[p] != kNoIndex) {
            const auto [first, added] = firstAt.Emplace(PlaceOf(mesh.points[p]), p);
            canonical[p] = first;
            shared[first] |= added ? 0 : 1;
            anyShared |= !added;
        }
    }
    if (!anyShared) {
        return false;
    }
    // At each shared place, each part's triangles there: the sum of their
    // area vectors and of their areas, whose ratio is 1 for a flat fan.
    FlatMap<uint64_t, IdHash> slotOf;
    WorkArray<uint64_t> slotKey;
    WorkArray<T3DVECF> normalSum;
    WorkArray<double> areaSum;
    for (uint32_t t = 0; t < mesh.triangleCount; ++t) {
        const TRIANGLE& tri = mesh.triangles[t];
        const T3DVECF& a = mesh.points[tri.a];
        const T3DVECF& b = mesh.points[tri.b];
        const T3DVECF& c = mesh.points[tri.c];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        const T3DVECF n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
        for (const uint32_t corner : {tri.a, tri.b, tri.c}) {
            const uint32_t place = canonical[corner];
            if (shared[place] == 0) {
                continue;
            }
            const uint64_t key = PairKey(place, part[t]);
            const auto [slot, added] = slotOf.Emplace(key, static_cast<uint32_t>(slotKey.size()));
            if (added) {
                slotKey.push_back(key);
                normalSum.push_back(T3DVECF{0, 0, 0});
                areaSum.push_back(0.0);
            }
            normalSum[slot] = T3DVECF{normalSum[slot].x + n.x, normalSum[slot].y + n.y, normalSum[slot].z + n.z};
            areaSum[slot] += std::hypot(n.x, n.y, n.z);
        }
    }
    // The part that stays at each place: the flattest, then the lowest.
    WorkArray<uint32_t> stays(mesh.pointCount, kNoIndex);
    WorkArray<double> flattest(mesh.pointCount, -1.0);
    WorkArray<uint32_t> partsAt(mesh.pointCount, 0);
    for (uint32_t k = 0; k < slotKey.size(); ++k) {
        const auto place = static_cast<uint32_t>(slotKey[k] >> 32);
        const auto which = static_cast<uint32_t>(slotKey[k]);
        const T3DVECF& n = normalSum[k];
        const double flat = areaSum[k] > 0.0 ? std::hypot(n.x, n.y, n.z) / areaSum[k] : 0.0;
        if (flat > flattest[place] || (flat == flattest[place] && which < stays[place])) {
            flattest[place] = flat;
            stays[place] = which;
        }
        ++partsAt[place];
    }
    for (uint32_t p = 0; p < mesh.pointCount; ++p) {
        out.places += partsAt[p] >= 2 ? 1 : 0;
    }
    if (out.places == 0) {
        out = CutBackResult{};
        return false;
    }
    const double reach = kCutBackFraction * UsedDiagonal(mesh, canonical);
    out.points.assign(mesh.points, mesh.points + mesh.pointCount);
    // The new point on side u -> v of a part cut back at u, shared by the
    // two triangles of that side.
    FlatMap<uint64_t, IdHash> made;
    const auto onSide = [&](uint32_t u, uint32_t v) {
        const auto next = static_cast<uint32_t>(out.points.size());
        const auto [at, added] = made.Emplace(PairKey(u, v), next);
        if (added) {
            const T3DVECF& a = mesh.points[u];
            const T3DVECF& b = mesh.points[v];
            const double length = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
            const double f = length > 4.0 * reach ? reach / length : 0.25;
            out.points.push_back(T3DVECF{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)});
        }
        return at;
    };
    for (uint32_t t = 0; t < mesh.triangleCount; ++t) {
        const TRIANGLE& tri = mesh.triangles[t];
        uint32_t c[3] = {canonical[tri.a], canonical[tri.b], canonical[tri.c]};
        bool cut[3];
        int count = 0;
        for (int k = 0; k < 3; ++k) {
            cut[k] = partsAt[c[k]] >= 2 && stays[c[k]] != part[t];
            count += cut[k] ? 1 : 0;
        }
        if (count == 0) {
            out.triangles.push_back(TRIANGLE{c[0], c[1], c[2]});
            out.triangleFrom.push_back(t);
            continue;
        }
        ++out.trianglesCut;
        if (count == 3) {
            continue;
        }
        // Turned (the same orientation) so that, with one corner cut, it
        // comes first, and with two, the one left comes last.
        for (int r = 0; r < 3 && (count == 1 ? !cut[0] : cut[2]); ++r) {
            std::rotate(c, c + 1, c + 3);
            std::rotate(cut, cut + 1, cut + 3);
        }
        if (count == 1) {
            // a cut: the quadrilateral ab, b, c, ca stays.
            const uint32_t ab = onSide(c[0], c[1]), ca = onSide(c[0], c[2]);
            out.triangles.push_back(TRIANGLE{ab, c[1], c[2]});
            out.triangles.push_back(TRIANGLE{ab, c[2], ca});
            out.triangleFrom.push_back(t);
            out.triangleFrom.push_back(t);
        } else {
            // a and b cut: the triangle bc, c, ca stays.
            const uint32_t bc = onSide(c[1], c[2]), ca = onSide(c[0], c[2]);
            out.triangles.push_back(TRIANGLE{bc, c[2], ca});
            out.triangleFrom.push_back(t);
        }
    }
    return true;
}

}  // namespace meshaudit::pipeline
