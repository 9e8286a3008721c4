/*
 * Checks what a widget tree does as a whole: updating, drawing, showing and hiding, copying, and
 * changing its structure. Update and drawing visit a parent before its children and stop at the
 * first result that reports failure, which then travels up to the root. Probe widgets log each
 * visit and can be told to fail, and counting callbacks show which events fired. Ownership runs
 * through the tests too: a widget inside a tree belongs to it, and one that has been detached must
 * be shut down and deleted by the test.
 */
#include "platform/ui/widgets/Widget.h"
#include "platform/ui/actions/UIActionSequence.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/support/RecordingContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {
// Counts occurrences of the text anywhere, not whole lines, so a prefix in front of it does no
// harm. The newline in the searched text keeps "ERROR: 5" from matching a longer number such as
// 51.
int CountLines(const std::string& text, const std::string& line)
{
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

int Bump(CWidget*, TorvelContext context)
{
    ++*reinterpret_cast<int*>(context);
    return 1;
}

// The callback holds only the address of n, so the int must stay alive for as long as the callback
// can fire.
UICallback Counter(int* n) { return UICallback{Bump, reinterpret_cast<TorvelContext>(n)}; }
} // namespace

// The names show the depth: a and a2 are root's children, b and b2 are a's, and c and c2 are b's.
// Any result other than 1 counts as a failure here.
TEST(WidgetTree, UpdateRunsDepthFirstAndStopsAtAFailureWithOneLinePerLevel)
{
    std::vector<std::string> log;
    CProbeWidget* root = Make(nullptr, "root", R(0, 0, 100, 100), &log);
    TreeOwner owner{root};
    CProbeWidget* a = Make(root, "a", R(0, 0, 10, 10), &log);
    CProbeWidget* b = Make(a, "b", R(0, 0, 10, 10), &log);
    CProbeWidget* c = Make(b, "c", R(0, 0, 10, 10), &log);
    Make(b, "c2", R(0, 0, 10, 10), &log);
    Make(a, "b2", R(0, 0, 10, 10), &log);
    Make(root, "a2", R(0, 0, 10, 10), &log);

    EXPECT_EQ(root->Update(0.1f), 1);
    EXPECT_THAT(log, ElementsAre("update root", "update a", "update b", "update c", "update c2",
                                 "update b2", "update a2"));

    log.clear();
    // The failure in c is reported by c, b, a and root, which makes four lines, and c2, b2 and a2
    // are never reached.
    c->updateResult = 5;
    // Capturing has to start before the update and end before the checks, so that the text holds
    // this run's reports alone.
    testing::internal::CaptureStderr();
    EXPECT_EQ(root->Update(0.1f), 5);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(err, "ERROR: 5\n"), 4);
    EXPECT_THAT(log, ElementsAre("update root", "update a", "update b", "update c"));
}

// Skipping a hidden tree counts as success, so a caller that stops on failure carries on with its
// other work.
TEST(WidgetTree, HiddenRootNeitherUpdatesNorDraws)
{
    std::vector<std::string> log;
    CProbeWidget* root = Make(nullptr, "root", R(0, 0, 100, 100), &log);
    TreeOwner owner{root};
    Make(root, "a", R(0, 0, 10, 10), &log);
    root->SetVisible(0);
    CRecordingContext ctx;
    EXPECT_EQ(root->Update(1.0f), 1);
    EXPECT_EQ(root->Render(&ctx), 1);
    EXPECT_TRUE(log.empty());
}

