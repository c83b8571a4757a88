/*
 * Tells whether two world-space shapes overlap and where a ray enters one, with free functions
 * that share no state. overlaps() puts its two shapes in a fixed order, then compares a squared
 * distance with a squared radius sum, except for two boxes, which go through a separating-axis
 * test. Work against a box is done in the box's own frame, where it is centred and axis-aligned.
 * rayEnters() picks the test by kind; distance and normal are written on a hit and left alone on a
 * miss.
 */
#include "engine/physics/detail/ShapeQueries.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ts::detail {
namespace {

float lengthSq(const glm::vec3& v) { return glm::dot(v, v); }

// A capsule is treated as a core segment plus a radius. dims.y is half the segment's length; at
// zero both ends coincide, which the distance functions below accept as a point.
glm::vec3 segmentStart(const WorldShape& c) { return c.center - c.axes[1] * c.dims.y; }
glm::vec3 segmentEnd(const WorldShape& c) { return c.center + c.axes[1] * c.dims.y; }

// Projects p on the segment and clamps to its ends. With a = (0,0,0), b = (4,0,0), p = (6,3,0), t
// is 24/16 = 1.5, clamped to 1, and the result is 4 + 9 = 13.
float pointSegmentDistSq(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float len2 = lengthSq(ab);
    float t = len2 > 0.f ? glm::dot(p - a, ab) / len2 : 0.f;
    t = std::clamp(t, 0.f, 1.f);
    return lengthSq(p - (a + ab * t));
}

// Closest points of two segments (p1-q1, p2-q2), after Ericson's Real-Time Collision Detection.
float segmentSegmentDistSq(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2, const glm::vec3& q2) {
    constexpr float eps = 1e-12f;
    const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = lengthSq(d1), e = lengthSq(d2), f = glm::dot(d2, r);
    float s = 0.f, t = 0.f;
    // Segments shrunk to points are split off first, since the divisions by a and e below need
    // non-zero lengths.
    if (a <= eps && e <= eps) return lengthSq(r);
    if (a <= eps) {
        t = std::clamp(f / e, 0.f, 1.f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.f, 1.f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments bring denom to zero and have no single closest pair, so s starts
            // at 0 and t follows from it. The threshold scales with a * e, so the lengths of the
            // segments do not change what counts as parallel.
            s = denom > eps * a * e ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
            t = (b * s + f) / e;
            // When t leaves the second segment it is pinned to that end, and s must then be solved
            // again for the pinned point: (b * t - c) / a, which is -c / a at t = 0 and (b - c) /
            // a at t = 1.
            if (t < 0.f) {
                t = 0.f;
                s = std::clamp(-c / a, 0.f, 1.f);
            } else if (t > 1.f) {
                t = 1.f;
                s = std::clamp((b - c) / a, 0.f, 1.f);
            }
        }
    }
    return lengthSq((p1 + d1 * s) - (p2 + d2 * t));
}

// Squared distance from a segment to a box, both in the box's frame: the distance along the
// segment is convex and piecewise quadratic, with pieces bounded where the segment crosses a
// face plane; each piece is minimised exactly.
float segmentBoxDistSq(const glm::vec3& a, const glm::vec3& d, const glm::vec3& h) {
    // Room for the two ends and at most two face crossings on each of three axes: 2 + 3 * 2 = 8.
    float cuts[8];
    int n = 0;
    cuts[n++] = 0.f;
    cuts[n++] = 1.f;
    for (int i = 0; i < 3; ++i) {
        // A segment that hardly moves along this axis has no useful crossing, and dividing by d[i]
        // would blow up.
        if (std::abs(d[i]) < 1e-12f) continue;
        for (float face : {-h[i], h[i]}) {
            const float t = (face - a[i]) / d[i];
            if (t > 0.f && t < 1.f) cuts[n++] = t;
        }
    }
    std::sort(cuts, cuts + n);
    float best = std::numeric_limits<float>::max();
    for (int k = 0; k + 1 < n; ++k) {
        const float t0 = cuts[k], t1 = cuts[k + 1];
        // No face plane is crossed inside a piece, so its midpoint tells which faces the whole
        // piece lies beyond. For h = (1,1,1), a = (3,0,0), d = (-1,0,0) there is one piece, mid x
        // is 2.5, off is 2, and A, B, C are 1, -4, 4; the minimum at t = 2 is clamped to 1, giving
        // 1.
        const float mid = 0.5f * (t0 + t1);
        // Sum over the axes outside the box of (a + t d - face)^2 = A t^2 + B t + C.
        float A = 0.f, B = 0.f, C = 0.f;
        for (int i = 0; i < 3; ++i) {
            const float x = a[i] + mid * d[i];
            float face;
            if (x > h[i])
                face = h[i];
            else if (x < -h[i])
                face = -h[i];
            else
                continue;
            const float off = a[i] - face;
            A += d[i] * d[i];
            B += 2.f * off * d[i];
            C += off * off;
        }
        // A of zero means the distance does not change along the piece, so its start serves as
        // well as any other point.
        float t = t0;
        if (A > 0.f) t = std::clamp(-B / (2.f * A), t0, t1);
        auto value = [&](float u) { return (A * u + B) * u + C; };
        best = std::min({best, value(t), value(t0), value(t1)});
    }
    // Rounding in the polynomial can dip just below zero, which no squared distance may.
    return std::max(best, 0.f);
}

// The axes are orthonormal, so the transpose is the inverse rotation.
glm::vec3 toLocal(const WorldShape& box, const glm::vec3& p) { return glm::transpose(box.axes) * (p - box.center); }

float pointBoxDistSq(const WorldShape& box, const glm::vec3& p) {
    const glm::vec3 local = toLocal(box, p);
    // Clamping gives the nearest point of the box; a point inside clamps to itself and has
    // distance 0.
    return lengthSq(local - glm::clamp(local, -box.dims, box.dims));
}

// Separating axes of two boxes, after Ericson's OBB test. The small epsilon keeps near
// parallel edge pairs from making up a separating axis out of rounding.
bool boxesOverlap(const WorldShape& a, const WorldShape& b) {
    constexpr float eps = 1e-6f;
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // R holds b's axes in a's frame, and t below holds the centre offset in that frame, so
            // a's own axes need no further projection.
            R[i][j] = glm::dot(a.axes[i], b.axes[j]);
            AbsR[i][j] = std::abs(R[i][j]) + eps;
        }
    const glm::vec3 tw = b.center - a.center;
    const float t[3] = {glm::dot(tw, a.axes[0]), glm::dot(tw, a.axes[1]), glm::dot(tw, a.axes[2])};
    const glm::vec3& ea = a.dims;
    const glm::vec3& eb = b.dims;
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        // One axis on which the centres lie further apart than both projected half extents proves
        // separation. Two aligned unit half-extent boxes with t[0] = 3 stop here, as 3 exceeds
        // about 2.
        if (std::abs(t[i]) >= ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        if (std::abs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) >= ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        // The last nine axes are cross products of an edge of each box. They are not normalised:
        // both sides of the comparison scale by the same length, so the outcome holds.
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            const float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            if (std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) >= ra + rb) return false;
        }
    }
    return true;
}

