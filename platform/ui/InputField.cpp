/*
 * Edits one line of UTF-8 text at its end and mirrors it into a text widget. Committed text, the
 * composition, keys and focus changes update the stored state and then call Refresh, which shows
 * text plus composition and switches the placeholder. Listeners are invoked after Refresh, so they
 * find the widgets already up to date. Activating and deactivating only ask the canvas to move the
 * focus; the focused flag changes in OnFocusGained and OnFocusLost.
 */
#include "platform/ui/InputField.h"

#include "platform/render/text/TextEngine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace plat::ui {

size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    // Continuation bytes have the form 10xxxxxx, so counting the other bytes counts code points:
    // 0xC3 0xA9 is two bytes and counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

size_t Utf8LastCharBytes(std::string_view s) {
    if (s.empty())
        return 0;
    size_t i = s.size() - 1;
    // Walks back over continuation bytes to the lead byte; the bound on i ends the walk at the
    // first byte at the latest.
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return s.size() - i;
}

void InputField::RemapRefs(const CloneMap& map) {
    Selectable::RemapRefs(map);
    Remap(textComponent, map);
    Remap(placeholder, map);
}

bool InputField::Accepts(ContentType type, std::string_view before, std::string_view ch) {
    if (ch.empty())
        return false;
    unsigned char c = static_cast<unsigned char>(ch[0]);
    if (c == '\n' || c == '\r' || c == '\t')
        return false; // one line
    switch (type) {
    case ContentType::Standard:
        return true;
    case ContentType::IntegerNumber:
        return (c >= '0' && c <= '9') || (c == '-' && before.empty());
    case ContentType::EmailAddress: {
        if (ch.size() != 1)
            return false; // ASCII only
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            return true;
        if (c == '@')
            return before.find('@') == std::string_view::npos;
        if (std::string_view("!#$%&'*+-/=?^_`{|}~").find(char(c)) != std::string_view::npos)
            return true;
        if (c == '.')
            return before.empty() || before.back() != '.';
        return false;
    }
    }
    return false;
}

// Neither the character limit nor the content type is applied to text set this way; InsertText is
// where they are checked.
void InputField::SetTextWithoutNotify(std::string t) {
    text = std::move(t);
    Refresh();
}

void InputField::SetText(std::string t) {
    // Returning on an unchanged value lets a listener write the same text back without setting off
    // another round of notifications.
    if (t == text)
        return;
    SetTextWithoutNotify(std::move(t));
    onValueChanged.Invoke(text);
}

// Each accepted character joins the text before the next is judged, so "--5" typed into an empty
// integer field leaves "-5". The composition is dropped first, as the commit takes its place.
void InputField::InsertText(std::string_view committed) {
    composition.clear();
    bool changed = false;
    size_t i = 0;
    while (i < committed.size()) {
        size_t len = 1;
        unsigned char c = static_cast<unsigned char>(committed[i]);
        // The lead byte tells how many bytes the code point has, 0xE2 for instance starting three;
        // substr cuts the piece short if the input ends early.
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        std::string_view ch = committed.substr(i, len);
        i += len;
        // Reaching the limit ends the loop, while a refused character is only skipped: with a
        // limit of 3, "ab" plus "cde" becomes "abc".
        if (characterLimit > 0 && Utf8Length(text) >= size_t(characterLimit))
            break;
        if (!Accepts(contentType, text, ch))
            continue;
        text.append(ch);
        changed = true;
    }
    Refresh();
    if (changed)
        onValueChanged.Invoke(text);
}

void InputField::SetComposition(std::string_view c) {
    composition = std::string(c);
    Refresh();
}

void InputField::OnKey(Key key, bool /*ctrl*/) {
    switch (key) {
    case Key::Backspace:
        if (!composition.empty() || text.empty())
            return; // the IME edits its own composition
        // Removes the whole code point, since cutting a single byte could leave a broken UTF-8
        // sequence behind.
        text.resize(text.size() - Utf8LastCharBytes(text));
        Refresh();
        onValueChanged.Invoke(text);
        break;
    case Key::Enter:
        // onEndEdit is raised by OnFocusLost, so Enter gives up the focus instead of invoking it
        // here.
        DeactivateInputField();
        break;
    default:
        break;
    }
}

void InputField::OnFocusGained() {
    focused = true;
    Refresh();
}

void InputField::OnFocusLost() {
    focused = false;
    // Uncommitted composition is discarded before the event, so onEndEdit carries committed text
    // alone.
    composition.clear();
    Refresh();
    onEndEdit.Invoke(text);
}

void InputField::ActivateInputField() {
    if (Canvas* c = GetNode().GetCanvas(); c && IsInteractable())
        c->SetFocus(this);
}

void InputField::DeactivateInputField() {
    // The check on the current focus keeps this call from taking the focus away from another
    // widget.
    if (Canvas* c = GetNode().GetCanvas(); c && c->Focused() == this)
        c->SetFocus(nullptr);
}

void InputField::OnPointerClick(const PointerEvent&) {
    ActivateInputField();
}

void InputField::Refresh() {
    if (textComponent)
        textComponent->SetText(text + composition);
    if (placeholder)
        placeholder->SetEnabled(text.empty() && composition.empty());
}

void InputField::Draw(DrawContext& ctx) const {
    if (!focused || !textComponent)
        return;
    // The caret after the last character (and under the composition, an underline).
    Rect r = textComponent->GetNode().WorldRect();
    float h = textComponent->fontSize * 1.2f;
    float x = r.x;
    float y = r.y + (r.height - h) / 2;
    if (auto layout = textComponent->CurrentLayout(); layout && !layout->lines.empty()) {
        const auto& line = layout->lines.back();
        float s = ctx.canvas.ScaleFactor();
        // The layout is measured at the scaled font size, so its widths are divided by s: at s =
        // 2, a line ending at 120 puts the caret 60 from r.x.
        x = r.x + (line.x + line.width) / s;
        float composedW = 0;
        if (!composition.empty()) {
            auto& engine = ctx.canvas.GetTextEngine();
            TextStyle st;
            st.fontSize = textComponent->fontSize * s;
            // The composition is the tail of the shown text, so its underline runs back from the
            // caret by its own width, measured at the same scaled font size.
            composedW = engine.PreferredSize(RichText(composition), st).x / s;
            ctx.renderer.DrawRect(ctx.ToScreen(Rect(x - composedW, y, composedW, 2)),
                                  ctx.ToColour(caretColor));
        }
    }
    ctx.renderer.DrawRect(ctx.ToScreen(Rect(x, y, 2, h)), ctx.ToColour(caretColor));
}

} // namespace plat::ui
