/*
 * Checks the runtime's value types and integer helpers against hand-computed results: rectangles,
 * colours, vectors, 4x4 matrices, fixed-point math and the callback-driven sort. Most tests build
 * a small value, call one operation and compare the returned value or the object changed in place.
 * The matrix tests share ExpectMatrix, and later checks there lean on earlier ones, for example
 * Multiply serves as the reference for the Euler rotation. The sort tests pass a SortState through
 * the opaque context argument, so the same callbacks reorder the data and record how deep the
 * stack went.
 */
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelColor.h"
#include "engine/runtime/TorvelMath.h"
#include "engine/runtime/TorvelMatrix4.h"
#include "engine/runtime/TorvelQuickSort.h"
#include "engine/runtime/TorvelVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

TEST(Rect, EdgesAndHitTest)
{
    CRect r{0, 0, 10, 10};
    // The right and bottom edges count as inside, so (10, 10) hits a rectangle that ends at 10
    // while 11 misses.
    EXPECT_EQ(r.Contains(10, 10), 1);
    EXPECT_EQ(r.Contains(11, 5), 0);
    EXPECT_EQ(r.Contains(-1, 5), 0);
    EXPECT_EQ(r.ContainsPoint(CTorvelVector2{9.9f, 0.5f}), 1);
    CRect c{-5, 1, 0, 4};
    int x, y;
    // The width is 5, and -5 + 5 / 2 in integers gives -3, whereas halving the edge sum would
    // truncate -2.5 to -2. For y, 1 + 3 / 2 gives 2.
    c.GetCenter(x, y);
    EXPECT_EQ(x, -3); // toward zero
    EXPECT_EQ(y, 2);
    // Offset moves opposite edges together, so the 5 by 3 size survives the move.
    c.Offset(5, -1);
    EXPECT_EQ(c, (CRect{0, 0, 5, 3}));
    c.SetSize(7, 8);
    EXPECT_EQ(c.Width(), 7);
    EXPECT_EQ(c.GetHeight(), 8);
    CRect d;
    EXPECT_EQ(d.Set(1, 2, 3, 4), (CRect{1, 2, 3, 4}));
}