bool capsuleBoxOverlap(const WorldShape& capsule, const WorldShape& box) {
    const glm::vec3 a = toLocal(box, segmentStart(capsule));
    const glm::vec3 d = toLocal(box, segmentEnd(capsule)) - a;
    const float r = capsule.dims.x;
    return segmentBoxDistSq(a, d, box.dims) < r * r;
}

// Sphere first, then capsule, then box: the pair functions below take them in that order.
int rank(ShapeKind k) { return k == ShapeKind::Sphere ? 0 : k == ShapeKind::Capsule ? 1 : 2; }

bool raySphere(const glm::vec3& c, float r, const glm::vec3& o, const glm::vec3& d, float maxT, float& t) {
    const glm::vec3 m = o - c;
    const float b = glm::dot(m, d);
    const float cc = lengthSq(m) - r * r;
    if (cc <= 0.f || b > 0.f) return false;  // inside, or outside and heading away
    // d is unit, so the quadratic's leading factor is 1 and is left out. For a unit sphere at the
    // origin, o = (-3,0,0) and d = (1,0,0), b is -3, cc is 8, disc is 1 and the entry is at 3 - 1
    // = 2.
    const float disc = b * b - cc;
    if (disc < 0.f) return false;
    const float hit = -b - std::sqrt(disc);
    if (hit > maxT) return false;
    t = std::max(hit, 0.f);
    return true;
}

