// A headless canvas at the reference size (scale 1) with fixed text metrics.
#pragma once

#include "platform/render/HeadlessRenderer.h"
#include "platform/render/text/TextEngine.h"
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

#include <memory>

namespace plat::ui::test {

class UiTest : public ::testing::Test {
protected:
    UiTest() : text(FontSet::Fallback()) {
        canvas = std::make_unique<Canvas>();
        canvas->SetScreenSize(plat::Vec2{720, 1280});
        canvas->SetTextEngine(&text);
    }
    void Frames(int n, float dt = 1 / 60.f) {
        for (int i = 0; i < n; ++i)
            canvas->Tick(dt);
    }
    Node& Root() { return canvas->Root(); }

    TextEngine text;
    std::unique_ptr<Canvas> canvas;
};

} // namespace plat::ui::test
