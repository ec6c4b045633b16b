// The date-and-time picker and the date picker, through NativeServices: steps of the columns'
// buttons, what done and cancel answer.
#include "NativeFixture.h"

#include "phone/native/DatePickerCtrler.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

namespace ghostline::nativetest {
namespace {

using F = DatePickerCtrler::Field;

// Tests in this fixture share one answer slot: Open clears it and hands its callback to PickDate,
// and Tap on done or cancel fills it through that callback.
class DatePickerTest : public NativeTest {
protected:
    DatePickerCtrler& picker() { return *host->datePicker; }
    // The sign of times chooses the button and its size the number of taps, so -1 taps the down
    // button once and 0 taps nothing. Each tap goes through the canvas at the button's centre, so
    // the button must be visible and uncovered.
    void Press(F field, int times) {
        plat::ui::UIButton* b = times > 0 ? picker().upButtons[field] : picker().downButtons[field];
        for (int i = 0; i < std::abs(times); ++i)
            Tap(b->GetNode());
    }
    struct Answer {
        bool called = false, success = false;
        plat::DateTime picked;
    } answer;
    void Open(bool withTime, const plat::DateTime& initial) {
        // Clears the last case's answer, so a stale called flag can't satisfy the next check.
        answer = {};
        Services().PickDate(withTime, initial, [this](bool ok, const plat::DateTime& d) {
            answer = {true, ok, d};
        });
        // ASSERT_TRUE returns from Open alone; the calling test still goes on after a failure
        // here.
        ASSERT_TRUE(picker().IsOpen());
    }
};

TEST_F(DatePickerTest, APickReturnsTheDateShown) {
    struct Case {
        const char* what;
        bool withTime;
        plat::DateTime initial;
        std::vector<std::pair<F, int>> presses;
        plat::DateTime expected;
    };
    using plat::DateTime;
    // Each column steps by itself. In the second case minute 59 becomes 0 while the hour stays 23,
    // day 31 becomes 1 in December, and then month 12 becomes 1 with the year still 2026. Only the
    // day gives way to another column: January 31 plus a month is February 29 in 2028, and a year
    // back from there is February 28.
    const Case cases[] = {
        {"two days on, an hour back",
         true,
         DateTime::FromFields(2026, 12, 23, 22, 40, 17),
         {{F::Day, 2}, {F::Hour, -1}},
         DateTime::FromFields(2026, 12, 25, 21, 40)},
        {"minutes and days wrap without carrying",
         true,
         DateTime::FromFields(2026, 12, 31, 23, 59),
         {{F::Minute, 1}, {F::Day, 1}, {F::Month, 1}},
         DateTime::FromFields(2026, 1, 1, 23, 0)},
        {"the day stays inside a shorter month",
         false,
         DateTime::FromFields(2028, 1, 31, 15, 30),
         {{F::Month, 1}},
         DateTime::FromFields(2028, 2, 29, 15, 30)},
        {"and inside a common year's February",
         false,
         DateTime::FromFields(2028, 2, 29, 9, 0),
         {{F::Year, -1}},
         DateTime::FromFields(2027, 2, 28, 9, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.withTime, c.initial);
        // The date picker hides the hour column, yet the 15:30 it was opened with must come back
        // in the answer.
        EXPECT_EQ(picker().columns[F::Hour]->ActiveSelf(), c.withTime);
        for (auto [field, n] : c.presses)
            Press(field, n);
        Tap(picker().doneButton->GetNode());
        ASSERT_TRUE(answer.called);
        EXPECT_TRUE(answer.success);
        EXPECT_EQ(answer.picked.ToString(), c.expected.ToString());
        EXPECT_FALSE(picker().IsOpen());
    }
}

TEST_F(DatePickerTest, TheColumnsShowTheValueAndCancelReturnsFailure) {
    plat::DateTime initial = plat::DateTime::FromFields(2026, 3, 4, 5, 6);
    Open(true, initial);
    EXPECT_EQ(picker().values[F::Year]->GetText(), "2026");
    EXPECT_EQ(picker().values[F::Month]->GetText(), "03");
    EXPECT_EQ(picker().values[F::Minute]->GetText(), "06");
    Press(F::Month, 2);
    EXPECT_EQ(picker().values[F::Month]->GetText(), "05");
    Tap(picker().parts.cancel->GetNode());
    ASSERT_TRUE(answer.called);
    EXPECT_FALSE(answer.success);
    // The month column showed 05 by now, but cancelling hands back the initial March date.
    EXPECT_EQ(answer.picked.ToString(), initial.ToString());

    // A second request while one waits: the first is answered as cancelled.
    Open(false, initial);
    // A copy taken before the second request; its called flag shows that Open by itself answered
    // nothing.
    Answer first = answer;
    // This callback leaves answer alone, so a change there can only come from the first request's
    // callback.
    Services().PickDate(true, initial, [](bool, const plat::DateTime&) {});
    EXPECT_TRUE(answer.called);
    EXPECT_FALSE(answer.success);
    EXPECT_FALSE(first.called);
}

} // namespace
} // namespace ghostline::nativetest
