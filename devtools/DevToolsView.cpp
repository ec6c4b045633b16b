/*
 * Builds the developer tools as nodes under one root on the canvas and keeps the log text current.
 * BuildDevToolsView lays out the entry button, the debug panel and the console with the small
 * helpers above it, connects the buttons, hands the nodes to the menu and then has the menu hide
 * them. From then on the console's change event only marks the view dirty, and Update does the
 * rebuilding of the text and the filter labels. The console must still exist when the view is
 * destroyed, because the view's parts unsubscribe from it then.
 */
#include "devtools/DevToolsView.h"

#include "devtools/DebugMenuCtrler.h"
#include "devtools/LogConsole.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Node.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <sstream>

namespace ghostline {

using namespace plat::ui;
using plat::Colour;

namespace {

const Colour kPanel = Colour::Rgba8(24, 26, 32, 235);
const Colour kButton = Colour::Rgba8(60, 66, 84);
const Colour kAccent = Colour::Rgba8(220, 120, 40);
const Colour kInk = Colour::Rgba8(230, 232, 240);
constexpr float kRow = 64;
constexpr float kFont = 24;

// The label takes no taps, so they reach the button's image behind it, and rich text is off so
// that markup in a string shows as typed. The child's name "Text" matters: BuildDevToolsView finds
// the labels of the level buttons by it.
Text& Label(Node& parent, const std::string& text, float size, TextAnchor align) {
    Node& n = parent.CreateChild("Text");
    n.StretchToParent(12, 12, 0, 0);
    Text& t = n.AddWidget<Text>(text, size);
    t.color = kInk;
    t.alignment = align;
    t.richText = false;
    t.raycastTarget = false;
    return t;
}

// With the default width of -1 no preferred width is set and the layout decides; Jump passes 140
// to ask for a fixed share beside its field.
Button& RowButton(Node& parent, const std::string& name, const std::string& label,
                  const Colour& colour = kButton, float width = -1) {
    Node& n = parent.CreateChild(name);
    auto& le = n.AddWidget<LayoutElement>();
    le.SetPreferredHeight(kRow);
    if (width > 0)
        le.SetPreferredWidth(width);
    auto& image = n.AddWidget<Image>(colour);
    auto& button = n.AddWidget<Button>();
    button.targetGraphic = &image;
    Label(n, label, kFont, TextAnchor::MiddleLeft);
    return button;
}

Node& Panel(Node& root, const std::string& name, const Colour& colour = kPanel) {
    Node& n = root.CreateChild(name);
    n.StretchToParent();
    n.AddWidget<Image>(colour); // also keeps taps from reaching the page below
    return n;
}

// Nests Scroll View, Viewport and Content and returns the innermost node, to which callers add
// their rows. Content is pinned to the viewport's top edge and takes its width; its height comes
// from the fitter, so it grows downwards with the rows.
Node& ScrollContent(Node& parent, float top, float bottom) {
    Node& scrollNode = parent.CreateChild("Scroll View");
    scrollNode.StretchToParent(0, 0, top, bottom);
    auto& scroll = scrollNode.AddWidget<ScrollRect>();
    Node& viewport = scrollNode.CreateChild("Viewport");
    viewport.StretchToParent();
    viewport.AddWidget<RectMask>();
    viewport.AddWidget<Image>(Colour::Clear());
    Node& content = viewport.CreateChild("Content");
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 0});
    auto& list = content.AddWidget<VerticalLayoutGroup>();
    list.padding = {16, 16, 16, 16};
    list.spacing = 8;
    list.childForceExpandHeight = false;
    content.AddWidget<ContentSizeFitter>(FitMode::Unconstrained, FitMode::PreferredSize);
    scroll.content = &content;
    scroll.viewport = &viewport;
    scroll.movementType = MovementType::Clamped;
    return content;
}

