/*
 * Drives a text widget as a label and as an entry field, through touches and characters sent to
 * its root. Typed letters go into a running entry; an update, or a release outside the field,
 * moves them into the value and reports the change. A fake font records what is drawn, with eight
 * pixels to a letter, so expected rectangles and cut texts can be worked out by hand. Callbacks
 * count changes and finished entries in the fixture, and font reference counts show who owns a
 * font.
 */
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/TextWidget.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/support/FakeUIServices.h"
#include "tests/support/RecordingContext.h"

#include <gtest/gtest.h>

namespace {
// Its address travels through the callbacks' context value, so it has to live as long as the
// field; the fixture holds both.
struct Counts {
    int changed = 0;
    int finished = 0;
};
int Changed(CWidget*, TorvelContext c)
{
    ++reinterpret_cast<Counts*>(c)->changed;
    return 1;
}
int Finished(CWidget*, TorvelContext c)
{
    ++reinterpret_cast<Counts*>(c)->finished;
    return 1;
}

std::u16string U(const CTorvelString& s)
{
    // An empty string may have no data, and constructing a std::u16string from a null pointer is
    // undefined.
    return std::u16string(s.Data() ? s.Data() : u"", s.Length());
}

// The owner is declared last and so destroyed first, while the resource manager and the
// application still exist.
struct Texts : testing::Test {
    CFakeResourceManager resources;
    CFakeUIApplication application{&resources};
    Counts counts;
    CWidget* root = nullptr;
    CTextWidget* field = nullptr;
    CFakeFont* font = nullptr;
    TreeOwner owner{nullptr};

    void SetUp() override
    {
        application.language = {u"Hello", u"Name"};
        root = new CWidget;
        EXPECT_EQ(TE_OK, root->Init(&application, &resources, R(0, 0, 400, 100)));
        owner.root = root;
        font = new CFakeFont(8);
        // Registered before the field takes it, so the manager counts the font; an unregistered
        // one would belong to the widget.
        resources.AddFont(font);
        field = new CTextWidget;
        EXPECT_EQ(TE_OK, field->InitWithFont(&application, &resources, R(10, 10, 110, 30), font));
        root->AddChild(field);
        field->SetOnChanged(UICallback{Changed, reinterpret_cast<TorvelContext>(&counts)});
        field->SetOnFinished(UICallback{Finished, reinterpret_cast<TorvelContext>(&counts)});
    }
    // Runs before the members are destroyed, so capture is released while the captured widget
    // still exists.
    void TearDown() override { CWidget::SetCapture(nullptr); }
    // Both points lie inside the field. The press gives it focus and the release starts the entry.
    void TapField()
    {
        root->DispatchPointerDown(0, 20, 20);
        root->DispatchPointerUp(0, 20, 20);
    }
    void Type(const char* text)
    {
        // Suits ASCII text alone: a plain char may be negative beyond 127. Other letters are sent
        // as int values.
        for (const char* p = text; *p; ++p) root->DispatchChar(*p);
    }
};
} // namespace

TEST_F(Texts, LabelsAreTransparentAndTakeTheirTextFromTheLanguage)
{
    EXPECT_TRUE(field->IsTransparent());
    // The manager's reference and the field's.
    EXPECT_EQ(resources.References(font), 2);
    field->SetTextId(1);
    EXPECT_EQ(U(field->GetDisplayText()), u"Name");
    // A language text changes what is shown, not the value.
    EXPECT_TRUE(field->GetText().IsEmpty());
    // The language has two entries, so 9 is out of range and shows a marker.
    field->SetTextId(9);
    EXPECT_EQ(U(field->GetDisplayText()), u"???");
    application.language[1] = u"Nom";
    field->SetTextId(1);
    field->SetTitleId(0);
    application.language[1] = u"Nimi";
    // The widget keeps its text ids and looks them up again here; until then it shows the text
    // fetched when the id was set.
    root->ReloadLocalizedTexts();
    EXPECT_EQ(U(field->GetDisplayText()), u"Nimi");
    EXPECT_EQ(U(field->GetTitle()), u"Hello");

    // Drawn in the display colour while the value is empty, with the language's flags.
    field->SetDisplayColour(0xff808080u);
    field->SetColour(0xff000000u);
    application.textFlags = TE_TEXT_RIGHT_TO_LEFT;
    CRecordingContext ctx;
    root->Render(&ctx);
    ASSERT_EQ(font->draws.size(), 1u);
    EXPECT_EQ(font->draws[0].argb, 0xff808080u);
    EXPECT_EQ(font->draws[0].flags, int(TE_TEXT_RIGHT_TO_LEFT) | TE_BLT_ALPHA);
    EXPECT_EQ(font->draws[0].rect, R(10, 10, 110, 30));
}

