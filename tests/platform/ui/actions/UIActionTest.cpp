/*
 * Checks how action names resolve to callbacks and how timed sequences run them. The registry maps
 * a name to a callback, and CreateSequence puts a new sequence in the list and registers its start
 * function under the same name. Calling that callback starts the sequence, and AdvanceAll on the
 * list then moves its clock forward. The handlers below write their name and widget to a shared
 * record, so the tests can follow what fired and for whom.
 */
#include "platform/ui/actions/UIActionList.h"
#include "platform/ui/actions/UIActionRegistry.h"
#include "platform/ui/actions/UIActionSequence.h"
#include "platform/ui/widgets/Widget.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/support/FakeUIServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {
struct Fired {
    std::vector<std::pair<std::string, CWidget*>> calls;
};
// Callbacks are plain functions without access to the fixture, so they reach the current test's
// record through this pointer, which is set only between SetUp and TearDown.
Fired* g_fired = nullptr;

int Owner(CWidget* w, TorvelContext)
{
    g_fired->calls.push_back({"owner", w});
    return 1;
}
int First(CWidget* w, TorvelContext)
{
    g_fired->calls.push_back({"first", w});
    return 1;
}
int Second(CWidget* w, TorvelContext)
{
    g_fired->calls.push_back({"second", w});
    return 1;
}

struct Actions : testing::Test {
    Fired fired;
    CFakeResourceManager resources;
    CFakeUIApplication application{&resources};
    // Members are destroyed in reverse order, so the registry goes before the list it points to,
    // and the application before its resources.
    UIActionList list;
    UIActionRegistry registry;
    void SetUp() override
    {
        g_fired = &fired;
        // Without this call CreateSequence has nowhere to put a sequence and returns null.
        registry.SetSequenceList(&list);
    }
    void TearDown() override { g_fired = nullptr; }
};

CTorvelString S(const char* s) { return CTorvelString(s); }
} // namespace

TEST_F(Actions, LevelsAndAppNames)
{
    EXPECT_EQ(registry.Register(S("toast_click"), UICallback{Owner, 3}, 1), 1);
    EXPECT_EQ(registry.Lookup(S("app:toast_click")).function, &Owner);
    EXPECT_EQ(registry.Lookup(S("app:toast_click")).context, 3u);
    // No handler is registered at level 0 yet, so the plain name falls back to the one at level 1.
    EXPECT_EQ(registry.Lookup(S("toast_click")).function, &Owner);
    // The "app:" prefix is reserved for lookups that go straight to level 1, so level 0 refuses
    // such a name with 2 and stores nothing.
    EXPECT_EQ(registry.Register(S("app:anything"), UICallback{First, 0}, 0), 2);
    EXPECT_EQ(registry.Lookup(S("app:anything")).function, nullptr);
    EXPECT_EQ(registry.Register(S("app:allowed"), UICallback{First, 0}, 1), 1);
    // Lookup strips one "app:" and searches level 1 for the rest, "app:allowed", which is the name
    // as it was registered.
    EXPECT_EQ(registry.Lookup(S("app:app:allowed")).function, &First);

    // A second registration replaces the callback and keeps one entry.
    const int before = registry.Count();
    // This goes to level 0 while Owner stays at level 1. Both share one entry, so the count is
    // unchanged: the plain name now gives Second and the "app:" name still gives Owner.
    registry.Register(S("toast_click"), UICallback{Second, 0}, 0);
    EXPECT_EQ(registry.Count(), before);
    EXPECT_EQ(registry.Lookup(S("toast_click")).function, &Second);
    EXPECT_EQ(registry.Lookup(S("app:toast_click")).function, &Owner);
    const UICallback none = registry.Lookup(S("missing"));
    EXPECT_EQ(none.function, nullptr);
    EXPECT_EQ(none.context, 0u);
    registry.Clear();
    EXPECT_EQ(registry.Lookup(S("toast_click")).function, nullptr);
}

TEST_F(Actions, SequenceShadowingAnOwnerHandlerCanStillCallIt)
{
    registry.Register(S("toast_click"), UICallback{Owner, 0}, 1);
    UIActionSequence* sequence = registry.CreateSequence(S("toast_click"));
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(list.Count(), 1);
    // What the loader does for a trigger naming the sequence itself.
    EXPECT_EQ(TE_OK, sequence->AddTrigger(0.0f, registry.Lookup(S("app:toast_click"))));
    UICallback invoke = registry.Lookup(S("toast_click"));
    ASSERT_EQ(invoke.function, &UIActionSequence::OnStart);
    CWidget widget;
    // The call starts the sequence, whose trigger at 0.0 fires within the start itself. Nothing is
    // left to wait for, so it is idle again without any AdvanceAll.
    EXPECT_EQ(invoke.Call(&widget), 1);
    ASSERT_EQ(fired.calls.size(), 1u);
    EXPECT_EQ(fired.calls[0].first, "owner");
    EXPECT_EQ(fired.calls[0].second, &widget);
    EXPECT_FALSE(sequence->IsRunning());
}

TEST_F(Actions, CreateSequenceWithoutAListMakesNothing)
{
    UIActionRegistry bare;
    // A failed creation must not leave a handler behind that points to no sequence, hence the
    // lookup as well.
    EXPECT_EQ(bare.CreateSequence(S("orphan")), nullptr);
    EXPECT_EQ(bare.Lookup(S("orphan")).function, nullptr);
    // An "app:" name is kept in the list but reachable by no handler name.
    UIActionSequence* hidden = registry.CreateSequence(S("app:hidden"));
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(registry.Lookup(S("app:hidden")).function, nullptr);
}