TEST(Rect, FitAspect)
{
    // One row holds the input, the wanted width-to-height ratio, the share of spare room put
    // before the result, the return value and the rectangle expected afterwards.
    struct Case {
        CRect in;
        float aspect;
        float align;
        int result;
        CRect out;
    };
    // A 200x100 input at ratio 1 shrinks to 100x100 and leaves 100 spare: alignment 0.5 puts 50 on
    // the left, 0 puts none there. In the tall input, alignment 1 puts the whole spare 100 above.
    // A 160x90 input already has the ratio 16:9 and stays as it is, still with result 1. A zero
    // width or a zero ratio returns 0 and leaves the rectangle unchanged.
    const Case cases[] = {
        {{0, 0, 200, 100}, 1.0f, 0.5f, 1, {50, 0, 150, 100}},
        {{0, 0, 200, 100}, 1.0f, 0.0f, 1, {0, 0, 100, 100}},
        {{0, 0, 100, 200}, 1.0f, 1.0f, 1, {0, 100, 100, 200}},
        {{10, 10, 170, 100}, 16.0f / 9.0f, 0.5f, 1, {10, 10, 170, 100}},
        {{0, 0, 0, 100}, 1.0f, 0.5f, 0, {0, 0, 0, 100}},
        {{0, 0, 100, 100}, 0.0f, 0.5f, 0, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        CRect r = c.in;
        EXPECT_EQ(r.FitAspect(c.aspect, c.align), c.result);
        EXPECT_EQ(r, c.out) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(TorvelColor, WordConversions)
{
    CTorvelColor c;
    // The word is laid out as alpha, red, green, blue from the top byte down, so 0x80 becomes an
    // alpha of 128/255, which must pack back to exactly 0x80.
    c.FromARGB(0x80FF0000u);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
    EXPECT_EQ(c.ToARGB(), 0x80FF0000u);
    // 0.999 * 255 is 254.745, so rounding to nearest would give 255 here.
    c.Set(0.999f, 0, 0, 1);
    EXPECT_EQ((c.ToARGB() >> 16) & 0xFF, 254u); // truncated
    // Each channel is clamped before packing: 1.5 gives FF, -0.2 gives 00, 0.5 * 255 = 127.5 gives
    // 7F, and alpha 2.0 gives FF. Without the clamp an excess would spill into a neighbouring
    // channel.
    c.Set(1.5f, -0.2f, 0.5f, 2.0f);             // out of range stays in its own channel
    EXPECT_EQ(c.ToARGB(), 0xFFFF007Fu);
    c.Set(1, 1, 1, 1);
    EXPECT_EQ(c.ToRGB565(), 0xFFFF);
    EXPECT_EQ(c.ToRGB555(), 0x7FFF);
    EXPECT_EQ(c.ToRGB444(), 0x0FFF);
    // Three different bytes reveal swapped channels, which pure white cannot. The fields are 2, 13
    // and 10, packed as 0x11AA.
    c.FromARGB(0xFF123456u);
    EXPECT_EQ(c.ToRGB565(), ((0x12 >> 3) << 11) | ((0x34 >> 2) << 5) | (0x56 >> 3));
}

TEST(TorvelColor, ChannelOperations)
{
    CTorvelColor a{0.2f, 0.4f, 0.6f, 0.8f}, b{0.4f, 0.2f, 0.2f, 0.2f}, r;
    CTorvelColor::Lerp(r, a, b, 0.5f);
    EXPECT_FLOAT_EQ(r.r, 0.3f);
    EXPECT_FLOAT_EQ(r.a, 0.5f);
    // Alpha is carried over and not inverted; 1 - 0.8 would have given 0.2.
    CTorvelColor::Invert(r, a);
    EXPECT_FLOAT_EQ(r.r, 0.8f);
    EXPECT_FLOAT_EQ(r.a, 0.8f);
    CTorvelColor::Multiply(r, a, b);
    EXPECT_FLOAT_EQ(r.g, 0.08f);
    // Float channels may go negative, as 0.2 - 0.4 does here; the clamp belongs to packing, not to
    // the arithmetic.
    CTorvelColor::Subtract(r, a, b);
    EXPECT_FLOAT_EQ(r.r, -0.2f);
    // r still holds non-zero channels from the subtraction, so the zero word proves that a null
    // pointer clears them.
    r.InitFromPointer(nullptr);
    EXPECT_EQ(r.ToARGB(), 0u);
}

TEST(TorvelVector, LengthsAndDirections)
{
    CTorvelVector2 v{3, 4};
    // Normalise returns the length from before the scaling, 5 for (3, 4), and leaves a unit vector
    // behind.
    EXPECT_FLOAT_EQ(v.Normalise(), 5.0f);
    EXPECT_FLOAT_EQ(v.Length(), 1.0f);
    // A vector this short is reported with its true length but not scaled, which avoids dividing
    // by a value close to zero.
    CTorvelVector2 tiny{0.00005f, 0};
    EXPECT_FLOAT_EQ(tiny.Normalise(), 0.00005f);
    EXPECT_FLOAT_EQ(tiny.x, 0.00005f);
    CTorvelVector2 s{0, 2};
    EXPECT_FLOAT_EQ(s.SetLength(5), 2.0f);
    EXPECT_FLOAT_EQ(s.y, 5.0f);
    CTorvelVector2 r{1, 0};
    r.Rotate(3.14159265f / 2);
    EXPECT_EQ(r.NearlyEqual(CTorvelVector2{0, 1}, 1e-5f), 1);
    // Angle changes the vector it is called on: a y of zero is replaced by 0.00001 and stays that
    // way after the call.
    CTorvelVector2 flat{1, 0};
    flat.Angle();
    EXPECT_FLOAT_EQ(flat.y, 0.00001f);
    // Equal magnitudes count as vertical, and signs are ignored.
    EXPECT_EQ((CTorvelVector2{1, -1}).IsMostlyVertical(), 1);
    EXPECT_EQ((CTorvelVector2{2, -1}).IsMostlyVertical(), 0);
}

TEST(TorvelVector, MajorAxisAndCross)
{
    struct Case {
        CTorvelVector3 v;
        int axis;
    };
    // Components are compared by magnitude and a tie goes to the lower axis: (0, -3, 3) gives 1,
    // and (1, 1, 1) gives 0.
    const Case cases[] = {
        {{1, -1, 0.5f}, 0}, {{1, 1, 1}, 0}, {{0, 0, -2}, 2}, {{0, -3, 3}, 1}, {{1, 2, 2}, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.v.MajorAxis(), c.axis) << c.v.x << "," << c.v.y << "," << c.v.z;
    CTorvelVector3 r;
    // X cross Y must give +Z, which fixes both the operand order and the handedness.
    CTorvelVector3::Cross(r, CTorvelVector3{1, 0, 0}, CTorvelVector3{0, 1, 0});
    EXPECT_EQ(r.NearlyEqual(CTorvelVector3{0, 0, 1}, 1e-6f), 1);
}

namespace {
// Compares the sixteen stored elements in memory order, naming the index of a mismatch. The
// expected vector needs at least 16 values, since its indexing is unchecked.
void ExpectMatrix(const CTorvelMatrix4& m, const std::vector<float>& expected)
{
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(m.m[k], expected[k], 1e-5f) << "m" << k;
}
} // namespace

TEST(TorvelMatrix4, Products)
{
    CTorvelMatrix4 a, b, r;
    for (int k = 0; k < 16; ++k) {
        a.m[k] = static_cast<float>(k + 1);
        b.m[k] = static_cast<float>(16 - k);
    }
    // Elements are stored row by row for this product: m[0] is row (1, 2, 3, 4) of a times column
    // (16, 12, 8, 4) of b, so 16 + 24 + 24 + 16 = 80.
    r.Multiply(a, b);
    ExpectMatrix(r, {80, 70, 60, 50, 240, 214, 188, 162, 400, 358, 316, 274, 560, 502, 444, 386});
    a.Multiply(a, b); // the result may be an operand
    ExpectMatrix(a, {80, 70, 60, 50, 240, 214, 188, 162, 400, 358, 316, 274, 560, 502, 444, 386});

    CTorvelMatrix4 p, q, part;
    for (int k = 0; k < 16; ++k) {
        p.m[k] = static_cast<float>(k + 1);
        q.m[k] = static_cast<float>(16 - k);
        // The fill value shows which elements Multiply3x3 leaves alone: the last column and the
        // last row must still read -1.
        part.m[k] = -1;
    }
    part.Multiply3x3(p, q);
    ExpectMatrix(part, {64, 58, 52, -1, 208, 190, 172, -1, 352, 322, 292, -1, -1, -1, -1, -1});
}

TEST(TorvelMatrix4, RotationsAndRigidInverse)
{
    CTorvelMatrix4 z;
    z.SetRotationZ(3.14159265f / 2);
    CTorvelVector3 v{1, 0, 0};
    z.TransformPoint(v);
    EXPECT_EQ(v.NearlyEqual(CTorvelVector3{0, 1, 0}, 1e-6f), 1);

    CTorvelMatrix4 euler, x, y, xy, expected;
    // The Euler matrix must equal X times Y times Z in that order. Rotation products do not
    // commute, so three different angles expose a changed order.
    euler.SetRotationEuler(0.3f, -0.7f, 1.1f);
    x.SetRotationX(0.3f);
    y.SetRotationY(-0.7f);
    z.SetRotationZ(1.1f);
    xy.Multiply(x, y);
    expected.Multiply(xy, z);
    ExpectMatrix(euler, std::vector<float>(expected.m, expected.m + 16));

    CTorvelMatrix4 axis;
    // Turning about the unit Z axis must match SetRotationZ; z was rebuilt with 1.1 above and no
    // longer holds the quarter turn.
    axis.SetRotationAxis(CTorvelVector3{0, 0, 1}, 1.1f);
    ExpectMatrix(axis, std::vector<float>(z.m, z.m + 16));

    CTorvelMatrix4 rigid = euler;
    // These slots lie outside the 3x3 rotation part, so the matrix gains an offset while its
    // rotation stays intact.
    rigid.m[3] = 4;
    rigid.m[7] = -2;
    rigid.m[11] = 9;
    CTorvelVector3 p{1.5f, -3, 2}, q = p;
    rigid.TransformPoint(q);
    // The transformed point is copied first, because InverseTransformPoint overwrites its argument
    // and q is needed again for the inverted matrix.
    CTorvelVector3 back = q;
    rigid.InverseTransformPoint(back);
    EXPECT_EQ(back.NearlyEqual(p, 1e-4f), 1);
    CTorvelMatrix4 inverse = rigid;
    inverse.InvertRigid();
    inverse.TransformPoint(q);
    EXPECT_EQ(q.NearlyEqual(p, 1e-4f), 1);
}

TEST(TorvelMatrix4, Projections)
{
    CTorvelMatrix4 f;
    // With near 1 and far 3, m[10] is -(3 + 1) / (3 - 1) = -2 and m[14] is -2 * 3 * 1 / (3 - 1) =
    // -3.
    f.SetFrustum(-1, 1, -1, 1, 1, 3);
    ExpectMatrix(f, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0});
    CTorvelMatrix4 p;
    // A 90 degree field of view at near distance 1 reaches tan(45°) = 1 to each side, which is the
    // same frustum as above.
    p.SetPerspective(3.14159265f / 2, 1, 1, 3);
    ExpectMatrix(p, std::vector<float>(f.m, f.m + 16));
    CTorvelMatrix4 look;
    // Looking down -Z from (0, 0, 5) needs no rotation, only a shift by -5. It sits in m[14], not
    // in m[11] where the rigid matrix above keeps its third offset.
    look.SetLookAtUp(CTorvelVector3{0, 0, 5}, CTorvelVector3{0, 0, 0});
    ExpectMatrix(look, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1});
}

TEST(TorvelMath, FixedPointAndIntegers)
{
    // Values carry 8 fractional bits, so 256 stands for 1.0: 128 / 512 is 0.5 / 2 = 0.25, stored
    // as 64. Division by zero yields 0.
    EXPECT_EQ(TorvelFixedDiv(128, 512), 64);
    EXPECT_EQ(TorvelFixedDiv(0, 5), 0);
    EXPECT_EQ(TorvelFixedDiv(5, 0), 0);
    EXPECT_EQ(TorvelFixedDiv(77, 256), 77);
    EXPECT_EQ(TorvelFixedDiv(-9, -9), 256);
    EXPECT_EQ(TorvelFixedDiv(1 << 24, 512), 1 << 23); // no overflow in between
    EXPECT_EQ(TorvelFixedSqrt(256), 256);
    // The integer root is taken first and then scaled by 16, the root of 256: 10 * 16 = 160, or
    // 0.625. For INT_MAX the root is cut to 46340 before scaling.
    EXPECT_EQ(TorvelFixedSqrt(100), 160);
    EXPECT_EQ(TorvelFixedSqrt(INT_MAX), 46340 * 16);
    EXPECT_EQ(TorvelFixedPow(512, 512), 1024);
    // INT_MIN has no positive counterpart in an int, so it comes back unchanged and callers cannot
    // rely on a non-negative result.
    EXPECT_EQ(TorvelAbs(INT_MIN), INT_MIN);
    EXPECT_EQ(TorvelAbs(-3), 3);
    EXPECT_EQ(TorvelIsPowerOfTwo(64), 1);
    EXPECT_EQ(TorvelIsPowerOfTwo(0), 0);
    // INT_MIN has a single bit set, yet only positive numbers qualify.
    EXPECT_EQ(TorvelIsPowerOfTwo(INT_MIN), 0);
    EXPECT_EQ(TorvelIsPowerOfTwo(12), 0);
    EXPECT_FLOAT_EQ(TorvelAtan2(1, 1), 0.78539819f);
}

namespace {
// Travels through the sort as its context: the data being ordered and the lowest stack address
// seen during comparisons.
struct SortState {
    std::vector<int> items;
    uintptr_t lowestStack = UINTPTR_MAX;
};

// Returns a positive number when item i is larger. The subtraction suits the small values used
// here; values far apart could overflow it.
int CompareItems(TorvelContext context, int i, int j)
{
    auto* state = reinterpret_cast<SortState*>(context);
    // The address of a local stands in for the stack pointer, and volatile keeps the variable in
    // memory. On a stack that grows downwards, a lower address means a deeper call.
    volatile char marker = 0;
    const auto here = reinterpret_cast<uintptr_t>(&marker);
    if (here < state->lowestStack) state->lowestStack = here;
    return state->items[i] - state->items[j];
}

void SwapItems(TorvelContext context, TorvelContext, int i, int j)
{
    auto* state = reinterpret_cast<SortState*>(context);
    std::swap(state->items[i], state->items[j]);
}
} // namespace

TEST(TorvelQuickSort, SortsDescending)
{
    const std::vector<std::vector<int>> inputs = {{3, 1, 2}, {5, 5, 1, 5, 0},      {1}, {},
                                                  {2, 1},    {1, 2, 3, 4, 5, 6, 7}};
    for (const auto& input : inputs) {
        SortState state{input};
        // The size becomes an int before 1 is subtracted, so an empty input passes a last index of
        // -1 instead of a wrapped unsigned value.
        TorvelQuickSort(reinterpret_cast<TorvelContext>(&state), 0, 0,
                        static_cast<int>(input.size()) - 1, CompareItems, SwapItems);
        std::vector<int> expected = input;
        // Sorting ascending through reverse iterators leaves the vector in descending order.
        std::sort(expected.rbegin(), expected.rend());
        EXPECT_EQ(state.items, expected);
    }
}

TEST(TorvelQuickSort, SortedInputKeepsTheStackShallow)
{
    SortState state;
    // 5000 down to 1 is already the final order, the input on which a quicksort with a badly
    // placed pivot recurses once per item.
    for (int k = 0; k < 5000; ++k) state.items.push_back(5000 - k);
    volatile char top = 0;
    TorvelQuickSort(reinterpret_cast<TorvelContext>(&state), 0, 0, 4999, CompareItems, SwapItems);
    EXPECT_TRUE(std::is_sorted(state.items.rbegin(), state.items.rend()));
    // The distance from this frame to the deepest comparison. A limit of 64 KB over 5000 items
    // allows about 13 bytes per item, too little for one frame each.
    const uintptr_t depth = reinterpret_cast<uintptr_t>(&top) - state.lowestStack;
    EXPECT_LT(depth, 64u * 1024u); // a frame per item would take far more
}