TEST_F(Texts, LabelOnAButtonLetsThePressThrough)
{
    CButton* button = Make<CButton>(root, "button", R(200, 0, 300, 50));
    int clicks = 0;
    button->SetOnClick(UICallback{[](CWidget*, TorvelContext c) {
                                      ++*reinterpret_cast<int*>(c);
                                      return 1;
                                  },
                                  reinterpret_cast<TorvelContext>(&clicks)});
    // Without a delay the click comes with the release, so no update is needed before counting it.
    button->SetClickDelay(0.0f);
    CTextWidget* label = new CTextWidget;
    EXPECT_EQ(TE_OK, label->InitWithFont(&application, &resources, R(0, 0, 100, 50), nullptr));
    button->AddChild(label);
    // The label covers the whole button, so this press reaches the button just because the label
    // is transparent to it.
    root->DispatchPointerDown(0, 250, 25);
    root->DispatchPointerUp(0, 250, 25);
    EXPECT_EQ(clicks, 1);
    // A clone keeps the label transparent.
    CWidget* copy = label->Clone();
    EXPECT_TRUE(copy->IsTransparent());
    copy->Shutdown();
    delete copy;
}

TEST_F(Texts, EditingReportsChangesPerUpdateAndFinishesOnEnter)
{
    field->SetEditable(1, 64);
    // An editable field must receive touches itself, so it stops being transparent.
    EXPECT_FALSE(field->IsTransparent());
    root->DispatchPointerDown(0, 20, 20);
    EXPECT_EQ(field->IsFocused(), 1);
    EXPECT_FALSE(field->IsEditing());
    root->DispatchPointerUp(0, 20, 20);
    ASSERT_TRUE(field->IsEditing());

    Type("a");
    EXPECT_EQ(TE_OK, root->Update(0.1f));
    Type("b");
    EXPECT_EQ(TE_OK, root->Update(0.1f));
    EXPECT_EQ(counts.changed, 2);
    Type("cd");
    EXPECT_EQ(TE_OK, root->Update(0.1f));
    // Two letters typed between updates make one report, so the count goes from 2 to 3.
    EXPECT_EQ(counts.changed, 3);
    EXPECT_EQ(U(field->GetText()), u"abcd");
    // 13 is the carriage return. It ends the entry, and the update that follows reports it as
    // finished.
    root->DispatchChar(13);
    EXPECT_EQ(TE_OK, root->Update(0.1f));
    EXPECT_EQ(counts.finished, 1);
    EXPECT_FALSE(field->IsEditing());
    EXPECT_EQ(field->IsFocused(), 0);
    // Nothing has focus any more, so no widget takes the character.
    EXPECT_EQ(root->DispatchChar('x'), 0);

    // A second tap while editing restarts from the current value.
    TapField();
    Type("e");
    // No update came between the letter and this tap, so the "e" had not reached the value yet and
    // is dropped with the old entry.
    TapField();
    ASSERT_TRUE(field->IsEditing());
    EXPECT_EQ(TE_OK, root->Update(0.1f));
    EXPECT_EQ(U(field->GetText()), u"abcd");
}

TEST_F(Texts, TapOutsideKeepsTheTypedTextAndEndsTheEntry)
{
    field->SetEditable(1, 64);
    TapField();
    Type("hi");
    // A release outside the field (in its own coordinates) keeps the entry's text.
    EXPECT_EQ(field->DispatchPointerUp(0, 300, 90), 1);
    EXPECT_EQ(U(field->GetText()), u"hi");
    EXPECT_EQ(counts.changed, 1);
    EXPECT_FALSE(field->IsEditing());
    EXPECT_EQ(field->IsFocused(), 0);
    // Leaving the field is not finishing it; that callback is kept for the Enter key.
    EXPECT_EQ(counts.finished, 0);
}

