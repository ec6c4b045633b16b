// A one-line text entry. A click focuses it (the platform shows its text input and IME);
// committed text is inserted at the end, the IME's composition is shown after it until it is
// committed, Backspace removes the last character, Enter ends editing.
//
// Content types filter what may be typed: EmailAddress takes ASCII letters and digits, the
// address specials, one "@" and no two dots in a row; IntegerNumber takes digits and a leading
// minus.
#pragma once

#include "platform/input/Input.h"
#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

#include <string>
#include <string_view>

namespace plat::ui {

class Text;

enum class ContentType { Standard, EmailAddress, IntegerNumber };

class InputField : public Selectable {
public:
    Text* textComponent = nullptr;
    Graphic* placeholder = nullptr; // shown while the text and the composition are empty
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0; // characters (code points); 0: no limit
    Colour caretColor = Colour(0.1f, 0.1f, 0.1f, 1);
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    std::unique_ptr<Widget> Clone() const override { return CloneAs<InputField>(); }
    void RemapRefs(const CloneMap& map) override;

    const std::string& GetText() const { return text; }
    void SetText(std::string t);
    void SetTextWithoutNotify(std::string t);
    const std::string& Composition() const { return composition; }
    bool IsFocused() const { return focused; }

    // Editing, as the canvas routes it while this field has the focus.
    void InsertText(std::string_view committed);
    void SetComposition(std::string_view text);
    void OnKey(Key key, bool ctrl);
    void OnFocusGained();
    void OnFocusLost();
    // Focuses this field on its canvas (or ends editing).
    void ActivateInputField();
    void DeactivateInputField();

    // Whether ch may go after `before` under the content type (one code point, UTF-8).
    static bool Accepts(ContentType type, std::string_view before, std::string_view ch);

    void OnPointerClick(const PointerEvent&) override;
    void Draw(DrawContext& ctx) const override;

private:
    void Refresh();
    std::string text;
    std::string composition;
    bool focused = false;
};

// UTF-8 helpers shared by text editing.
size_t Utf8Length(std::string_view s);
// The byte length of the last code point (0 for an empty string).
size_t Utf8LastCharBytes(std::string_view s);

} // namespace plat::ui