TEST_F(Actions, TimedTriggersSoundsAndVibrationsFireOncePerRun)
{
    resources.AddFile("click.wav", {1, 2, 3});
    UIActionSequence* sequence = registry.CreateSequence(S("flash"));
    sequence->SetApplication(&application);
    // The add functions return 1 when they accept an entry and 2 when they refuse it, here for a
    // negative time, an empty callback or a null sound.
    EXPECT_EQ(sequence->AddTrigger(0.0f, UICallback{First, 0}), 1);
    EXPECT_EQ(sequence->AddTrigger(1.5f, UICallback{Second, 0}), 1);
    EXPECT_EQ(sequence->AddTrigger(-1.0f, UICallback{Second, 0}), 2);
    EXPECT_EQ(sequence->AddTrigger(1.0f, UICallback{}), 2);
    IUISound* sound = resources.GetSound(S("click"), 0, 0);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sequence->AddSound(0.5f, sound), 1);
    EXPECT_EQ(sequence->AddSound(0.5f, nullptr), 2);
    EXPECT_EQ(sequence->AddVibration(1.0f, 0), 1);
    EXPECT_EQ(sequence->AddVibration(-0.1f, 0), 2);
    CFakeSound* fake = static_cast<CFakeSound*>(sound);

    CWidget widget;
    // Only the trigger at 0.0 fires at once; the others wait for the clock.
    registry.Lookup(S("flash")).Call(&widget);
    EXPECT_EQ(fired.calls.size(), 1u);
    EXPECT_TRUE(sequence->IsRunning());
    registry.Lookup(S("flash")).Call(nullptr); // ignored while running
    EXPECT_EQ(fired.calls.size(), 1u);

    // The clock reaches 1.0, which passes the sound at 0.5 and exactly meets the vibration at 1.0,
    // so an entry due at the current time counts as due.
    list.AdvanceAll(1.0f);
    EXPECT_EQ(fake->restarts.size(), 1u);
    EXPECT_EQ(fake->restarts[0].loop, 0);
    EXPECT_THAT(application.vibrations, ElementsAre(0));
    EXPECT_EQ(fired.calls.size(), 1u);
    // At 1.6 the last trigger, due at 1.5, has fired. The sequence then goes idle and lets go of
    // its widget.
    list.AdvanceAll(0.6f);
    ASSERT_EQ(fired.calls.size(), 2u);
    EXPECT_EQ(fired.calls[1].first, "second");
    EXPECT_EQ(fired.calls[1].second, &widget);
    EXPECT_FALSE(sequence->IsRunning());
    EXPECT_EQ(sequence->GetWidget(), nullptr);

    // Idle again: a new run fires everything once more.
    sequence->Start(&widget);
    // One large step covers all the remaining entries: two calls per run make four after the
    // second run.
    list.AdvanceAll(2.0f);
    EXPECT_EQ(fired.calls.size(), 4u);
    EXPECT_EQ(fake->restarts.size(), 2u);
    EXPECT_EQ(application.vibrations.size(), 2u);

    // Freeing the list gives the sound back to the resource manager.
    EXPECT_EQ(resources.References(sound), 1);
    // The reference from GetSound passed to the sequence with AddSound, so freeing the sequence
    // releases it. The sequence pointer is invalid from here on.
    list.FreeAll();
    EXPECT_EQ(resources.References(sound), 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(Actions, EmptySequenceGoesIdleAtOnce)
{
    UIActionSequence* sequence = registry.CreateSequence(S("nothing"));
    // With no entries there is nothing to wait for, so the start ends the run, and a null widget
    // is accepted.
    sequence->Start(nullptr);
    EXPECT_FALSE(sequence->IsRunning());
}

TEST_F(Actions, SoundNotHeldByTheManagerIsDeletedOnFree)
{
    UIActionSequence* sequence = registry.CreateSequence(S("own"));
    sequence->SetApplication(&application);
    // The counter is shared by all fake sounds and may already be above zero, so the test compares
    // against its value beforehand.
    const int before = *CFakeSound::s_deleted;
    EXPECT_EQ(TE_OK, sequence->AddSound(0.0f, new CFakeSound));
    list.FreeAll();
    EXPECT_EQ(*CFakeSound::s_deleted, before + 1);
}

TEST_F(Actions, TriggersStopWhenTheInvokingWidgetIsGone)
{
    UIActionSequence* sequence = registry.CreateSequence(S("later"));
    EXPECT_EQ(TE_OK, sequence->AddTrigger(0.5f, UICallback{First, 0}));
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 10, 10));
    CWidget* button = Make<CWidget>(root, "button", R(0, 0, 10, 10));
    registry.Lookup(S("later")).Call(button);
    EXPECT_TRUE(sequence->IsRunning());
    // Shutting down the root also reaches the button, its child, and that ends the sequence
    // started for it. The trigger at 0.5 must not fire later with a pointer to a deleted widget.
    root->Shutdown();
    delete root;
    EXPECT_FALSE(sequence->IsRunning());
    list.AdvanceAll(1.0f);
    EXPECT_TRUE(fired.calls.empty());

    // Another widget's removal leaves a running sequence alone.
    CWidget keeper;
    EXPECT_EQ(TE_OK, keeper.Init(nullptr, nullptr, R(0, 0, 1, 1)));
    sequence->Start(&keeper);
    {
        CWidget other;
        EXPECT_EQ(TE_OK, other.Init(nullptr, nullptr, R(0, 0, 1, 1)));
        // The end of a run depends on which widget goes: this one did not start the sequence, so
        // the trigger still fires for keeper.
        other.Shutdown();
    }
    list.AdvanceAll(1.0f);
    ASSERT_EQ(fired.calls.size(), 1u);
    EXPECT_EQ(fired.calls[0].second, &keeper);
    keeper.Shutdown();
}
