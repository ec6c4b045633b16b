#include "narrative/LuaFunctionsManager.h"

#include "foundation/ESCacheMgr.h"
#include "foundation/TimeManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "platform/core/Log.h"
#include "services/LocationServiceMgr.h"
#include "services/ServiceMessages.h"
#include "services/ServiceTextUtility.h"
#include "story/FunctionsManager.h"

#include <cmath>
#include <optional>

namespace ghostline {

namespace {

using Args = std::vector<plat::DynValue>;

const plat::DynValue& Arg(const Args& args, size_t i) {
    static const plat::DynValue nil;
    return i < args.size() ? args[i] : nil;
}

// The argument as text: a string argument itself, uncopied; any other kind written into
// `scratch`, which lives to the end of the caller's expression (short texts such as "nil" or
// "3", which need no heap).
const std::string& TextArg(const Args& args, size_t i, std::string&& scratch = {}) {
    if (const std::string* s = std::get_if<std::string>(&Arg(args, i)))
        return *s;
    scratch = plat::LuaToText(Arg(args, i));
    return scratch;
}

// A number argument, or a string Lua would turn into one. The functions conditions call on
// every walk read their arguments in place.
std::optional<double> NumberArg(const plat::LuaCall& call, size_t i) {
    switch (call.KindOf(i)) {
    case plat::LuaCall::Kind::Number:
        return call.Number(i);
    case plat::LuaCall::Kind::String:
        if (auto f = ServiceTextUtility::ParseFloat(call.Text(i)))
            return double(*f);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The argument as text in `scratch`, which the caller keeps between calls so that a key needs
// no heap once it has grown.
const std::string& TextArg(const plat::LuaCall& call, size_t i, std::string& scratch) {
    if (call.KindOf(i) == plat::LuaCall::Kind::String)
        scratch.assign(call.Text(i));
    else
        scratch = plat::LuaToText(call.Value(i));
    return scratch;
}

std::string NumberExpectedText(const char* function, size_t i) {
    return std::string(function) + ": argument " + std::to_string(i + 1) + " must be a number";
}

// A LuaReturn given as a direct call's answer.
void AnswerWith(plat::LuaCall& call, const plat::LuaReturn& answer) {
    if (answer.IsError())
        call.Fail(answer.ErrorText());
    else
        call.Answer(answer.Value());
}

// A position text as the story functions save places: "LAT,LNG".
std::optional<std::pair<float, float>> ParsePlace(const std::string& text) {
    size_t comma = text.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    auto lat = ServiceTextUtility::ParseFloat(std::string_view(text).substr(0, comma));
    auto lng = ServiceTextUtility::ParseFloat(std::string_view(text).substr(comma + 1));
    if (!lat || !lng)
        return std::nullopt;
    return std::pair{*lat, *lng};
}

} // namespace

plat::LuaEnvironment* LuaFunctionsManager::Environment() const {
    if (lua)
        return lua;
    DialogueSystem* dialogue = DialogueSystem::GetInstanceDirectly();
    return dialogue ? &dialogue->Lua() : nullptr;
}

void LuaFunctionsManager::OnEnable() {
    plat::LuaEnvironment* env = Environment();
    if (!env) {
        plat::Log::Error("LuaFunctionsManager: no dialogue system to register the functions in");
        return;
    }
    // The timed and place functions, which conditions call on every walk, read their
    // arguments and answer in place.
    env->RegisterDirectFunction("overTimeSpan", [this](plat::LuaCall& call) {
        auto id = NumberArg(call, 0);
        if (!id)
            return call.Fail(NumberExpectedText("overTimeSpan", 0));
        auto secs = NumberArg(call, 1);
        if (!secs)
            return call.Fail(NumberExpectedText("overTimeSpan", 1));
        call.Answer(overTimeSpan(int(*id), *secs)); // the id is cut to an integer
    });
    env->RegisterFunction("imageExist", [this](const Args& a) -> plat::LuaReturn {
        return imageExist(TextArg(a, 0));
    });
    env->RegisterFunction("setBlackScreenMode", [this](const Args& a) -> plat::LuaReturn {
        const plat::DynValue& v = Arg(a, 0);
        setBlackScreenMode(!plat::IsNil(v) && v != plat::DynValue(false));
        return {};
    });
    env->RegisterFunction("isNotEmpty", [this](const Args& a) -> plat::LuaReturn {
        return isNotEmpty(TextArg(a, 0));
    });
    env->RegisterFunction(
        "isEmpty", [this](const Args& a) -> plat::LuaReturn { return isEmpty(TextArg(a, 0)); });
    env->RegisterDirectFunction("isCloseToLoc",
                                [this, key = std::string()](plat::LuaCall& call) mutable {
                                    AnswerWith(call, isCloseToLoc(TextArg(call, 0, key)));
                                });
    env->RegisterDirectFunction("compareToTime",
                                [this, key = std::string()](plat::LuaCall& call) mutable {
                                    auto range = NumberArg(call, 1);
                                    if (!range)
                                        return call.Fail(NumberExpectedText("compareToTime", 1));
                                    call.Answer(compareToTime(TextArg(call, 0, key), *range));
                                });
    registeredIn = env;
}

void LuaFunctionsManager::OnDisable() {
    if (!registeredIn)
        return;
    // The dialogue system's environment may have gone before this object.
    if (Environment() == registeredIn)
        for (const char* name : FunctionNames)
            registeredIn->UnregisterFunction(name);
    registeredIn = nullptr;
}

bool LuaFunctionsManager::overTimeSpan(int conversationID, double timeInSecs) const {
    DialogDataManager* store = DialogDataManager::GetInstanceDirectly();
    // A conversation that never moved counts as moved now; so does any without a store.
    plat::DateTime latest =
        store ? store->GetLatestTime(conversationID) : TimeManager::CurrentTime();
    return TimeManager::CurrentTime().SecondsSince(latest) > timeInSecs;
}

bool LuaFunctionsManager::imageExist(const std::string& imageName) const {
    return ESCacheMgr::Instance().ImageExists(imageName);
}

void LuaFunctionsManager::setBlackScreenMode(bool enable) {
    FunctionsManager::Instance().SetBlackScreenMode(enable);
}

void LuaFunctionsManager::DisableBlackScreenMode() {
    setBlackScreenMode(false);
}

bool LuaFunctionsManager::isNotEmpty(const std::string& variableName) const {
    return !isEmpty(variableName);
}

bool LuaFunctionsManager::isEmpty(const std::string& variableName) const {
    plat::LuaEnvironment* env = Environment();
    std::string text = env ? plat::LuaToText(env->GetVariable(variableName)) : "nil";
    return text.empty() || text == "nil";
}

plat::LuaReturn LuaFunctionsManager::isCloseToLoc(const std::string& locationKey) {
    std::string text = ESCacheMgr::Instance().Load<std::string>(locationKey, "");
    if (text.empty())
        return false;
    auto place = ParsePlace(text);
    if (!place)
        return plat::LuaReturn::Error("\"" + locationKey + "\" holds no position: \"" + text +
                                      "\"");
    LocationServiceMgr& location = LocationServiceMgr::Instance();
    if (location.isServiceUsable()) {
        const LocInfo& fix = location.latestData;
        return LocationServiceMgr::GetDistance(fix.latitude, fix.longitude, place->first,
                                               place->second) < CloseToLocKm;
    }
    // Not running: false this time, and started for the next evaluation.
    std::weak_ptr<const bool> living = alive;
    location.EnableService([this, living](const std::optional<std::string>& error) {
        if (error && !living.expired())
            ShowGpsError(*error);
    });
    return false;
}

void LuaFunctionsManager::ShowGpsError(const std::string& errorText) const {
    if (showGpsError) {
        showGpsError(errorText);
        return;
    }
    plat::Log::Warning("isCloseToLoc: the location service did not start: " + errorText);
    ServiceMessages::ShowErrorMessage(ServiceErrorKind::Location, errorText);
}

std::string LuaFunctionsManager::compareToTime(const std::string& timeKey, double range) const {
    // A missing key reads as the earliest date-time there is, which is always too late.
    static const plat::DateTime earliest = plat::DateTime::FromFields(1, 1, 1);
    plat::DateTime t = ESCacheMgr::Instance().Load<plat::DateTime>(timeKey, earliest);
    double minutes = TimeManager::CurrentTime().SecondsSince(t) / 60.0;
    if (-range / 2 <= minutes && minutes <= range / 2)
        return TimeUp;
    return minutes > range / 2 ? TooLate : TooEarly;
}

} // namespace ghostline