bool rayBox(const WorldShape& box, const glm::vec3& o, const glm::vec3& d, float maxT, float& t, glm::vec3& normal) {
    const glm::vec3 lo = toLocal(box, o);
    const glm::vec3 ld = glm::transpose(box.axes) * d;
    const glm::vec3& h = box.dims;
    // A start strictly inside on all three axes is no entry; a start on a face goes on to the slab
    // test.
    if (std::abs(lo.x) < h.x && std::abs(lo.y) < h.y && std::abs(lo.z) < h.z) return false;
    float tNear = -std::numeric_limits<float>::max(), tFar = std::numeric_limits<float>::max();
    int axis = -1;
    float sign = 0.f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: the ray either runs outside them for good or is not
        // limited by them.
        if (std::abs(ld[i]) < 1e-12f) {
            if (std::abs(lo[i]) > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - lo[i]) / ld[i], t2 = (h[i] - lo[i]) / ld[i];
        float s = -1.f;  // heading +: in through the face on the negative side
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.f;
        }
        // The ray is in the box once it has passed the last of the near faces, so the largest t1
        // gives both the distance and the face normal. On a tie the earlier axis keeps the normal.
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
            sign = s;
        }
        tFar = std::min(tFar, t2);
    }
    if (axis < 0 || tNear > tFar || tFar < 0.f || tNear > maxT) return false;
    t = std::max(tNear, 0.f);
    normal = box.axes[axis] * sign;
    return true;
}

bool rayCapsule(const WorldShape& c, const glm::vec3& o, const glm::vec3& d, float maxT, float& t, glm::vec3& normal) {
    const float r = c.dims.x;
    const glm::vec3 p0 = segmentStart(c), p1 = segmentEnd(c);
    if (pointSegmentDistSq(o, p0, p1) < r * r) return false;
    bool hit = false;
    float best = maxT;
    const glm::vec3 u = c.axes[1];
    const float len = 2.f * c.dims.y;
    if (len > 0.f) {
        const glm::vec3 oc = o - p0;
        // Removing the part along the axis turns the side wall into a circle test in the plane
        // across the capsule.
        const glm::vec3 dp = d - u * glm::dot(d, u);
        const glm::vec3 ocp = oc - u * glm::dot(oc, u);
        const float a = lengthSq(dp), b = glm::dot(ocp, dp), cc = lengthSq(ocp) - r * r;
        const float disc = b * b - a * cc;
        // With a near zero the ray runs along the axis and can enter through a cap only.
        if (a > 1e-12f && disc >= 0.f) {
            const float th = (-b - std::sqrt(disc)) / a;
            const float s = glm::dot(oc + d * th, u);
            // The wall exists between the cap centres only; a hit with s outside 0 to len is left
            // to the caps.
            if (th >= 0.f && th <= best && s >= 0.f && s <= len) {
                best = th;
                normal = glm::normalize(ocp + dp * th);
                hit = true;
            }
        }
    }
    for (const glm::vec3& cap : {p0, p1}) {
        float th = 0.f;
        // best is passed as the range limit, so a cap replaces an earlier hit only when it is
        // nearer.
        if (raySphere(cap, r, o, d, best, th) && (!hit || th < best)) {
            best = th;
            normal = glm::normalize(o + d * th - cap);
            hit = true;
        }
    }
    if (hit) t = best;
    return hit;
}

} // namespace

bool overlaps(const WorldShape& x, const WorldShape& y) {
    // After the swap a never ranks above b, so a capsule here meets a capsule or a box, and a box
    // meets a box.
    const bool swap = rank(x.kind) > rank(y.kind);
    const WorldShape& a = swap ? y : x;
    const WorldShape& b = swap ? x : y;
    switch (a.kind) {
    case ShapeKind::Sphere: {
        const float r = a.dims.x;
        switch (b.kind) {
        case ShapeKind::Sphere: return lengthSq(a.center - b.center) < (r + b.dims.x) * (r + b.dims.x);
        case ShapeKind::Capsule:
            return pointSegmentDistSq(a.center, segmentStart(b), segmentEnd(b)) < (r + b.dims.x) * (r + b.dims.x);
        case ShapeKind::Box: return pointBoxDistSq(b, a.center) < r * r;
        }
        break;
    }
    case ShapeKind::Capsule: {
        if (b.kind == ShapeKind::Box) return capsuleBoxOverlap(a, b);
        const float r = a.dims.x + b.dims.x;
        return segmentSegmentDistSq(segmentStart(a), segmentEnd(a), segmentStart(b), segmentEnd(b)) < r * r;
    }
    case ShapeKind::Box: return boxesOverlap(a, b);
    }
    return false;
}

bool rayEnters(const WorldShape& s, const glm::vec3& origin, const glm::vec3& direction, float maxDistance, float& distance,
               glm::vec3& normal) {
    switch (s.kind) {
    case ShapeKind::Sphere:
        if (!raySphere(s.center, s.dims.x, origin, direction, maxDistance, distance)) return false;
        normal = glm::normalize(origin + direction * distance - s.center);
        return true;
    case ShapeKind::Capsule: return rayCapsule(s, origin, direction, maxDistance, distance, normal);
    case ShapeKind::Box: return rayBox(s, origin, direction, maxDistance, distance, normal);
    }
    return false;
}

} // namespace ts::detail
