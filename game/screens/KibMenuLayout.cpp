#include "game/screens/KibMenuLayout.h"

namespace {
constexpr float kAnchorX = 0.5f;
constexpr float kAnchorY = 0.7f;
// The corner button sits 2.5 of its own sizes right of and below the anchor.
constexpr float kCornerDivisor = 13.0f;
constexpr float kCornerOffset = 2.5f;
} // namespace

CKibMenuLayout::CKibMenuLayout(float width, float height) : w(width), h(height)
{
    anchor.Set(kAnchorX * w, kAnchorY * h);
    const float offset = kCornerOffset * h / kCornerDivisor;
    corner.Set(anchor.x + offset, anchor.y + offset);
    cornerHalf = h / kCornerDivisor;
}