// A bar of buttons along the top of a panel.
Node& TopBar(Node& panel) {
    Node& bar = panel.CreateChild("Bar");
    bar.SetAnchors({0, 1}, {1, 1});
    bar.SetPivot({0.5f, 1});
    // One row of 64 plus the padding of 8 above and below gives 80, the same sum the callers pass
    // to ScrollContent as the top margin, so the list starts where the bar ends. Change them
    // together.
    bar.SetSizeDelta({0, kRow + 16});
    auto& row = bar.AddWidget<HorizontalLayoutGroup>();
    row.padding = {8, 8, 8, 8};
    row.spacing = 8;
    row.childForceExpandHeight = true;
    return bar;
}

const char* LevelName(plat::LogLevel level) {
    switch (level) {
    case plat::LogLevel::Info:
        return "info";
    case plat::LogLevel::Warning:
        return "warn";
    case plat::LogLevel::Error:
        return "error";
    }
    return "";
}

} // namespace

// Lives on the heap so that its address stays the same when the view is moved: the console's
// subscription holds a reference to it. The destructor ends that subscription before the reference
// goes stale.
struct DevToolsView::Parts {
    LogConsole* console = nullptr;
    Text* logText = nullptr;
    ScrollRect* logScroll = nullptr;
    Text* levelLabels[3] = {};
    bool dirty = true;
    int changedId = 0;
    ~Parts() {
        if (console)
            console->changed.Unsubscribe(changedId);
    }
};

// Defaulted here and not in the header, since deleting through the unique_ptr needs the full
// definition of Parts.
DevToolsView::DevToolsView() = default;
DevToolsView::~DevToolsView() = default;
DevToolsView::DevToolsView(DevToolsView&&) noexcept = default;
DevToolsView& DevToolsView::operator=(DevToolsView&&) noexcept = default;

// Does nothing for a view without parts, such as a moved-from one, or while nothing has changed.
void DevToolsView::Update() {
    if (!parts || !parts->dirty || !parts->logText)
        return;
    // Cleared before the lines are read, so a change raised during the rebuild marks the view
    // dirty again for the next call.
    parts->dirty = false;
    std::string text;
    for (const plat::LogLine* line : parts->console->ShownLines()) {
        text += "[";
        text += LevelName(line->level);
        text += "] ";
        text += line->text;
        text += "\n";
    }
    parts->logText->SetText(text.empty() ? "(no lines)" : text);
    // A shown level reads "[x] warn" and a hidden one "[ ] warn". Casting 0 to 2 relies on the
    // levels being numbered from zero without gaps, as the console's filter array does too.
    for (int i = 0; i < 3; ++i)
        if (parts->levelLabels[i])
            parts->levelLabels[i]->SetText(
                std::string(parts->console->IsLevelShown(plat::LogLevel(i)) ? "[x] " : "[ ] ") +
                LevelName(plat::LogLevel(i)));
    if (parts->logScroll)
        parts->logScroll->SetVerticalNormalizedPosition(0); // the newest lines
}