// Child rectangles are relative to their parent, and the clip narrows level by level. Whether a
// child is drawn depends on its overlap with the parent, not on the current clip: sticking starts
// at x = 190, far outside the clip's right edge at 100, and is still drawn.
TEST(WidgetTree, DrawClipsEachChildToTheSavedClipAndItsParent)
{
    std::vector<std::string> log;
    CProbeWidget* root = Make(nullptr, "root", R(10, 10, 210, 110), &log);
    TreeOwner owner{root};
    CProbeWidget* inside = Make(root, "inside", R(20, 20, 60, 60), &log);
    CProbeWidget* sticking = Make(root, "sticking", R(180, 80, 260, 160), &log);
    // Its left edge at 200 equals root's width, and sharing an edge is enough to be drawn. The
    // next child starts one pixel further right and is left out.
    CProbeWidget* touching = Make(root, "touching", R(200, 0, 240, 40), &log);
    Make(root, "outside", R(201, 0, 240, 40), &log);
    CProbeWidget* grandchild = Make(inside, "grand", R(30, 30, 90, 90), &log);

    CRecordingContext ctx(800, 480);
    const CRect narrow = R(0, 0, 100, 480);
    ctx.SetClipRect(&narrow);
    // Setting the starting clip was recorded as well, so the record is emptied to make entry 0 the
    // first clip that Render sets.
    ctx.clips.clear();
    EXPECT_EQ(root->Render(&ctx), 1);

    EXPECT_THAT(log, ElementsAre("draw root", "draw inside", "draw grand", "draw sticking",
                                 "draw touching"));
    // Origins add up along the path: 10 + 20 = 30 for inside and 30 + 30 = 60 for its child. The
    // reported area keeps its full size, and only the clip is cut down.
    EXPECT_EQ(inside->drawnAt, R(30, 30, 70, 70));
    EXPECT_EQ(grandchild->drawnAt, R(60, 60, 120, 120));
    EXPECT_EQ(sticking->drawnAt, R(190, 90, 270, 170));
    EXPECT_EQ(touching->drawnAt, R(210, 10, 250, 50));
    // Clips set: for inside (saved 0..100 wide, parent 10..210 -> 10..100), then for grand
    // (saved clip now 10..100 x 10..110, parent inside 30..70), each restored afterwards.
    ASSERT_GE(ctx.clips.size(), 4u);
    EXPECT_EQ(ctx.clips[0], R(10, 10, 100, 110));
    EXPECT_EQ(ctx.clips[1], R(30, 30, 70, 70));
    EXPECT_EQ(ctx.clips[2], R(10, 10, 100, 110));
    EXPECT_EQ(ctx.clips[3], narrow);
    CRect finalClip;
    ctx.GetClipRect(&finalClip);
    // Render must leave the context as it found it, or whatever is drawn next would be cut off by
    // a leftover clip.
    EXPECT_EQ(finalClip, narrow);
}

// The failing widget and root each report once, which gives two lines. Neither a's own child nor
// the later sibling b is drawn.
TEST(WidgetTree, DrawFailureStopsLaterSiblingsAndIsReported)
{
    std::vector<std::string> log;
    CProbeWidget* root = Make(nullptr, "root", R(0, 0, 100, 100), &log);
    TreeOwner owner{root};
    CProbeWidget* a = Make(root, "a", R(0, 0, 10, 10), &log);
    Make(a, "a1", R(0, 0, 10, 10), &log);
    Make(root, "b", R(0, 0, 10, 10), &log);
    a->drawResult = 9;
    CRecordingContext ctx;
    testing::internal::CaptureStderr();
    EXPECT_EQ(root->Render(&ctx), 9);
    EXPECT_EQ(CountLines(testing::internal::GetCapturedStderr(), "ERROR: 9\n"), 2);
    EXPECT_THAT(log, ElementsAre("draw root", "draw a"));
}

TEST(WidgetTree, SetRectAndSetVisibleWithCurrentValuesCallNothing)
{
    // Counts calls of the virtual hook directly, since a rectangle change has no callback among
    // those used here.
    struct Watch : CWidget {
        int rectChanges = 0;
        void OnRectChanged(const CRect&, const CRect&) override { ++rectChanges; }
    };
    Watch w;
    EXPECT_EQ(TE_OK, w.Init(nullptr, nullptr, R(1, 2, 3, 4)));
    int shows = 0, hides = 0;
    w.SetOnShow(Counter(&shows));
    w.SetOnHide(Counter(&hides));
    // Init may already have reported the starting rectangle, so counting begins again after it.
    w.rectChanges = 0;
    w.SetRect(R(1, 2, 3, 4));
    w.SetVisible(1);
    EXPECT_EQ(w.rectChanges, 0);
    EXPECT_EQ(shows + hides, 0);
    w.SetRect(R(1, 2, 5, 4));
    w.SetVisible(0);
    // Hiding an already hidden widget changes nothing, so the hide counter must stay at 1.
    w.SetVisible(0);
    EXPECT_EQ(w.rectChanges, 1);
    EXPECT_EQ(hides, 1);
    // The widget is a local variable, so it is shut down but not deleted.
    w.Shutdown();
}

