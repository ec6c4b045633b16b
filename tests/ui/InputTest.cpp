/*
 * Checks how the canvas turns pointer and keyboard input into the behaviour of buttons, scroll
 * views, toggles, sliders, dropdowns and text fields. The event tests call the canvas's pointer
 * methods directly with canvas coordinates. The text field tests inject typed input into an Input
 * object and pass it on through Feed(), after a click has given the field the focus. The email
 * cases skip the pointer and keyboard and insert text straight into the field.
 */
#include "UiFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace plat::ui::test {

class EventTest : public UiTest {
protected:
    // Places the button by its lower-left corner, as both anchor and pivot are (0, 0). The Image
    // gives it a graphic to tint for its state. The counter is captured by reference, so it must
    // live as long as the button can be clicked.
    Button& MakeButton(Node& parent, const char* name, Rect r, int& counter) {
        Node& n = parent.CreateChild(name);
        n.Place({0, 0}, {r.x, r.y}, {r.width, r.height});
        n.SetPivot({0, 0});
        auto& img = n.AddWidget<Image>();
        auto& b = n.AddWidget<Button>();
        b.targetGraphic = &img;
        b.onClick.AddListener([&counter] { ++counter; });
        return b;
    }
};

TEST_F(EventTest, ClickGoesToTheTopmostInteractableTarget) {
    int below = 0, above = 0;
    MakeButton(Root(), "below", {0, 0, 200, 200}, below);
    Button& top = MakeButton(Root(), "above", {100, 100, 200, 200}, above);
    canvas->ClickAt({150, 150}); // both cover it; the later sibling is on top
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    canvas->ClickAt({50, 50});
    EXPECT_EQ(below, 1);

    top.SetInteractable(false); // still hit, but a disabled button does nothing
    canvas->ClickAt({150, 150});
    EXPECT_EQ(above, 1);
    // The disabled button keeps the click to itself: it does not fall through to the button below.
    EXPECT_EQ(below, 1);
    EXPECT_EQ(top.targetGraphic->tint, top.colors.disabledColor);

    // A group that does not block raycasts lets the pointer through to what lies below.
    top.SetInteractable(true);
    auto& group = top.GetNode().AddWidget<CanvasGroup>();
    group.blocksRaycasts = false;
    canvas->ClickAt({150, 150});
    EXPECT_EQ(below, 2);
    // Blocking but not interactable acts like the disabled button above: the click is swallowed
    // and neither counter moves.
    group.blocksRaycasts = true;
    group.interactable = false;
    canvas->ClickAt({150, 150});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 2);
}

