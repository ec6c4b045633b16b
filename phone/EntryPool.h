// Copies of one list-entry kind, taken and given back after their Reset: rebuilding a list
// reuses the same entries instead of destroying them.
#pragma once

#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>
#include <vector>

namespace ghostline {

template <class Entry> class EntryPool {
public:
    Entry& Take() {
        if (free.empty()) {
            all.push_back(std::make_unique<Entry>());
            return *all.back();
        }
        Entry* e = free.back();
        free.pop_back();
        return *e;
    }
    void Return(Entry& e) {
        e.Reset();
        free.push_back(&e);
    }
    size_t CreatedCount() const { return all.size(); }

private:
    std::vector<std::unique_ptr<Entry>> all;
    std::vector<Entry*> free;
};

// A numbered badge: hidden at 0, otherwise the count in decimal.
struct UnreadBadge {
    std::string unreadMsgNumLabel;
    bool rootObjActive = false;
    // The badge on screen, when there is one.
    plat::ui::Node* rootObj = nullptr;
    plat::ui::Text* label = nullptr;

    void Set(int count) {
        rootObjActive = count != 0;
        if (rootObjActive)
            unreadMsgNumLabel = std::to_string(count);
        Show();
    }
    void Show() const {
        if (rootObj)
            rootObj->SetActive(rootObjActive);
        if (label && rootObjActive && label->GetText() != unreadMsgNumLabel)
            label->SetText(unreadMsgNumLabel);
    }
    // Forgets the count, keeping the nodes.
    void Clear() {
        unreadMsgNumLabel.clear();
        rootObjActive = false;
        Show();
    }
};

} // namespace ghostline