// A child that was already hidden does not vanish when root does, so neither it nor anything below
// it is told.
TEST(WidgetTree, VisibilityCallbacksReachOnlyVisibleDescendants)
{
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 10, 10));
    TreeOwner owner{root};
    CWidget* shown = Make<CWidget>(root, "shown", R(0, 0, 10, 10));
    CWidget* hidden = Make<CWidget>(root, "hidden", R(0, 0, 10, 10));
    CWidget* underHidden = Make<CWidget>(hidden, "under", R(0, 0, 10, 10));
    // Hidden before the callbacks are attached, so this change is not counted.
    hidden->SetVisible(0);
    int shownHides = 0, hiddenHides = 0, underHides = 0;
    shown->SetOnHide(Counter(&shownHides));
    hidden->SetOnHide(Counter(&hiddenHides));
    underHidden->SetOnHide(Counter(&underHides));
    root->SetVisible(0);
    EXPECT_EQ(shownHides, 1);
    EXPECT_EQ(hiddenHides + underHides, 0);
}

// The copy is a new, parentless tree with its own children, and the caller owns it. Flags,
// rectangle, name, user data and blend colour are carried over.
TEST(WidgetTree, CloneCopiesTheSubtreeAndFiresOnCloneOnOriginalOnClonedOnCopy)
{
    CWidget* root = Make<CWidget>(nullptr, "root", R(5, 6, 50, 60));
    TreeOwner owner{root};
    CWidget* child = Make<CWidget>(root, "child", R(1, 1, 4, 4));
    child->SetUserData(77);
    child->SetBlendColour(0x80ff0000u);
    Make<CWidget>(child, "grand", R(0, 0, 2, 2));
    root->SetUniqueName(CTorvelString("unique"));
    root->SetTransparent(1);
    root->SetInputStop(1);
    root->SetVisible(0);

    struct Calls {
        // Two lists keep the roles apart: cloned receives the widget being copied, copies receives
        // the new one.
        std::vector<CWidget*> cloned, copies;
    } calls;
    // A lambda without captures converts to a plain function pointer, so the lists have to travel
    // in the context.
    auto onClone = [](CWidget* w, TorvelContext c) {
        reinterpret_cast<Calls*>(c)->cloned.push_back(w);
        return 1;
    };
    auto onCloned = [](CWidget* w, TorvelContext c) {
        reinterpret_cast<Calls*>(c)->copies.push_back(w);
        return 1;
    };
    int hides = 0;
    root->SetOnClone(UICallback{onClone, reinterpret_cast<TorvelContext>(&calls)});
    root->SetOnCloned(UICallback{onCloned, reinterpret_cast<TorvelContext>(&calls)});
    // Set after root was hidden, so a nonzero count could come only from cloning, for instance if
    // the copy received the callback before its hidden state.
    root->SetOnHide(Counter(&hides));

    CWidget* copy = root->Clone();
    TreeOwner copyOwner{copy};
    EXPECT_THAT(calls.cloned, ElementsAre(root));
    EXPECT_THAT(calls.copies, ElementsAre(copy));
    EXPECT_EQ(hides, 0); // the copy's onhide was not yet set when it was hidden
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_TRUE(copy->IsTransparent());
    EXPECT_TRUE(copy->IsInputStop());
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetRect(), R(5, 6, 50, 60));
    // A unique name identifies one widget, so the copy starts without one.
    EXPECT_EQ(copy->GetUniqueName(), nullptr);
    ASSERT_EQ(copy->GetChildren().Count(), 1);
    CWidget* childCopy = copy->GetChildren().At(0);
    EXPECT_NE(childCopy, child);
    EXPECT_EQ(childCopy->GetParent(), copy);
    EXPECT_EQ(childCopy->GetUserData(), 77u);
    EXPECT_EQ(childCopy->GetBlendColour(), 0x80ff0000u);
    EXPECT_EQ(childCopy->GetName().Compare(CTorvelString("child")), 0);
    ASSERT_EQ(childCopy->GetChildren().Count(), 1);
}