TEST_F(Texts, MaxLengthAndPasswordMasking)
{
    field->SetEditable(1, 3);
    TapField();
    Type("abcd");
    EXPECT_EQ(TE_OK, root->Update(0.1f));
    // The fourth letter is refused, since the entry holds at most three.
    EXPECT_EQ(U(field->GetText()), u"abc");
    field->SetPassword(1);
    // Masking changes the shown text; the value stays readable.
    EXPECT_EQ(U(field->GetDisplayText()), u"***");
    field->SetPassword(0);
    EXPECT_EQ(U(field->GetDisplayText()), u"abc");

    // SetText with the current value only changes what is shown.
    const int before = counts.changed;
    field->SetPassword(1);
    field->SetText(CTorvelString("abc"));
    EXPECT_EQ(counts.changed, before);
    // The length limit applies to typing: a text set in code keeps its four characters.
    field->SetText(CTorvelString("abcz"));
    EXPECT_EQ(counts.changed, before + 1);
    EXPECT_EQ(U(field->GetDisplayText()), u"****");
}

TEST_F(Texts, EditingDrawsTheEndOfALongTextWithTheCursorAtTheRightEdge)
{
    field->SetEditable(1, 64);
    field->SetColour(0xff112233u);
    TapField();
    CRecordingContext ctx;
    Type("abc"); // 24 px in a 100 px field
    EXPECT_EQ(TE_OK, root->Update(0.0f));
    // The font collects draws over all renders, so earlier ones are dropped to count this render's
    // two: the text, then the cursor.
    font->draws.clear();
    root->Render(&ctx);
    ASSERT_EQ(font->draws.size(), 2u);
    // The 8-pixel cursor is kept free at the right: 110 - 8 = 102. Three letters take 24 pixels,
    // which puts the cursor at 10 + 24 = 34.
    EXPECT_EQ(font->draws[0].rect, R(10, 10, 102, 30));
    EXPECT_EQ(font->draws[0].flags, int(TE_TEXT_NO_COLOR_CODES) | TE_BLT_ALPHA);
    EXPECT_EQ(font->draws[0].argb, 0xff112233u);
    EXPECT_EQ(font->draws[1].text, u"|");
    EXPECT_EQ(font->draws[1].rect.left, 34);

    Type("defghijklmn"); // 14 characters: 112 px
    EXPECT_EQ(TE_OK, root->Update(0.0f));
    font->draws.clear();
    root->Render(&ctx);
    ASSERT_EQ(font->draws.size(), 2u);
    // 112 pixels do not fit into the 92 left for text, so it is right-aligned and the cursor
    // stands at the edge, 102.
    EXPECT_EQ(font->draws[0].flags, int(TE_TEXT_RIGHT) | TE_TEXT_NO_COLOR_CODES | TE_BLT_ALPHA);
    EXPECT_EQ(font->draws[1].rect.left, 102);
    EXPECT_EQ(font->draws[1].flags, int(TE_TEXT_NO_COLOR_CODES) | TE_BLT_ALPHA);

    // The cursor blinks: hidden for the next half second.
    EXPECT_EQ(TE_OK, root->Update(0.6f));
    EXPECT_EQ(TE_OK, root->Update(0.0f));
    font->draws.clear();
    root->Render(&ctx);
    // The text alone, without the cursor.
    EXPECT_EQ(font->draws.size(), 1u);
}