TEST_F(EventTest, ReleasingElsewhereOrDraggingCancelsTheClick) {
    Node& view = Root().CreateChild("scroll");
    view.Place({0, 0}, {0, 0}, {720, 600});
    view.SetPivot({0, 0});
    auto& scroll = view.AddWidget<ScrollRect>();
    Node& content = view.CreateChild("content");
    content.Place({0, 1}, {0, 0}, {720, 2000});
    content.SetPivot({0, 1});
    scroll.content = &content;
    int clicks = 0;
    Button& b = MakeButton(content, "row", {0, -200, 720, 200}, clicks);
    Rect r = b.GetNode().WorldRect();
    Vec2 inside = r.Center();

    canvas->PointerDownAt(inside);
    EXPECT_TRUE(b.IsPressed());
    EXPECT_EQ(b.targetGraphic->tint, b.colors.pressedColor);
    canvas->PointerMoveAt(inside + Vec2{0, 60}); // a drag: the scroll view takes over
    EXPECT_FALSE(b.IsPressed());
    EXPECT_TRUE(scroll.IsDragging());
    // The release is 60 above the centre of a row 200 high, so it still falls on the button. It is
    // the drag, not the place of release, that cancels the click.
    canvas->PointerUpAt(inside + Vec2{0, 60});
    EXPECT_EQ(clicks, 0);

    // A fresh press with no move in between, so here only the place of release can cancel the
    // click.
    canvas->PointerDownAt(inside);
    canvas->PointerUpAt({700, 10}); // released off the button
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventTest, ToggleSliderAndDropdownAnswerThePointer) {
    Node& tn = Root().CreateChild("toggle");
    tn.Place({0, 0}, {50, 50}, {60, 60});
    tn.AddWidget<Image>();
    auto& toggle = tn.AddWidget<Toggle>();
    Node& check = tn.CreateChild("check");
    toggle.graphic = &check.AddWidget<Image>(Colour(0, 0.6f, 0));
    // Sets the starting state silently; the listener added next then records nothing but the two
    // clicks.
    toggle.SetIsOnWithoutNotify(false);
    std::vector<bool> values;
    toggle.onValueChanged.AddListener([&](bool v) { values.push_back(v); });
    canvas->ClickAt({50, 50});
    canvas->ClickAt({50, 50});
    EXPECT_EQ(values, (std::vector<bool>{true, false}));
    EXPECT_FALSE(toggle.graphic->IsEnabled());

    Node& sn = Root().CreateChild("slider");
    sn.Place({0, 0}, {100, 300}, {400, 40});
    sn.SetPivot({0, 0});
    sn.AddWidget<Image>();
    auto& slider = sn.AddWidget<Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    Node& fill = sn.CreateChild("fill");
    // With a size delta of zero the fill's size comes from its anchors alone, so it starts with no
    // width and at the maximum value spans the slider's full 400.
    fill.SetAnchors({0, 0}, {0, 1});
    fill.SetSizeDelta({0, 0});
    slider.fillRect = &fill;
    canvas->PointerDownAt({200, 320});  // a quarter along
    EXPECT_FLOAT_EQ(slider.Value(), 3); // 2.5 rounded to a whole number
    // The slider runs from x 100 to 500, so this point is its exact end and the next lies 100 past
    // it.
    canvas->PointerMoveAt({500, 320});
    canvas->PointerMoveAt({600, 320}); // beyond the end: clamped
    canvas->PointerUpAt({600, 320});
    EXPECT_FLOAT_EQ(slider.Value(), 10);
    EXPECT_FLOAT_EQ(fill.WorldRect().width, 400);

    Node& dn = Root().CreateChild("dropdown");
    dn.Place({0, 0}, {100, 800}, {300, 60});
    dn.SetPivot({0, 0});
    dn.AddWidget<Image>();
    auto& dd = dn.AddWidget<Dropdown>();
    dd.captionText = &dn.CreateChild("caption").AddWidget<Text>("", 28);
    dd.options = {"繁體中文", "English", "日本語"};
    // The options were assigned directly, so the caption has to be brought up to date by hand.
    dd.RefreshShownValue();
    EXPECT_EQ(dd.captionText->GetText(), "繁體中文");
    // Starts at -1 because 0 is a valid option index.
    int chosen = -1;
    dd.onValueChanged.AddListener([&](int v) { chosen = v; });
    canvas->ClickAt({150, 830});
    // Fatal on failure, because the next click only means something while the list is open.
    ASSERT_TRUE(dd.IsExpanded());
    // Items hang under the dropdown, itemHeight each: the second is 64..128 below it.
    canvas->ClickAt({150, 800 - 96});
    // The click at y 704 is 96 below the dropdown's lower edge at 800, the middle of the 64 to 128
    // band, hence index 1.
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(dd.IsExpanded());
    EXPECT_EQ(dd.captionText->GetText(), "English");
}

class InputFieldTest : public UiTest {
protected:
    Node& node = Root().CreateChild("name field");
    InputField* field = nullptr;
    Text* shown = nullptr;
    Text* placeholder = nullptr;
    plat::Input input;

