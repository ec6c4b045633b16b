// A choice among options: the caption shows the chosen one; a click opens a list of the
// options over everything else on the canvas, and picking one closes it.
#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

#include <string>
#include <vector>

namespace plat::ui {

class Text;

class Dropdown : public Selectable {
public:
    Text* captionText = nullptr;
    std::vector<std::string> options;
    float itemHeight = 64;
    Colour listColor = Colour::White();
    Colour itemTextColor = Colour::Black();
    UIEvent<int> onValueChanged;

    Dropdown();
    Dropdown(const Dropdown& other);
    ~Dropdown() override;
    std::unique_ptr<Widget> Clone() const override { return CloneAs<Dropdown>(); }
    void RemapRefs(const CloneMap& map) override;

    int Value() const { return value; }
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const;
    // The open list's root (on the canvas root), or nullptr.
    Node* ListNode() const;

    void OnPointerClick(const PointerEvent&) override;

private:
    int value = 0;
    int id;
    std::string ListName() const;
};

} // namespace plat::ui
