// The MainUI scene of the store's small story with the phone screen built on a canvas,
// headless on the manual clock.
#pragma once

#include "../store/StoreHarness.h"
#include "app/scene/MainUIScene.h"
#include "phone/MainUIView.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

namespace ghostline::testing {

class PhoneTest : public ::testing::Test {
protected:
    PhoneTest() {
        canvas = &h.Engine().CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
        view = BuildMainUIView(*canvas, h.Ui());
        Frames(2);
    }
    ~PhoneTest() override { h.Stop(); }

    void Frames(int n) {
        h.Run(n * StoreHarness::kFrame);
        canvas->EnsureLayout();
    }

    StoreHarness h;
    plat::ui::Canvas* canvas = nullptr;
    std::unique_ptr<MainUIView> view;
};

} // namespace ghostline::testing
