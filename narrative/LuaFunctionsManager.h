// The game's own functions in the conversations' Lua: real time, the player's place, the image
// store, dialogue variables and the black-screen mode. Registered in the dialogue system's Lua
// environment while this component is enabled, each bound to this object:
//
//   overTimeSpan(conversationID, secs)  more than secs seconds since the conversation's last line
//   imageExist(name)                    the image store holds that picture
//   setBlackScreenMode(enable)          black-screen mode on or off (no completion callback)
//   isNotEmpty(variable), isEmpty(variable)   the variable as text is (not) "" or "nil"
//   isCloseToLoc(locationKey)           within 60 m of the position text saved under that key
//   compareToTime(timeKey, minutes)     "timeUp", "tooLate" or "tooEarly" for a saved date-time
#pragma once

#include "platform/dialogue/lua/LuaEnvironment.h"
#include "platform/engine/Component.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace ghostline {

class LuaFunctionsManager : public plat::Component {
public:
    static constexpr std::array<const char*, 7> FunctionNames = {
        "overTimeSpan", "imageExist",   "setBlackScreenMode", "isNotEmpty",
        "isEmpty",      "isCloseToLoc", "compareToTime"};
    static constexpr float CloseToLocKm = 0.06f;
    static constexpr const char* TimeUp = "timeUp";
    static constexpr const char* TooLate = "tooLate";
    static constexpr const char* TooEarly = "tooEarly";

    // The environment to extend; empty: the dialogue system's.
    plat::LuaEnvironment* lua = nullptr;
    // Shows the GPS error message with the location service's error text. Empty: the
    // services' location error message.
    std::function<void(const std::string& errorText)> showGpsError;

    bool overTimeSpan(int conversationID, double timeInSecs) const;
    bool imageExist(const std::string& imageName) const;
    void setBlackScreenMode(bool enable);
    bool isNotEmpty(const std::string& variableName) const;
    bool isEmpty(const std::string& variableName) const;
    // A saved text that is no position is an error of the Lua call.
    plat::LuaReturn isCloseToLoc(const std::string& locationKey);
    std::string compareToTime(const std::string& timeKey, double range) const;

    // For scene events: setBlackScreenMode(false).
    void DisableBlackScreenMode();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    plat::LuaEnvironment* Environment() const;
    void ShowGpsError(const std::string& errorText) const;

    plat::LuaEnvironment* registeredIn = nullptr;
    // Expires with this object: the location service's callback checks it.
    std::shared_ptr<const bool> alive = std::make_shared<const bool>(true);
};

} // namespace ghostline
