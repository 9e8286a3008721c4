/*
 * Exercises the concrete container types that the engine uses, rather than the templates in
 * general. The first test stores, copies and removes elements in the string, number and character
 * arrays. The second fills the map from hashed names to curve creators and checks which creator a
 * repeated or absent name yields.
 */
#include "engine/runtime/EasingCurveMap.h"
#include "engine/runtime/TorvelArrays.h"

#include <gtest/gtest.h>

namespace {
IEasingCurve* MakeNothing(int, const float*) { return nullptr; }
// The pointer is made up and must not be dereferenced. The tests compare the addresses of the
// creators and never call them.
IEasingCurve* MakeOther(int, const float*) { return reinterpret_cast<IEasingCurve*>(0x10); }
} // namespace

TEST(TorvelContainerInstances, PlainArrays)
{
    CTorvelStringArray names;
    names.SetAt(2, CTorvelString(L"c"));
    EXPECT_EQ(names.Count(), 3);
    EXPECT_EQ(names.At(0).Data(), nullptr); // new string slots are empty
    CTorvelStringArray copy(names);
    // Freeing the source before the copy is read shows that the copy has storage of its own.
    names.Free();
    EXPECT_EQ(copy.At(2), CTorvelString(L"c"));

    CTorvelIntArray history;
    history.SetAt(history.Count(), -3);
    history.SetAt(history.Count(), 4);
    history.RemoveRange(0, 1);
    EXPECT_EQ(history.Count(), 1);
    EXPECT_EQ(history.At(0), 4);

    CTorvelFloatArray times;
    times.SetAt(0, 0.25f);
    CTorvelCharArray chars;
    chars.SetAt(0, 'q');
    EXPECT_FLOAT_EQ(times.At(0), 0.25f);
    EXPECT_EQ(chars.At(0), 'q');
}

TEST(TorvelContainerInstances, CurveCreatorsByName)
{
    CEasingCurveMap curves;
    EXPECT_EQ(curves.Add(CTorvelHashedString(L"none"), MakeNothing), 1);
    EXPECT_EQ(curves.Add(CTorvelHashedString(L"linear"), MakeOther), 1);
    // A present name keeps the creator it has.
    EXPECT_EQ(curves.Add(CTorvelHashedString(L"none"), MakeOther), 0);
    const int index = curves.Find(CTorvelHashedString(L"none"));
    ASSERT_GE(index, 0);
    EXPECT_EQ(curves.At(index).value, &MakeNothing);
    EXPECT_EQ(curves.Find(CTorvelHashedString(L"bounce")), -1);
    // An absent name reads as a null creator with the empty name's hash on its slot.
    CEasingCurveMap empty;
    EXPECT_EQ(empty.Get(CTorvelHashedString(L"x")), nullptr);
    CTorvelMapEntry<CTorvelHashedString, TorvelEasingCurveCreator> blank;
    EXPECT_EQ(blank.key.GetHash(), 0x811C1CD9u);
    EXPECT_EQ(blank.value, nullptr);
}
