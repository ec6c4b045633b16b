// The scene's native services: the MainUI scene installs its native pages, and a native dialog
// is the phone's message window with the title above the message.
#include "PhoneFixture.h"

#include "phone/DialogWindowCtrler.h"
#include "phone/native/GalleryPageCtrler.h"
#include "phone/native/NativePages.h"
#include "services/NativeServices.h"

using namespace ghostline;
using ghostline::testing::PhoneTest;

class NativeDialogTest : public PhoneTest {};

TEST_F(NativeDialogTest, TheSceneInstallsItsPagesAndADialogIsAMessageWindow) {
    NativeServices& services = NativeServices::Shared();
    ASSERT_NE(h.Ui().nativePages, nullptr);
    EXPECT_GT(h.Ui().nativePages->canvas->sortOrder, canvas->sortOrder) << "over the phone";
    ASSERT_TRUE(services.pickImage);
    services.PickImage("image/*", nullptr);
    EXPECT_TRUE(h.Ui().nativePages->gallery->IsOpen());
    h.Ui().nativePages->gallery->Cancel();

    int closed = 0;
    services.ShowDialog("相簿儲存", "儲存成功", [&] { ++closed; });
    DialogWindowCtrler& w = *view->windows;
    ASSERT_TRUE(w.IsShowing());
    EXPECT_EQ(w.curWindow, w.normalWindow);
    EXPECT_EQ(w.ShownText(), "相簿儲存\n儲存成功");
    Frames(5);
    w.ConfirmBtnPressed();
    Frames(10);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(w.IsShowing());
}