// Values are written into the existing target widgets, paired by position: t1 takes both the
// rectangle and the name of s1. No widgets are added or removed to make the shapes match.
TEST(WidgetTree, CopyTreeFromNeedsEqualTypesAndChildCounts)
{
    CWidget* target = Make<CWidget>(nullptr, "t", R(0, 0, 1, 1));
    TreeOwner t{target};
    Make<CWidget>(target, "t1", R(0, 0, 1, 1));
    CWidget* source = Make<CWidget>(nullptr, "s", R(0, 0, 9, 9));
    TreeOwner s{source};
    Make<CWidget>(source, "s1", R(2, 2, 3, 3));
    EXPECT_EQ(target->CopyTreeFrom(source), 1);
    EXPECT_EQ(target->GetRect(), R(0, 0, 9, 9));
    EXPECT_EQ(target->GetChildren().At(0)->GetRect(), R(2, 2, 3, 3));
    EXPECT_EQ(target->GetChildren().At(0)->GetName().Compare(CTorvelString("s1")), 0);

    // The source now has two children against one in the target, so the copy is refused with 0.
    Make<CWidget>(source, "s2", R(0, 0, 1, 1));
    EXPECT_EQ(target->CopyTreeFrom(source), 0);
    CProbeWidget* other = Make(nullptr, "p", R(0, 0, 1, 1));
    TreeOwner p{other};
    EXPECT_EQ(CWidget::StaticType(), other->GetType()); // a probe answers "widget" too
    EXPECT_EQ(target->CopyTreeFrom(nullptr), 0);
}

// Invalid requests leave the tree as it was: adding a widget to itself, adding null, or removing a
// widget that is not a child.
TEST(WidgetTree, ChildManagement)
{
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 10, 10));
    TreeOwner owner{root};
    CWidget* a = Make<CWidget>(root, "a", R(0, 0, 1, 1));
    CWidget* b = Make<CWidget>(nullptr, "b", R(0, 0, 1, 1));
    // Index 0 puts b in front of a, which moves to index 1.
    root->InsertChild(b, 0);
    EXPECT_EQ(root->GetChildren().At(0), b);
    root->AddChild(root);
    root->AddChild(nullptr);
    EXPECT_EQ(root->GetChildren().Count(), 2);
    // Moving a widget to another parent takes it out of the first.
    a->AddChild(b);
    EXPECT_EQ(root->GetChildren().Count(), 1);
    EXPECT_EQ(b->GetParent(), a);
    // A widget never becomes a child of its own descendant.
    b->AddChild(root);
    EXPECT_EQ(root->GetParent(), nullptr);

    CWidget stranger;
    EXPECT_EQ(root->RemoveChild(&stranger), 0);
    EXPECT_EQ(root->RemoveChildByName(CTorvelString("b")), 1); // found one level down
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(a->GetChildren().Count(), 0);
    // Removing by name only detached b, so it is no longer root's to delete, and the test frees it
    // below.
    EXPECT_EQ(root->DeleteChild(b), 0);
    b->Shutdown();
    delete b;
    EXPECT_EQ(root->DeleteChild(a), 1);
    EXPECT_EQ(root->GetChildren().Count(), 0);
}