// A field of 100 px holds one line: 11 letters of 8 px beside the 8 px cursor. A longer text
// shows its end while typed and its start afterwards, never the layout's several lines.
TEST_F(Texts, AFieldDrawsOneLineOfItsTextAtTheCursorAndItsStartAfterwards)
{
    const int multiline = int(TE_TEXT_MULTILINE) | TE_BLT_CENTER_Y;
    const int typing = int(TE_TEXT_NO_COLOR_CODES) | TE_BLT_ALPHA;
    // Beside the cursor 92 pixels are free, room for 11 letters; without it 100, room for 12.
    // Fourteen letters (112) exceed the field and are right-aligned. Twelve (96) fit the field but
    // not beside the cursor: the first letter is cut and the cursor follows at 10 + 88 = 98. The
    // 20 masked letters behave like the first case, in stars.
    struct Case {
        const char* typed;
        int password;
        const char16_t* shown; // while typing
        int flags;
        int cursor;                // the cursor's left edge
        const char16_t* afterward; // once the entry has ended
    } const cases[] = {
        // Longer than the field: right-aligned, the letters that fit before the cursor.
        {"abcdefghijklmn", 0, u"defghijklmn", int(TE_TEXT_RIGHT) | TE_BLT_CENTER_Y | typing, 102,
         u"abcdefghijkl"},
        // As wide as the field but not beside the cursor: from the left, the cursor after it.
        {"abcdefghijkl", 0, u"bcdefghijkl", TE_BLT_CENTER_Y | typing, 98, u"abcdefghijkl"},
        {"abcdefghijk", 0, u"abcdefghijk", TE_BLT_CENTER_Y | typing, 98, u"abcdefghijk"},
        {"abcdefghijklmnopqrst", 1, u"***********", int(TE_TEXT_RIGHT) | TE_BLT_CENTER_Y | typing,
         102, u"************"},
    };
    field->SetEditable(1, 64);
    field->SetTextFlags(multiline);
    CRecordingContext ctx;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->SetPassword(c.password);
        // Empties the value, so the entry started by the tap does not continue the previous case's
        // text.
        field->SetText(CTorvelString());
        TapField();
        Type(c.typed);
        EXPECT_EQ(TE_OK, root->Update(0.0f));
        font->draws.clear();
        root->Render(&ctx);
        ASSERT_EQ(font->draws.size(), 2u);
        EXPECT_EQ(font->draws[0].text, c.shown);
        EXPECT_EQ(font->draws[0].rect, R(10, 10, 102, 30));
        EXPECT_EQ(font->draws[0].flags, c.flags);
        EXPECT_EQ(font->draws[1].rect.left, c.cursor);

        // Ends the entry but keeps its text, so the next render shows the stored value from its
        // start.
        EXPECT_EQ(field->DispatchPointerUp(0, 300, 90), 1);
        ASSERT_FALSE(field->IsEditing());
        font->draws.clear();
        root->Render(&ctx);
        ASSERT_EQ(font->draws.size(), 1u);
        EXPECT_EQ(font->draws[0].text, c.afterward);
        // The multiline flag is left out here as well, though the field was given it.
        EXPECT_EQ(font->draws[0].flags, TE_BLT_CENTER_Y | TE_BLT_ALPHA);
    }
    // A placeholder is a label: it keeps the layout's lines.
    field->SetPassword(0);
    // An empty value outside an entry makes the field show its display text.
    field->SetText(CTorvelString());
    field->SetDisplayText(CTorvelString("a placeholder of many words"));
    font->draws.clear();
    root->Render(&ctx);
    ASSERT_EQ(font->draws.size(), 1u);
    EXPECT_EQ(font->draws[0].text, u"a placeholder of many words");
    EXPECT_EQ(font->draws[0].flags, multiline | TE_BLT_ALPHA);
}

TEST_F(Texts, FontsTheManagerDoesNotHoldBelongToTheWidgets)
{
    // The counter covers all fake fonts, including those of earlier tests, so it is compared with
    // its value at the start.
    const int before = *CFakeFont::s_deleted;
    CFakeFont* own = new CFakeFont;
    field->SetFont(own);
    // The field has let go of the registered font, leaving the manager's reference.
    EXPECT_EQ(resources.References(font), 1);
    CWidget* copy = field->Clone();
    copy->Shutdown();
    delete copy;
    // The copy shared the font, and the original still uses it, so deleting the copy must leave it
    // alone.
    EXPECT_EQ(*CFakeFont::s_deleted, before);
    field->SetFont(nullptr);
    // The last user gives it up, which deletes it exactly once.
    EXPECT_EQ(*CFakeFont::s_deleted, before + 1);
}

// Chat, name, search, e-mail and password fields are all text widgets: the letters that
// reach one as characters are its value, one unit each, and a password shows one star each.
TEST_F(Texts, LettersBeyondAsciiBecomeTheValueOfPlainAndPasswordFields)
{
    // Sent as int, the codes above 127 stay positive; each equals the UTF-16 unit expected in the
    // value.
    const int typed[] = {'G', 'r', 0xFC, 0xDF, 'e', 0xA1, 0xE7, 0xE4, 0xFF};
    const std::u16string value = u"Grüße¡çäÿ";
    // Both rounds use the same field, so the value is emptied first and the entry is ended before
    // the next round.
    for (int password : {0, 1}) {
        SCOPED_TRACE(password);
        field->SetText(CTorvelString());
        field->SetPassword(password);
        field->SetEditable(1, 64);
        TapField();
        ASSERT_TRUE(field->IsEditing());
        for (int c : typed) EXPECT_EQ(1, root->DispatchChar(c));
        EXPECT_EQ(TE_OK, root->Update(0.1f));
        EXPECT_EQ(U(field->GetText()), value);
        // Nine letters give nine stars, which would fail if a letter were stored as several units.
        EXPECT_EQ(U(field->GetDisplayText()), password ? std::u16string(9, u'*') : value);
        root->DispatchChar(13);
        EXPECT_EQ(TE_OK, root->Update(0.1f));
        EXPECT_FALSE(field->IsEditing());
    }
}
