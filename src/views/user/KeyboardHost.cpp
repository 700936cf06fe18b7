/*
 * Ties one on-screen keyboard to the focus of the attached fields. A field that gains the focus
 * calls show(), which creates the keyboard or retargets the one in place; a focus that stays away,
 * the keyboard's close request and the destructor lead to hide(). alive_ marks the host's lifetime
 * for callbacks that hold a bare this.
 */
#include "views/user/KeyboardHost.h"

#include "Initialize.h"
#include "Startup/Stg.h"
#include "display/InputEvents.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "display/ViewFactory.h"
#include "views/user/keyboard.h"

KeyboardHost::KeyboardHost(Initialize& app) : app_(app) {}

KeyboardHost::~KeyboardHost() { hide(); }

void KeyboardHost::attach(const std::shared_ptr<TextField>& field)
{
    if (!field)
        return;
    field->setNeedsSoftKeyboard(false);
    fields_.push_back(field);
    const std::weak_ptr<TextField> weak = field;
    field->addListener(FocusEvents::FocusIn, [this, weak](Event&) { show(weak.lock()); }, alive_);
    // A key of the keyboard takes the focus and gives it back at once; only a focus that
    // stays away takes the keyboard with it.
    field->addListener(
        FocusEvents::FocusOut,
        [this](Event&) {
            const std::weak_ptr<int> alive = alive_;
            // The host may be gone when this runs, so alive is tested before ownsFocus() reads a
            // member.
            app_.scheduler().callLater(0, [this, alive] {
                if (!alive.expired() && !ownsFocus())
                    hide();
            });
        },
        alive_);
}

bool KeyboardHost::ownsFocus() const
{
    const Stage* stage = app_.get<Stage>();
    const TextField* focus = stage ? stage->focus() : nullptr;
    // A field that no longer exists locks to null and can't match, because focus is known to be
    // non-null in the comparison.
    for (const auto& f : fields_)
        if (focus && f.lock().get() == focus)
            return true;
    return false;
}

std::shared_ptr<keyboard> KeyboardHost::shown() const
{
    return keyboard_ && keyboard_->onStage() ? keyboard_ : nullptr;
}

void KeyboardHost::show(const std::shared_ptr<TextField>& field)
{
    Stage* stage = app_.get<Stage>();
    if (!field || !stage)
        return;
    if (!shown()) {
        ViewFactory* factory = app_.get<ViewFactory>();
        keyboard_ = factory ? factory->createAs<keyboard>(QStringLiteral("keyboard")) : nullptr;
        if (!keyboard_)
            return;
        const Stg* stg = app_.get<Stg>();
        const double stageH = stg ? stg->stageH : stage->stageHeight();
        keyboard_->setPosition(0, stageH - keyboard_->heightPx());
        keyboard_->addListener(keyboard::CloseRequested, [this](Event&) { hide(); }, alive_);
        stage->addChild(keyboard_);
    }
    keyboard_->focused = field;
}

void KeyboardHost::hide()
{
    if (!keyboard_)
        return;
    // Emptied first, so a hide() reached again through the focus change returns at once; kb keeps
    // the keyboard alive until it is off the stage.
    const std::shared_ptr<keyboard> kb = std::move(keyboard_);
    kb->focused.reset();
    if (Stage* stage = kb->stage(); stage && ownsFocus())
        stage->setFocus(nullptr);
    kb->removeFromParent();
}