// Lets a page keep a list item as a template inside a container: the item comes out alive and the
// container is destroyed.
TEST(WidgetTree, DetachByNameReturnsTheTemplatesFirstChildAndDeletesTheContainer)
{
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 10, 10));
    TreeOwner owner{root};
    CWidget* list = Make<CWidget>(root, "list", R(0, 0, 10, 10));
    CWidget* container = Make<CWidget>(list, "item_template", R(0, 0, 10, 10));
    int shutdowns = 0;
    // The container cannot be inspected once deleted, so its shutdown callback is the evidence
    // that it was shut down.
    container->SetOnShutdown(Counter(&shutdowns));
    CWidget* item = Make<CWidget>(container, "item", R(0, 0, 5, 5));
    CWidget* got = root->DetachByName(CTorvelString("item_template"));
    EXPECT_EQ(got, item);
    EXPECT_EQ(item->GetParent(), nullptr);
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(list->GetChildren().Count(), 0);
    // A childless match is itself the answer.
    CWidget* lone = root->DetachByName(CTorvelString("list"));
    EXPECT_EQ(lone, list);
    EXPECT_EQ(root->DetachByName(CTorvelString("nothing")), nullptr);
    // Both widgets have left the tree, so root's owner no longer reaches them and they are freed
    // here.
    for (CWidget* w : {item, lone}) {
        w->Shutdown();
        delete w;
    }
}

// Init clears the user data set before it but keeps the startup callback, which it then fires.
// Callbacks may therefore be attached before Init, while other values have to be set after it.
TEST(WidgetTree, InitResetsStateAndShutdownClearsTheCapture)
{
    CWidget w;
    int startups = 0;
    w.SetOnStartup(Counter(&startups));
    w.SetUserData(5);
    EXPECT_EQ(TE_OK, w.Init(nullptr, nullptr, R(0, 0, 3, 3)));
    EXPECT_EQ(startups, 1);
    EXPECT_TRUE(w.IsVisible());
    EXPECT_TRUE(w.IsEnabled());
    EXPECT_FALSE(w.IsTransparent());
    EXPECT_EQ(w.GetUserData(), 0u);
    w.SetUniqueName(CTorvelString("first"));
    w.SetUniqueName(CTorvelString("second"));
    // The second name is ignored while the first is in place, and Shutdown gives the name up.
    EXPECT_EQ(w.GetUniqueName()->Text().Compare(CTorvelString("first")), 0);
    // The capture is a static pointer, so without the release in Shutdown it would still point at
    // this local variable after the test.
    CWidget::SetCapture(&w);
    w.Shutdown();
    EXPECT_EQ(CWidget::GetCapture(), nullptr);
    EXPECT_EQ(w.GetUniqueName(), nullptr);
}

// Root remembers a widget two levels below it, so every way out of the tree has to clear that
// memory, not just the removal of a direct child.
TEST(WidgetTree, NoActiveChildNamesAWidgetThatLeftTheTree)
{
    std::vector<std::string> log;
    CProbeWidget* root = Make(nullptr, "root", R(0, 0, 100, 100), &log);
    TreeOwner owner{root};
    CWidget* panel = Make<CWidget>(root, "panel", R(0, 0, 100, 100));
    panel->SetTransparent(1);
    CProbeWidget* field = Make(panel, "field", R(0, 0, 50, 50), &log);
    root->DispatchPointerDown(0, 10, 10);
    ASSERT_EQ(root->GetActiveChild(), field);

    // Removed together with its container.
    EXPECT_EQ(TE_OK, root->RemoveChild(panel));
    EXPECT_EQ(root->GetActiveChild(), nullptr);
    // Putting panel back does not bring the active child back, so a new press is needed to choose
    // field again.
    root->AddChild(panel);
    root->DispatchPointerDown(0, 10, 10);
    ASSERT_EQ(root->GetActiveChild(), field);

    // Deleted from below.
    EXPECT_EQ(TE_OK, panel->DeleteChild(field));
    EXPECT_EQ(root->GetActiveChild(), nullptr);
    log.clear();
    root->DispatchKeyDown(65); // the key reaches the root itself, nothing stale
    EXPECT_THAT(log, ElementsAre("key root"));
}
