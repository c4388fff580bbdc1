// screens/rate_us_popup_screen.cpp - the popup over the level screen.
#include "screens/rate_us_popup_screen.h"

#include "app/globals.h"
#include "app/scene_helpers.h"

namespace sc = scene_conventions;

namespace {

// What kind of element a row of the layout is.
enum class ElementKind { Backdrop, Sprite, RateButton, CancelButton };

// One element of the popup: its image, its (a, b) position (x = a * w / 768,
// y = b * h / 1024), its scale factor and its tag (kNoTag for sprites).
struct PopupElement {
    ElementKind kind;
    const char* image;
    float a, b;
    float scale;
    int tag;
};

constexpr PopupElement kLayout[] = {
    {ElementKind::Backdrop, "black_bg.png", 384.0f, 512.0f, 1.0f, 1000},
    {ElementKind::Sprite, "rate_popup.png", 384.0f, 512.0f, 1.0f, engine::kNoTag},
    {ElementKind::Sprite, "rate_title.png", 384.997955f, 598.857361f, 1.0f, engine::kNoTag},
    {ElementKind::RateButton, "rate_us.png", 293.14389f, 391.198425f, 0.9f, 2000},
    {ElementKind::CancelButton, "cancel.png", 481.835602f, 391.198425f, 0.7f, 3000},
};
constexpr int kRateIndex = 3;

// With large targets: the buttons' middles (the cancel button's menu is
// scaled by the window factors itself).
constexpr float kLargeRateX = 366.0f;
constexpr float kLargeCancelX = 664.0f;
constexpr engine::Vec2 kAwayAfterRate{3000.0f, 3000.0f};
constexpr engine::Vec2 kAwayAfterCancel{2000.0f, 2000.0f};

}  // namespace

engine::Scene* Rate_Us_Popup_screen::createScene() {
    return sc::createSceneWith<Rate_Us_Popup_screen>("Rate_Us_Popup_screen");
}

Rate_Us_Popup_screen* Rate_Us_Popup_screen::create() {
    return engine::createNode<Rate_Us_Popup_screen>();
}

bool Rate_Us_Popup_screen::init() {
    if (!engine::Layer::init()) return false;
    engine::EventDispatcher::instance().setEnabled(true);
    setKeyboardEnabled(true);

    win_size = engine::Director::instance().winSize();
    sx = win_size.width / 1024.0f;
    sy = win_size.height / 768.0f;

    // With large targets both buttons (110 points high) are drawn at the large
    // target size, further apart.
    const bool large = largeTargets();
    const float buttonScale = kLargeTargetPoints / 110.0f;
    for (int i = 0; i < kElementCount; ++i) {
        const PopupElement& e = kLayout[i];
        engine::Vec2 position{e.a * win_size.width / 768.0f, e.b * win_size.height / 1024.0f};
        float scale = e.scale;
        if (large && e.kind == ElementKind::RateButton) {
            position.x = kLargeRateX * sx;
            scale = buttonScale;
        } else if (large && e.kind == ElementKind::CancelButton) {
            position.x = kLargeCancelX;
            scale = buttonScale;
        }
        if (e.kind == ElementKind::Sprite) {
            elements[i] = createSprite(this, e.image, position, 0, sx, sy);
            continue;
        }
        engine::MenuCallback callback;
        switch (e.kind) {
            case ElementKind::Backdrop:
                callback = [this](engine::MenuItem* s) { Button_TouchMethod(s); };
                break;
            case ElementKind::RateButton:
                callback = [this](engine::MenuItem* s) { rate_TouchMethod(s); };
                break;
            default:
                callback = [this](engine::MenuItem* s) { cancel_TouchMethod(s); };
                break;
        }
        engine::MenuItemImage* button = engine::MenuItemImage::create(e.image, e.image, callback);
        if (!button) return false;
        button->setPosition(position);
        button->setScale(scale * sx, scale * sy);
        button->setTag(e.tag);
        engine::Menu* menu = engine::Menu::create({button});
        if (!menu) return false;
        menu->setPosition(0.0f, 0.0f);
        if (e.kind == ElementKind::CancelButton) menu->setScale(sx, sy);
        addChild(menu, 0);
        elements[i] = button;
    }

    // The rate button breathes for ever.
    const float low = large ? buttonScale : 0.7f;
    const float high = low * 0.75f / 0.7f;
    elements[kRateIndex]->runAction(engine::act::repeatForever(
        engine::act::seq(engine::act::scaleTo(0.8, low * sx, low * sy),
                         engine::act::scaleTo(0.8, high * sx, high * sy))));

    sc::registerTouchHandlers(this);
    setKeyboardEnabled(true);
    return true;
}

// Calls the host's rate page and unlocks activity 2 for good; the popup
// leaves the screen 1 s later.
void Rate_Us_Popup_screen::rate_TouchMethod(engine::MenuItem* /*sender*/) {
    playSound("Tap.mp3");
    AdmobHelper::rateUs();
    chack_lock = engine::SettingsStore::instance();
    chack_lock->setIntegerForKey(kKeyLevelLock, 2);
    chack_lock->save();
    get_rateus_item = 2;
    for (engine::Node* element : elements) {
        if (element) {
            element->runAction(
                engine::act::seq(engine::act::delay(1.0), engine::act::place(kAwayAfterRate)));
        }
    }
}

// Closes the popup at once; the lock stays as it was.
void Rate_Us_Popup_screen::cancel_TouchMethod(engine::MenuItem* /*sender*/) {
    playSound("Tap.mp3");
    for (engine::Node* element : elements) {
        if (element) element->setPosition(kAwayAfterCancel);
    }
}

// The backdrop only catches taps.
void Rate_Us_Popup_screen::Button_TouchMethod(engine::MenuItem* /*sender*/) {}

void Rate_Us_Popup_screen::onKeyReleased(engine::KeyCode code) {
    if (sc::isBackKey(code)) engine::log("You pressed back button");
}

// Claims every touch without swallowing it.
bool Rate_Us_Popup_screen::onTouchBegan(const engine::Touch& /*touch*/) {
    return true;
}

void Rate_Us_Popup_screen::onTouchEnded(const engine::Touch& touch) {
    engine::log("x= %f  y = %f", touch.location().x, touch.location().y);
}
