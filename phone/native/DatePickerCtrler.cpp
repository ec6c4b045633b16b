/*
 * Lets the player pick a date, with or without a time, by stepping one column per field up or
 * down. Open copies the start value into fields and shows the columns needed, and the arrow
 * buttons call Step, which keeps each change in range and redraws through Show. Done builds the
 * answer with Value, while Cancel gives back the start value marked as not successful. Both end in
 * Close, which answers the pending request once.
 */
#include "phone/native/DatePickerCtrler.h"

#include "phone/LocalizedText.h"
#include "phone/native/NativeTerms.h"
#include "phone/theme/Theme.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

#include <algorithm>
#include <cstdio>

namespace ghostline {

using namespace plat::ui;

namespace {

// The month must be 1 to 12, as it indexes the table. Century years are leap only when divisible
// by 400: 2000 has 29 days in February, 1900 has 28.
int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The span is added because % keeps the sign in C++. For 0 in 1..12, (0 - 1) % 12 is -1, plus 12
// is 11, which gives 12; 13 gives 1.
int Wrap(int v, int lo, int hi) {
    int span = hi - lo + 1;
    return lo + ((v - lo) % span + span) % span;
}

// Both tables are indexed by Field value, so their order must match the enum.
constexpr const char* kColumnTerms[] = {NativeTerms::YearLabel, NativeTerms::MonthLabel,
                                        NativeTerms::DayLabel, NativeTerms::HourLabel,
                                        NativeTerms::MinuteLabel};
constexpr const char* kColumnNames[] = {"Year", "Month", "Day", "Hour", "Minute"};

} // namespace

void DatePickerCtrler::Build(Node& parent) {
    parts = native::Page(parent, "Date Picker", NativeTerms::DateTimeTitle, theme::kPageBackground);
    parts.cancel->onClick.AddListener([this] { Cancel(); });

    for (int f = 0; f < FieldCount; ++f) {
        Node& col = parts.body->CreateChild(kColumnNames[f]);
        columns[size_t(f)] = &col;
        native::Label(col, "Label", kColumnTerms[f], theme::kSmallFont, theme::kSubtleInk)
            .GetNode()
            .Place({0.5f, 1}, {0, 0}, {130, 50});
        UIButton& up = native::TextButton(col, "Up", nullptr, theme::kReplyCard, theme::kInk);
        up.GetNode().Place({0.5f, 1}, {0, -60}, {120, 90});
        up.GetNode().Find("Text")->GetWidget<Text>()->SetText("▲");
        Text& value = native::Label(col, "Value", nullptr, theme::kTitleFont + 6, theme::kInk);
        value.GetNode().Place({0.5f, 1}, {0, -160}, {140, 90});
        value.bold = true;
        UIButton& down = native::TextButton(col, "Down", nullptr, theme::kReplyCard, theme::kInk);
        down.GetNode().Place({0.5f, 1}, {0, -260}, {120, 90});
        down.GetNode().Find("Text")->GetWidget<Text>()->SetText("▼");
        // f is captured by value, so each button keeps its own column after the loop moves on.
        up.onClick.AddListener([this, f] { Step(Field(f), +1); });
        down.onClick.AddListener([this, f] { Step(Field(f), -1); });
        upButtons[size_t(f)] = &up;
        downButtons[size_t(f)] = &down;
        values[size_t(f)] = &value;
    }
    doneButton = &native::TextButton(*parts.body, "Done", NativeTerms::DoneBtnLabel, theme::kAccent,
                                     plat::Colour::White());
    doneButton->GetNode().Place({0.5f, 1}, {0, -480}, {420, 100});
    doneButton->onClick.AddListener([this] { Done(); });
}

bool DatePickerCtrler::IsOpen() const {
    return parts.page && parts.page->ActiveSelf();
}

void DatePickerCtrler::Open(bool time, const plat::DateTime& start, DateAnswer answer) {
    if (pending) {
        DateAnswer earlier = std::move(pending);
        // Runs before initial is overwritten, so the earlier caller gets back its own start value.
        earlier(false, initial);
    }
    pending = std::move(answer);
    withTime = time;
    initial = start;
    fields = {std::clamp(start.Year(), minYear, maxYear), start.Month(), start.Day(), start.Hour(),
              start.Minute()};
    // Without a time the start's seconds are kept, so picking a date leaves the time of day
    // untouched.
    keepSecond = withTime ? 0 : start.Second();
    if (parts.page) {
        parts.page->SetActive(true);
        parts.page->SetAsLastSibling();
        parts.backKey.Take(parts.cancel);
        Text* title = parts.title;
        if (auto* loc = title->GetNode().GetWidget<LocalizedText>())
            loc->SetTerm(withTime ? NativeTerms::DateTimeTitle : NativeTerms::DateTitle);
        // The columns shown share the width evenly.
        int shown = withTime ? FieldCount : Hour;
        // Hour serves as a count here: the fields before it are year, month and day, so a date
        // alone shows 3 columns.
        for (int f = 0; f < FieldCount; ++f) {
            columns[size_t(f)]->SetActive(f < shown);
            float slot = 680.0f / shown;
            // Offsets are centred on the middle column: five columns have slots of 136 and sit at
            // -272, -136, 0, 136 and 272.
            columns[size_t(f)]->Place({0.5f, 1}, {(f - (shown - 1) / 2.0f) * slot, -80},
                                      {slot, 380});
        }
    }
    Show();
}

// Fields wrap without carrying, so minute 59 plus 1 gives 0 and leaves the hour alone. The year
// stops at its limits instead.
void DatePickerCtrler::Step(Field field, int delta) {
    int& v = fields[size_t(field)];
    switch (field) {
    case Year:
        v = std::clamp(v + delta, minYear, maxYear);
        break;
    case Month:
        v = Wrap(v + delta, 1, 12);
        break;
    case Day:
        v = Wrap(v + delta, 1, DaysInMonth(fields[Year], fields[Month]));
        break;
    case Hour:
        v = Wrap(v + delta, 0, 23);
        break;
    case Minute:
        v = Wrap(v + delta, 0, 59);
        break;
    default:
        return;
    }
    // A new month or year can be too short for the day: 31 in March becomes 28 or 29 on stepping
    // to February, and stepping on does not bring 31 back.
    fields[Day] = std::min(fields[Day], DaysInMonth(fields[Year], fields[Month]));
    Show();
}

plat::DateTime DatePickerCtrler::Value() const {
    // Hour and minute come from the start value here, because their columns are hidden.
    if (!withTime)
        return plat::DateTime::FromFields(fields[Year], fields[Month], fields[Day], initial.Hour(),
                                          initial.Minute(), keepSecond);
    return plat::DateTime::FromFields(fields[Year], fields[Month], fields[Day], fields[Hour],
                                      fields[Minute]);
}

void DatePickerCtrler::Show() {
    for (int f = 0; f < FieldCount; ++f) {
        // The labels are null until Build has run.
        if (!values[size_t(f)])
            continue;
        char text[8];
        std::snprintf(text, sizeof text, f == Year ? "%04d" : "%02d", fields[size_t(f)]);
        values[size_t(f)]->SetText(text);
    }
}

void DatePickerCtrler::Done() {
    Close(true, Value());
}

void DatePickerCtrler::Cancel() {
    Close(false, initial);
}

// pending is emptied before the call, so the callback can open the picker again.
void DatePickerCtrler::Close(bool success, const plat::DateTime& picked) {
    if (parts.page)
        parts.page->SetActive(false);
    parts.backKey.Release();
    DateAnswer answer = std::move(pending);
    pending = nullptr;
    if (answer)
        answer(success, picked);
}

} // namespace ghostline