DevToolsView BuildDevToolsView(Canvas& canvas, DebugMenuCtrler& menu, LogConsole& console) {
    DevToolsView view;
    view.parts = std::make_unique<DevToolsView::Parts>();
    DevToolsView::Parts& parts = *view.parts;
    parts.console = &console;
    Node& root = canvas.Root().CreateChild("DevTools");
    root.StretchToParent();

    // The entry: a small button in the top-right corner, over every page.
    Node& entry = root.CreateChild("DevEntry");
    entry.Place({1, 1}, {-8, -8}, {96, 56});
    auto& entryImage = entry.AddWidget<Image>(kAccent);
    auto& entryButton = entry.AddWidget<Button>();
    entryButton.targetGraphic = &entryImage;
    Label(entry, "DEV", kFont, TextAnchor::MiddleCenter);

    // The debug panel.
    Node& panel = Panel(root, "DebugMenu");
    Node& bar = TopBar(panel);
    Button& close = RowButton(bar, "Close", "關閉 Close", kAccent);
    Button& openLog = RowButton(bar, "Log", "Log");
    Node& list = ScrollContent(panel, kRow + 16, 0);

    // A jump to any conversation and entry: "conversation entry" in one field.
    Node& jumpRow = list.CreateChild("JumpRow");
    jumpRow.AddWidget<LayoutElement>().SetPreferredHeight(kRow);
    auto& jumpLayout = jumpRow.AddWidget<HorizontalLayoutGroup>();
    jumpLayout.spacing = 8;
    Node& fieldNode = jumpRow.CreateChild("JumpField");
    fieldNode.AddWidget<Image>(Colour::Rgba8(250, 250, 250));
    auto& field = fieldNode.AddWidget<InputField>();
    Text& fieldText = Label(fieldNode, "", kFont, TextAnchor::MiddleLeft);
    fieldText.color = Colour::Rgba8(20, 20, 20);
    field.textComponent = &fieldText;
    Text& placeholder = Label(fieldNode, "conversation entry", kFont, TextAnchor::MiddleLeft);
    placeholder.color = Colour::Rgba8(140, 140, 140);
    field.placeholder = &placeholder;
    Button& jump = RowButton(jumpRow, "Jump", "Jump", kAccent, 140);
    // The input "12 3" runs SetDialogEntry with "12" and "3". Text after the second word is
    // ignored, and a missing word is passed on as an empty string, which is left to Run to judge.
    jump.onClick.AddListener([&menu, &field] {
        std::istringstream in(field.GetText());
        std::string c, e;
        in >> c >> e;
        menu.Run("SetDialogEntry", {c, e});
    });

    // The table is read once, so it must be filled before the view is built; later operations get
    // no button. Those with arguments are skipped because a plain button has none to give.
    for (const DebugMenuCtrler::Operation& op : menu.Operations()) {
        if (op.argCount != 0 || op.name == "DisableDebugFunctions")
            continue;
        // Copied so that the listener does not depend on the table's entry staying where it is.
        std::string name = op.name;
        RowButton(list, name, name).onClick.AddListener([&menu, name] { menu.Run(name); });
    }

    // The log console.
    // Opaque: the console opens over the menu and its lines must be read on their own.
    Node& log = Panel(root, "LogConsole", Colour::Rgba8(16, 17, 22));
    Node& logBar = TopBar(log);
    Button& logClose = RowButton(logBar, "Close", "關閉", kAccent);
    for (int i = 0; i < 3; ++i) {
        Button& b = RowButton(logBar, LevelName(plat::LogLevel(i)), LevelName(plat::LogLevel(i)));
        // Kept so that Update can put the filter mark in front of the level's name.
        if (Node* child = b.GetNode().Find("Text"))
            parts.levelLabels[i] = child->GetWidget<Text>();
        plat::LogLevel level = plat::LogLevel(i);
        b.onClick.AddListener(
            [&console, level] { console.SetLevelShown(level, !console.IsLevelShown(level)); });
    }
    Button& clear = RowButton(logBar, "Clear", "Clear");
    clear.onClick.AddListener([&console] { console.Clear(); });
    Node& logList = ScrollContent(log, kRow + 16, 0);
    Node& logTextNode = logList.CreateChild("Lines");
    parts.logText = &logTextNode.AddWidget<Text>("", 20);
    parts.logText->color = kInk;
    parts.logText->richText = false;
    parts.logText->raycastTarget = false;
    logTextNode.AddWidget<ContentSizeFitter>(FitMode::Unconstrained, FitMode::PreferredSize);
    // The scroll widget sits two nodes above the returned content, on Scroll View.
    parts.logScroll = logList.GetWidgetInParent<ScrollRect>();
    // Only sets a flag, so a burst of log lines costs one rebuild at the next Update and not one
    // per line.
    parts.changedId = console.changed.Subscribe([&parts] { parts.dirty = true; });

    // These must be set before DisableDebugFunctions below, which hides the nodes through them.
    menu.uiEntry = &entry;
    menu.logConsole = &log;
    menu.panel = &panel;
    menu.anchoredCanvas = &root;
    menu.masterCanvas = &canvas.Root();
    entryButton.onClick.AddListener([&panel] { panel.SetActive(true); });
    close.onClick.AddListener([&panel] { panel.SetActive(false); });
    openLog.onClick.AddListener([&menu] { menu.OpenLogConsole(); });
    logClose.onClick.AddListener([&log] { log.SetActive(false); });
    menu.DisableDebugFunctions();
    return view;
}

} // namespace ghostline
