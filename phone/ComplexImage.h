// One graphic standing for several images: its colour is the first image's and is written to
// all of them; enabling or disabling it does the same to every one.
#pragma once

#include "platform/ui/Graphic.h"

#include <vector>

namespace ghostline {

class ComplexImage : public plat::ui::Graphic {
public:
    std::vector<plat::ui::Image*> subImgs;

    std::unique_ptr<plat::ui::Widget> Clone() const override { return CloneAs<ComplexImage>(); }
    plat::Colour GetColor() const {
        return !subImgs.empty() && subImgs[0] ? subImgs[0]->GetColor() : color;
    }
    void SetColor(const plat::Colour& c) {
        color = c;
        for (plat::ui::Image* img : subImgs)
            if (img)
                img->SetColor(c);
    }
    void SetEnabled(bool on) {
        Widget::SetEnabled(on);
        for (plat::ui::Image* img : subImgs)
            if (img)
                img->SetEnabled(on);
    }
};

} // namespace ghostline
