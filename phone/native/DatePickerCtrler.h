// The date-and-time picker and the date picker: a column per field (year, month, day, and
// hour and minute with the time) with a step up and a step down each, and done / cancel.
// Done answers success and the date-time shown (seconds 0; the date picker keeps the initial
// time of day); cancel answers failure and the initial value.
#pragma once

#include "phone/native/NativePageKit.h"
#include "platform/engine/Component.h"
#include "platform/time/DateTime.h"

#include <array>
#include <functional>

namespace plat::ui {
class Node;
class Text;
class UIButton;
} // namespace plat::ui

namespace ghostline {

class DatePickerCtrler : public plat::Component {
public:
    using DateAnswer = std::function<void(bool success, const plat::DateTime& picked)>;
    enum Field { Year, Month, Day, Hour, Minute, FieldCount };
    static constexpr int minYear = 1900, maxYear = 2100;

    native::PageParts parts;
    std::array<plat::ui::Node*, FieldCount> columns{};
    std::array<plat::ui::Text*, FieldCount> values{};
    std::array<plat::ui::UIButton*, FieldCount> upButtons{}, downButtons{};
    plat::ui::UIButton* doneButton = nullptr;

    void Build(plat::ui::Node& parent);

    // Shows the picker at `initial`; a request while one waits cancels the earlier one.
    void Open(bool withTime, const plat::DateTime& initial, DateAnswer answer);
    // One step of a field; a field wraps within its range without carrying into the next
    // (the year stops at its ends), and the day is kept inside the month.
    void Step(Field field, int delta);
    void Done();
    void Cancel();

    bool IsOpen() const;
    bool WithTime() const { return withTime; }
    plat::DateTime Value() const;

private:
    void Show();
    void Close(bool success, const plat::DateTime& picked);

    std::array<int, FieldCount> fields{2000, 1, 1, 0, 0};
    int keepSecond = 0;
    bool withTime = true;
    plat::DateTime initial;
    DateAnswer pending;
};

} // namespace ghostline
