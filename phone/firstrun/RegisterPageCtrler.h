// The registration page: the player's name, e-mail and portrait, checked and stored; a good
// registration moves the page sequence on. A reset empties it.
#pragma once

#include "platform/engine/Component.h"
#include "services/NativeServices.h"

#include <regex>
#include <string>

namespace plat::ui {
class Dropdown;
class Graphic;
class Image;
class InputField;
class Node;
class UIElement;
} // namespace plat::ui

namespace ghostline {

class CharacterDataCollection;

class RegisterPageCtrler : public plat::Component {
public:
    static constexpr int maxImageSize = 1024;
    static constexpr int PortraitSize = 512;
    static constexpr const char* MessageTitleKey = "RegisterDataInvalidTitle";
    static constexpr const char* NameInvalidMsg = "NameInvalidMsg";
    static constexpr const char* EmailInvalidMsg = "EmailInvalidMsg";
    static constexpr const char* NoPortraitMsg = "NoPortraitMsg";
    // Local part, "@", then dot-separated labels of 1 to 63 letters, digits and hyphens that
    // neither start nor end with a hyphen; a domain without a dot passes.
    static constexpr const char* EmailPattern =
        "^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
        "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$";

    plat::ui::UIElement* registerPageElement = nullptr;
    plat::ui::Image* portraitImg = nullptr;
    plat::ui::Node* portraitImgRoot = nullptr;
    plat::ui::Graphic* placeholderImg = nullptr;
    plat::ui::InputField* nameField = nullptr;
    plat::ui::InputField* emailField = nullptr;
    plat::ui::Dropdown* countryDropdown = nullptr; // its value is not read
    const CharacterDataCollection* characterDataCollection = nullptr;
    CropSettings settings;
    std::regex emailTester{EmailPattern};

    RegisterPageCtrler();

    // The portrait button: the gallery, then the crop view; the crop becomes the portrait.
    void SelectImageAndCropIt();
    // The confirm button: the first failing check is shown; all good, the sequence goes on.
    void DoRegistration();
    void Reset();
    // Not empty and no story character's name (localized, or its "Display Name"), exactly.
    bool isNameValid(const std::string& name) const;
    bool IsEmailValid(const std::string& email) const;

private:
    void ShowMessage(const char* key);
    void BackToPage();
    void OnCropped(std::optional<plat::Image> cropped);
};

} // namespace ghostline
