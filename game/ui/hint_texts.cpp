/*
 * Times a drifting hint text and fires it from a one-use floor volume.
 */
#include "ui/hint_texts.h"

#include "core/refs.h"

using namespace eng;

void TextInactivate::describe(Fields& f) {
    f.field("travelDown", travelDown);
    f.field("timer", timer);
}

void TextInactivate::start() {
    timer = kShowSeconds;
    setHeight(startHeight());
    travelDown = true;
}

void TextInactivate::update() {
    if (travelDown) {
        timer -= deltaTime();
        // The drift goes by frames, not time: 3 s at 60 frames a second lowers the text by about
        // 0.18.
        setHeight(object().localPosition().y - kStepPerFrame);
    }
    if (timer < 0) {
        // Timer and height are reset before switching off, because start() is not relied on to run
        // again for the next showing.
        timer = kShowSeconds;
        setHeight(startHeight());
        object().setActive(false);
    }
}

void TextInactivate::setHeight(float y) {
    Vec3 p = object().localPosition();
    p.y = y;
    object().setLocalPosition(p);
}

void NeedToGetOuttrigger::describe(Fields& f) { f.field("needToGetOutText", needToGetOutText); }

void NeedToGetOuttrigger::onTriggerEnter(Collider& other) {
    if (!game::isPlayer(other)) return;
    game::setActive(needToGetOutText, true);
    if (auto* t = game::on<TextInactivate>(needToGetOutText)) t->travelDown = true;
    engine().destroy(object());
}