    void SetUp() override {
        node.Place({0, 0}, {100, 100}, {400, 60});
        node.SetPivot({0, 0});
        node.AddWidget<Image>();
        field = &node.AddWidget<InputField>();
        shown = &node.CreateChild("text").AddWidget<Text>("", 28);
        placeholder = &node.CreateChild("placeholder").AddWidget<Text>("輸入名字", 28);
        field->textComponent = shown;
        field->placeholder = placeholder;
    }
    // Handles what was injected since the last call, then begins a new input frame so that the
    // same events are not applied twice.
    void Feed() {
        canvas->ProcessInput(input);
        input.BeginFrame();
    }
};

TEST_F(InputFieldTest, ImeCompositionShowsUntilCommittedThenBackspaceTakesWholeCharacters) {
    std::vector<std::string> changes;
    std::string ended;
    field->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.AddListener([&](const std::string& s) { ended = s; });
    canvas->ClickAt({150, 130});
    // Typed input goes to the focused field, so nothing below can work without this.
    ASSERT_EQ(canvas->Focused(), field);
    EXPECT_TRUE(input.TextInputActive());

    // Text still being composed appears in the text component and hides the placeholder, but it is
    // not yet part of the field's value and raises no change event.
    input.InjectComposition("ㄌㄧˊ");
    Feed();
    EXPECT_EQ(shown->GetText(), "ㄌㄧˊ");
    EXPECT_FALSE(placeholder->IsEnabled());
    EXPECT_TRUE(field->GetText().empty());
    EXPECT_TRUE(changes.empty());

    input.InjectText("黎");
    input.InjectText("明");
    Feed();
    EXPECT_EQ(field->GetText(), "黎明");
    EXPECT_EQ(shown->GetText(), "黎明");

    // The removed character takes three bytes in UTF-8; deleting a single byte would leave a
    // broken string.
    input.InjectKey({Key::Backspace});
    Feed();
    EXPECT_EQ(field->GetText(), "黎");
    input.InjectKey({Key::Enter});
    Feed();
    EXPECT_EQ(canvas->Focused(), nullptr);
    EXPECT_FALSE(input.TextInputActive());
    EXPECT_EQ(ended, "黎");
    // The two texts injected before one Feed() still arrive as two changes, and the backspace adds
    // the third. Neither the composition nor Enter adds one.
    EXPECT_EQ(changes, (std::vector<std::string>{"黎", "黎明", "黎"}));
}

TEST_F(InputFieldTest, CharacterLimitCountsCharactersNotBytes) {
    field->characterLimit = 3;
    // Four characters, twelve bytes in UTF-8: a limit of three bytes would have kept only the
    // first character.
    field->InsertText("你好世界");
    EXPECT_EQ(field->GetText(), "你好世");
}

// One row of the filter test: the text inserted, and what must be left of it in the field.
struct EmailCase {
    const char* typed;
    const char* kept;
};

class EmailFilter : public InputFieldTest, public ::testing::WithParamInterface<EmailCase> {};

TEST_P(EmailFilter, KeepsOnlyWhatAnAddressMayHold) {
    // Must be set before the insertion, since the text is filtered as it goes in.
    field->contentType = ContentType::EmailAddress;
    field->InsertText(GetParam().typed);
    EXPECT_EQ(field->GetText(), GetParam().kept);
}

// The rows cover a plain address left unchanged, a second @ dropped, the second of two adjacent
// dots dropped, Chinese characters and a space dropped, and an apostrophe and a plus sign kept.
// Unwanted characters are skipped one by one: what follows them still goes in, as "a@b@c" giving
// "a@bc" shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmailFilter,
    ::testing::Values(EmailCase{"ming@example.com", "ming@example.com"}, EmailCase{"a@b@c", "a@bc"},
                      EmailCase{"li..ming@x", "li.ming@x"}, EmailCase{"黎明@x.tw", "@x.tw"},
                      EmailCase{"o'hara+tag@x", "o'hara+tag@x"}, EmailCase{"sp ace@x", "space@x"}));

} // namespace plat::ui::test
